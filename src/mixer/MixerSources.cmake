target_sources(trelvo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Mixer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MixerCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControllerTransformer.cpp)
