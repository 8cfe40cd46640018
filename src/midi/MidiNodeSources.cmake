target_sources(trelvo_core PRIVATE MidiReceiveQueue.cpp MidiNode.cpp PortLinks.cpp)
