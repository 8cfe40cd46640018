target_sources(trelvo_mixer PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Mixer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ControllerTransformer.cpp)
