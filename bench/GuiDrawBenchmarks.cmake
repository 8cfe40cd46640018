# The transport widgets' speed: a position update of the displays while playing.
find_package(Qt6 6.2 REQUIRED COMPONENTS Widgets)
trelvo_add_gui_benchmark(gui_position_bench PositionDisplaysBench.cpp trelvo_gui_transport)
target_compile_definitions(gui_position_bench PRIVATE QT_NO_KEYWORDS)
