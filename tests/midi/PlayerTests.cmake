trelvo_add_test(player_tests
  ${CMAKE_CURRENT_LIST_DIR}/PlayerClockTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerSessionTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrackPlaybackTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EditedListPlaybackTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MetronomeTest.cpp)
# Editing, undoing and redoing on the application thread while the player
# thread loops over the same sequence; also under the sanitizers.
trelvo_add_test(edit_while_playing_tests ${CMAKE_CURRENT_LIST_DIR}/EditWhilePlayingTest.cpp)
