# Recording accuracy and thru latency against a private JACK server, a plain
# program like player_timing_bench.
add_executable(record_timing_bench
  RecordTimingBench.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/JackTestServer.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/JackCaptureClient.cpp)
target_include_directories(record_timing_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(record_timing_bench PRIVATE trelvo_core trelvo_midi_backends trelvo_jack)
set_target_properties(record_timing_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
