# The editor window's repaint, drag and opening costs on dense sequences
# (offscreen platform).
if(TARGET trelvo_gui_editor)
  add_executable(editor_bench EditorBench.cpp)
  target_link_libraries(editor_bench PRIVATE trelvo_gui_editor benchmark::benchmark)
  set_target_properties(editor_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
