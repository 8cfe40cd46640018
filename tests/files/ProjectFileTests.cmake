trelvo_add_test(project_file_tests ${CMAKE_CURRENT_LIST_DIR}/ProjectFileTest.cpp ${CMAKE_CURRENT_LIST_DIR}/ProjectCommandsTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SettingsChunksTest.cpp)
