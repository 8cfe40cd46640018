# The mixer's and the SysEx manager's GUI-thread costs (offscreen platform).
if(TARGET trelvo_gui_mixer AND TARGET trelvo_gui_sysex)
  trelvo_add_gui_benchmark(studio_windows_bench StudioWindowsBench.cpp trelvo_gui_mixer trelvo_gui_sysex)
endif()
