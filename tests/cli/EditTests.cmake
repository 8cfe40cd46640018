trelvo_add_test(edit_tests EditScriptTest.cpp EditArrangeTest.cpp EditEditorTest.cpp
  EditHistoryTest.cpp EditHistoryRandomTest.cpp)
target_link_libraries(edit_tests PRIVATE trelvo_cli nlohmann_json::nlohmann_json)
add_dependencies(edit_tests trelvo-cli)
target_compile_definitions(edit_tests PRIVATE TRELVO_CLI_PATH="$<TARGET_FILE:trelvo-cli>")
