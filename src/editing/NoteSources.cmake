# note operations (6.1): target_sources(trelvo_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/X.cpp)
