# The arrange view's repaint costs on a big song (offscreen platform).
if(TARGET trelvo_gui_arrange)
  add_executable(arrange_bench ArrangeBench.cpp)
  target_link_libraries(arrange_bench PRIVATE trelvo_gui_arrange benchmark::benchmark)
  set_target_properties(arrange_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
