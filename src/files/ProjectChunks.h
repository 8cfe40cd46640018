#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/ProjectFile.h"
#include "files/TagRecords.h"

namespace trelvo {

class Project;
struct Sequence;

// What reading one file gathers across its chunks: aliases wait for their
// originals, which may come later in the file.
struct ProjectLoad {
    Project& project;
    const ProjectLoadOptions& options;
    struct PendingAlias {
        Sequence* alias;
        std::uint32_t originalIdentity;
    };
    std::vector<PendingAlias> aliases;
    // The routing service's clusters, listed when the first port name comes.
    std::optional<std::vector<std::string>> clusters{};
    // The foreign-configuration message is shown once per file.
    bool portMismatchFound = false;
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

// The settings chunks.
void readArrangeViewChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeArrangeViewChunk(const Project& project, TagRecordWriter& out);
void readEditorViewChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeEditorViewChunk(const Project& project, TagRecordWriter& out);
void readLoopChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeLoopChunk(const Project& project, TagRecordWriter& out);
void readMetronomeChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeMetronomeChunk(const Project& project, TagRecordWriter& out);
void readSmpteChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeSmpteChunk(const Project& project, TagRecordWriter& out);
void readSamplerLinkChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeSamplerLinkChunk(const Project& project, TagRecordWriter& out);
void readOutputPortChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeOutputPortChunk(const Project& project, TagRecordWriter& out);
void readInputPortChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeInputPortChunk(const Project& project, TagRecordWriter& out);
void readSysExChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeSysExChunk(const Project& project, TagRecordWriter& out);
void readMixerChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeMixerChunk(const Project& project, TagRecordWriter& out);
void readTransformerChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeTransformerChunk(const Project& project, TagRecordWriter& out);
void readAutomationChunk(ProjectLoad& load, std::span<const std::uint8_t> data);
void writeAutomationChunk(const Project& project, TagRecordWriter& out);

inline constexpr ChunkId kTrackChunkId{'M', 'I', 'T', 'R'};

}  // namespace trelvo
