target_sources(trelvo_cli PRIVATE PlayCommand.cpp InterruptWatch.cpp)
