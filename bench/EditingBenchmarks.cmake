trelvo_add_benchmark(editing_bench ${CMAKE_CURRENT_LIST_DIR}/EditingBench.cpp)
