target_sources(trelvo_cli PRIVATE
  EditCommand.cpp
  EditScript.cpp
  EditCommandTable.cpp
  EditContext.cpp
  EditObserver.cpp
  EditRequester.cpp
  EditSelectionCommands.cpp
  EditSequenceMenuCommands.cpp
  EditTrackCommands.cpp
  EditSongCommands.cpp
  EditEditorCommands.cpp
  EditAutomationCommands.cpp
  EditScriptCommands.cpp
  EditHistory.cpp)
