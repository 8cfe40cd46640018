target_sources(trelvo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/ThruTask.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordInput.cpp)
