target_sources(trelvo_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Automation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutomationCurve.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutomationCommands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/AutomationFromSequences.cpp)
