# The editor window's repaint, drag and opening costs on dense sequences
# (offscreen platform).
if(TARGET trelvo_gui_editor)
  trelvo_add_gui_benchmark(editor_bench EditorBench.cpp trelvo_gui_editor)
endif()
