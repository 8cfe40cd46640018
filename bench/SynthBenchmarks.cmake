# The built-in synth: an offline render of a 3-minute 16-channel song (speed
# against real time, memory beyond the SoundFont) and the live callback
# (allocations and locks while it plays). A plain program printing figures.
add_executable(synth_bench SynthBench.cpp)
target_link_libraries(synth_bench PRIVATE trelvo_cli trelvo_synth ${CMAKE_DL_LIBS})
set_target_properties(synth_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
