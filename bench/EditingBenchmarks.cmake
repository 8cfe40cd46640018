trelvo_add_benchmark(editing_bench ${CMAKE_CURRENT_LIST_DIR}/EditingBench.cpp)
trelvo_add_benchmark(edit_while_playing_bench ${CMAKE_CURRENT_LIST_DIR}/EditWhilePlayingBench.cpp)
