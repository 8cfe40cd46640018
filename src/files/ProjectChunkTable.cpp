/*
 * Ties each chunk id of a project file to the functions that read and write it. Saving walks the
 * table from top to bottom, so the order here becomes the order in the file. Loading looks each
 * chunk up by its id, and a chunk whose id has no entry is passed over.
 */
#include "files/ProjectChunks.h"

namespace trelvo {

namespace {

// The track entry has a null writer, so code that walks the table must test for kTrackChunkId
// before it calls write.
constexpr ChunkCodec kChunks[] = {
    {{'I', 'N', 'F', 'O'}, readInfoChunk, writeInfoChunk},
    {{'M', 'G', 'U', 'I'}, readArrangeViewChunk, writeArrangeViewChunk},
    {{'E', 'G', 'U', 'I'}, readEditorViewChunk, writeEditorViewChunk},
    {{'L', 'O', 'O', 'P'}, readLoopChunk, writeLoopChunk},
    {{'M', 'E', 'T', 'R'}, readMetronomeChunk, writeMetronomeChunk},
    {{'S', 'M', 'P', 'T'}, readSmpteChunk, writeSmpteChunk},
    {{'M', 'A', 'R', 'K'}, readMarkChunk, writeMarkChunk},
    {{'K', 'O', 'R', 'V'}, readSamplerLinkChunk, writeSamplerLinkChunk},
    {{'O', 'P', 'R', 'T'}, readOutputPortChunk, writeOutputPortChunk},
    {{'I', 'P', 'R', 'T'}, readInputPortChunk, writeInputPortChunk},
    {{'S', 'Y', 'S', 'X'}, readSysExChunk, writeSysExChunk},
    {{'M', 'I', 'X', 'R'}, readMixerChunk, writeMixerChunk},
    {{'C', 'T', 'R', 'L'}, readTransformerChunk, writeTransformerChunk},
    {{'A', 'U', 'T', 'O'}, readAutomationChunk, writeAutomationChunk},
    // MITR follows, once per track (written by saveProject itself).
    {kTrackChunkId, readTrackChunk, nullptr},
};

}  // namespace

std::span<const ChunkCodec> projectChunks() {
    return kChunks;
}

}  // namespace trelvo
