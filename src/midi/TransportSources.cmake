find_package(Threads REQUIRED)
target_link_libraries(trelvo_core PUBLIC Threads::Threads)
target_sources(trelvo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/PlayerThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TransportCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MidiServices.cpp)
