#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/TagRecords.h"

namespace trelvo {

class Project;
struct Sequence;

// What reading one file gathers across its chunks: aliases wait for their
// originals, which may come later in the file.
struct ProjectLoad {
    Project& project;
    struct PendingAlias {
        Sequence* alias;
        std::uint32_t originalIdentity;
    };
    std::vector<PendingAlias> aliases;
};

using ChunkId = std::array<char, 4>;

// The reader and writer of one chunk kind. Readers get the chunk's data;
// writers append their records.
struct ChunkCodec {
    ChunkId id;
    void (*read)(ProjectLoad& load, std::span<const std::uint8_t> data);
    void (*write)(const Project& project, TagRecordWriter& out);
};

// The chunks in the order the writer writes them. MITR is written once per
// track in use: its writer is given the track in `trackToWrite`.
std::span<const ChunkCodec> projectChunks();

// The song chunks.
void readInfoChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeInfoChunk(const Project& project, TagRecordWriter& out);
void readMarkChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeMarkChunk(const Project& project, TagRecordWriter& out);
void readTrackChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeTrackChunk(const Project& project, int track, TagRecordWriter& out);

inline constexpr ChunkId kTrackChunkId{'M', 'I', 'T', 'R'};

}  // namespace trelvo
