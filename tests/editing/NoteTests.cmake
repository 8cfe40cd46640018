trelvo_add_test(note_operation_tests
  ${CMAKE_CURRENT_LIST_DIR}/EventMergeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteEditingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteMarkingTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NotePropertyTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteQuantizeTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteRepairTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VelocityCompressorTest.cpp)
