# The play command and its session on the internal router: no MIDI server needed.
trelvo_add_test(play_command_tests PlayCommandTest.cpp MidiSessionTest.cpp)
target_link_libraries(play_command_tests PRIVATE trelvo_cli)
