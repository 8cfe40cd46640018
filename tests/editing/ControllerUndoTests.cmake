trelvo_add_test(controller_undo_tests
  ${CMAKE_CURRENT_LIST_DIR}/ControllerLanesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ControllerOperationsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UndoHistoryTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReferenceNoteTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditorCommandsTest.cpp)
