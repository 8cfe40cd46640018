# The project history's timing and memory per step on a large song.
add_executable(history_bench ${CMAKE_CURRENT_LIST_DIR}/HistoryBench.cpp)
target_link_libraries(history_bench PRIVATE trelvo_core)
set_target_properties(history_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
