# Qt Test programs of the GUI parts: one CTest test per program, label gui,
# on the offscreen platform with a private runtime folder (Qt warns without one).
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets Test)

set(TRELVO_QT_TEST_RUNTIME_DIR ${CMAKE_BINARY_DIR}/tests/xdg-runtime)
file(MAKE_DIRECTORY ${TRELVO_QT_TEST_RUNTIME_DIR})
file(CHMOD ${TRELVO_QT_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

# trelvo_add_gui_draw_test(<name> LIBRARIES <libs>... SOURCES <sources>...)
function(trelvo_add_gui_draw_test name)
  cmake_parse_arguments(ARG "" "" "LIBRARIES;SOURCES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Qt6::Test)
  # The core has fields named `slots`: Qt's keyword macros stay off.
  target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS gui
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_RUNTIME_DIR=${TRELVO_QT_TEST_RUNTIME_DIR};TRELVO_PROGDIR=${CMAKE_BINARY_DIR}/${TRELVO_DATA_SUBDIR}")
endfunction()
