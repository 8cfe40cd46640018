# The transport widgets' speed: a position update of the displays while playing.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets)
add_executable(gui_position_bench PositionDisplaysBench.cpp)
target_link_libraries(gui_position_bench PRIVATE trelvo_gui_transport benchmark::benchmark)
target_compile_definitions(gui_position_bench PRIVATE QT_NO_KEYWORDS)
set_target_properties(gui_position_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
