trelvo_add_test(transport_tests
    ${CMAKE_CURRENT_LIST_DIR}/TransportCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PlayerThreadTest.cpp)
