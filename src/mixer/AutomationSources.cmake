target_sources(trelvo_mixer PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Automation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutomationCurve.cpp)
