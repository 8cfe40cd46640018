# The Qt program's shell; only with the Qt program.
if(TARGET trelvo_gui_app)
  trelvo_add_gui_benchmark(shell_bench ShellBench.cpp trelvo_gui_app)
endif()
