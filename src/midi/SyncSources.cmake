target_sources(trelvo_midi PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SyncConnection.cpp)
