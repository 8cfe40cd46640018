trelvo_add_test(player_tests
  ${CMAKE_CURRENT_LIST_DIR}/PlayerClockTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerSessionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrackPlaybackTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditedListPlaybackTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MetronomeTest.cpp)
