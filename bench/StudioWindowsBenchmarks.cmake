# The mixer's and the SysEx manager's GUI-thread costs (offscreen platform).
if(TARGET trelvo_gui_mixer AND TARGET trelvo_gui_sysex)
  add_executable(studio_windows_bench StudioWindowsBench.cpp)
  target_link_libraries(studio_windows_bench PRIVATE trelvo_gui_mixer trelvo_gui_sysex benchmark::benchmark)
  set_target_properties(studio_windows_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
