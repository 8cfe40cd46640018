target_sources(trelvo_files PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ChunkBuffer.cpp ${CMAKE_CURRENT_LIST_DIR}/TagRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectChunkTable.cpp ${CMAKE_CURRENT_LIST_DIR}/SongChunks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectLoad.cpp ${CMAKE_CURRENT_LIST_DIR}/ProjectSave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProjectCommands.cpp ${CMAKE_CURRENT_LIST_DIR}/FileRequests.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ViewChunks.cpp ${CMAKE_CURRENT_LIST_DIR}/PortChunks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SysExChunk.cpp ${CMAKE_CURRENT_LIST_DIR}/MixerChunk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TransformerChunk.cpp ${CMAKE_CURRENT_LIST_DIR}/AutomationChunk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RecoveryFolder.cpp ${CMAKE_CURRENT_LIST_DIR}/RecoveryWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutosaveSession.cpp)
