# The Qt program's shell; only with the Qt program.
if(TARGET trelvo_gui_app)
  add_executable(shell_bench ShellBench.cpp)
  target_link_libraries(shell_bench PRIVATE trelvo_gui_app benchmark::benchmark)
  set_target_properties(shell_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
