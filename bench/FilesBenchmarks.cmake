trelvo_add_benchmark(files_bench ${CMAKE_CURRENT_LIST_DIR}/FilesBench.cpp)
