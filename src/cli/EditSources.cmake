target_sources(trelvo_cli PRIVATE EditCommand.cpp)
