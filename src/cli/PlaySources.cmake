target_sources(trelvo_cli PRIVATE MidiSession.cpp PlayCommand.cpp RecordCommand.cpp
               InterruptWatch.cpp PortCheck.cpp
               SongRender.cpp RenderCommand.cpp)
target_link_libraries(trelvo_cli PUBLIC trelvo_midi_backends trelvo_synth)
