trelvo_add_test(sync_tests ${CMAKE_CURRENT_LIST_DIR}/SyncConnectionTest.cpp)
