target_sources(trelvo_midi PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ThruTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordInput.cpp)
