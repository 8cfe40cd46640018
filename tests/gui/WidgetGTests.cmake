# GoogleTest programs of Qt widgets: trelvo_add_widget_gtest(<name> LIBRARIES <libs>... SOURCES <sources>...)
# Each case becomes a CTest test (label gui) on the offscreen platform, with
# its own QApplication (tests/support/QtTestMain.cpp) and a private runtime
# folder.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets Test)

function(trelvo_add_widget_gtest name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;SOURCES" ${ARGN})
  add_executable(${name}
    ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp
    ${PROJECT_SOURCE_DIR}/tests/gui/arrange/TsanQtSuppressions.cpp
    ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(runtime ${CMAKE_CURRENT_BINARY_DIR}/${name}-runtime)
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  target_compile_definitions(${name} PRIVATE TRELVO_TEST_RUNTIME_DIR="${runtime}")
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    NO_PRETTY_VALUES
    PROPERTIES LABELS gui
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
