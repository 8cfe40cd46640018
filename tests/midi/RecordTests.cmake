trelvo_add_test(record_tests
    ${CMAKE_CURRENT_LIST_DIR}/ThruTaskTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordInputTest.cpp)
