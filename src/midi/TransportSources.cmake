target_sources(trelvo_midi PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PlayerThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransportCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiServices.cpp)
