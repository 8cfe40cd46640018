#include <cstdint>
#include <string>

#include "catalog/Catalog.h"
#include "files/ChunkBuffer.h"
#include "files/ProjectChunks.h"
#include "files/ProjectFile.h"
#include "files/SystemErrorText.h"
#include "platform/files/AtomicFile.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// The buffer a chunk is assembled in starts at this size and grows as a
// chunk needs, so nothing is ever cut to fit.
constexpr std::size_t kChunkBufferSize = 300000;

// Every original gets an identity its aliases refer to in the file.
void numberOriginals(const Project& project) {
    std::uint32_t identity = 0;
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            s->fileIdentity = s->isAlias() ? 0 : ++identity;
        }
    }
}

void clearIdentities(const Project& project) {
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next)
            s->fileIdentity = 0;
    }
}

class ChunkWriter {
public:
    ChunkWriter(AtomicFileWriter& file, ChunkBuffer& buffer) : file_(file), buffer_(buffer) {}

    // Writes the chunk assembled in the buffer; false once memory ran out.
    bool flush(const ChunkId& id) {
        if (buffer_.failed()) return false;
        std::uint8_t header[8];
        for (int i = 0; i < 4; ++i)
            header[i] = static_cast<std::uint8_t>(id[static_cast<std::size_t>(i)]);
        const auto length = static_cast<std::uint32_t>(buffer_.size());
        for (int i = 0; i < 4; ++i)
            header[4 + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
        file_.write({reinterpret_cast<const char*>(header), sizeof header});
        const auto bytes = buffer_.bytes();
        file_.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        buffer_.clear();
        return true;
    }

private:
    AtomicFileWriter& file_;
    ChunkBuffer& buffer_;
};

}  // namespace

bool saveProject(Project& project, const std::filesystem::path& file) {
    ChunkBuffer buffer(kChunkBufferSize);
    if (buffer.failed()) {
        project.requester().showMessage(catalogText(236));
        return false;
    }
    AtomicFileWriter writer(file);
    if (!writer.status().ok()) {
        project.requester().showMessage(withSystemText(catalogText(235), writer.status()));
        return false;
    }
    writer.write("TRLV\x10\x10");

    numberOriginals(project);
    ChunkWriter chunks(writer, buffer);
    TagRecordWriter records(buffer);
    bool assembled = true;
    for (const ChunkCodec& codec : projectChunks()) {
        if (codec.id == kTrackChunkId) {
            for (int track = 0; track < project.trackCount && assembled; ++track) {
                writeTrackChunk(project, track, records);
                assembled = chunks.flush(codec.id);
            }
        } else {
            codec.write(project, records);
            assembled = chunks.flush(codec.id);
        }
        if (!assembled) break;
    }
    clearIdentities(project);

    if (!assembled) {
        // Memory ran out while a chunk grew: the old file stays as it was.
        project.requester().showMessage(catalogText(236));
        return false;
    }
    const IoStatus status = writer.commit();
    if (!status.ok()) {
        project.requester().showMessage(withSystemText(catalogText(235), status));
        return false;
    }
    return true;
}

}  // namespace trelvo
