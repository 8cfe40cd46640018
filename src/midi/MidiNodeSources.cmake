target_sources(trelvo_midi PRIVATE MidiReceiveQueue.cpp MidiNode.cpp PortLinks.cpp)
