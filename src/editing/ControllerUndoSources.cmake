# Controller operations, the editor's undo history and the editor commands.
target_sources(trelvo_editing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ControllerLanes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControllerOperations.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoHistory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReferenceNote.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorSession.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorTitle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommands.cpp)
