# A plain program against a private JACK server; the server and capture
# helpers are compiled in, since the benchmarks build without the tests.
add_executable(player_timing_bench
  PlayerTimingBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/JackTestServer.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/JackCaptureClient.cpp)
target_include_directories(player_timing_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(player_timing_bench PRIVATE trelvo_core trelvo_midi_backends trelvo_jack)
set_target_properties(player_timing_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# Hours of the player on a fake clock through the in-process router: same
# messages every loop pass, no drift, flat memory. Prints PASS or FAIL.
add_executable(player_soak_bench PlayerSoakBench.cpp)
target_include_directories(player_soak_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(player_soak_bench PRIVATE trelvo_core)
set_target_properties(player_soak_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

# The soak song in real time on a private JACK server (bench/soak-jack).
add_executable(player_soak_jack_bench
  PlayerSoakJackBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/JackTestServer.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/JackCaptureClient.cpp)
target_include_directories(player_soak_jack_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(player_soak_jack_bench PRIVATE trelvo_core trelvo_midi_backends trelvo_jack)
set_target_properties(player_soak_jack_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
