#include "files/ProjectChunks.h"

namespace trelvo {

namespace {

// Chunks whose content is written by the modules that own it; until a module
// has a codec its chunk is written empty and skipped when read.
void readNothing(ProjectLoad&, std::span<const std::uint8_t>) {}
void writeNothing(const Project&, TagRecordWriter&) {}

constexpr ChunkCodec kChunks[] = {
    {{'I', 'N', 'F', 'O'}, readInfoChunk, writeInfoChunk},
    {{'M', 'G', 'U', 'I'}, readNothing, writeNothing},
    {{'E', 'G', 'U', 'I'}, readNothing, writeNothing},
    {{'L', 'O', 'O', 'P'}, readNothing, writeNothing},
    {{'M', 'E', 'T', 'R'}, readNothing, writeNothing},
    {{'S', 'M', 'P', 'T'}, readNothing, writeNothing},
    {{'M', 'A', 'R', 'K'}, readMarkChunk, writeMarkChunk},
    {{'K', 'O', 'R', 'V'}, readNothing, writeNothing},
    {{'O', 'P', 'R', 'T'}, readNothing, writeNothing},
    {{'I', 'P', 'R', 'T'}, readNothing, writeNothing},
    {{'S', 'Y', 'S', 'X'}, readNothing, writeNothing},
    {{'M', 'I', 'X', 'R'}, readNothing, writeNothing},
    {{'C', 'T', 'R', 'L'}, readNothing, writeNothing},
    {{'A', 'U', 'T', 'O'}, readNothing, writeNothing},
    // MITR follows, once per track (written by saveProject itself).
    {kTrackChunkId, readTrackChunk, nullptr},
};

}  // namespace

std::span<const ChunkCodec> projectChunks() {
    return kChunks;
}

}  // namespace trelvo
