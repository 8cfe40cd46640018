target_sources(trelvo_midi PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayerClock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TrackPlayback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MetronomeClick.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlaySession.cpp)
