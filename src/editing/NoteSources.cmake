# Note marking and note operations, and the logic of their popups.
target_sources(trelvo_editing PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CompressorPopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventListEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventMerge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteEditing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteHitTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteMarking.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteQuantize.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NoteRepair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/QuantizePopup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VelocityCompressor.cpp)
