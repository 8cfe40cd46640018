target_sources(trelvo_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/SyncConnection.cpp)
