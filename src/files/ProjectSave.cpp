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

// Appends each chunk assembled in the buffer to the file's image.
class ChunkWriter {
public:
    ChunkWriter(ChunkBuffer& image, ChunkBuffer& buffer) : image_(image), buffer_(buffer) {}

    // False once memory ran out.
    bool flush(const ChunkId& id) {
        if (buffer_.failed()) return false;
        for (int i = 0; i < 4; ++i)
            image_.put8(static_cast<std::uint8_t>(id[static_cast<std::size_t>(i)]));
        image_.put32(static_cast<std::uint32_t>(buffer_.size()));
        image_.putBytes(buffer_.bytes());
        buffer_.clear();
        return !image_.failed();
    }

private:
    ChunkBuffer& image_;
    ChunkBuffer& buffer_;
};

}  // namespace

bool assembleProjectFile(Project& project, ChunkBuffer& image) {
    image.clear();
    ChunkBuffer buffer(kChunkBufferSize);
    if (buffer.failed()) return false;
    image.putText("TRLV\x10\x10");

    numberOriginals(project);
    ChunkWriter chunks(image, buffer);
    TagRecordWriter records(buffer);
    bool assembled = !image.failed();
    for (const ChunkCodec& codec : projectChunks()) {
        if (!assembled) break;
        if (codec.id == kTrackChunkId) {
            for (int track = 0; track < project.trackCount && assembled; ++track) {
                writeTrackChunk(project, track, records);
                assembled = chunks.flush(codec.id);
            }
        } else {
            codec.write(project, records);
            assembled = chunks.flush(codec.id);
        }
    }
    clearIdentities(project);
    return assembled;
}

bool saveProject(Project& project, const std::filesystem::path& file) {
    ChunkBuffer image(kChunkBufferSize);
    // Memory that ran out while a chunk grew leaves the old file as it was.
    if (image.failed() || !assembleProjectFile(project, image)) {
        project.requester().showMessage(catalogText(236));
        return false;
    }
    const auto bytes = image.bytes();
    const IoStatus status =
        writeFileAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!status.ok()) {
        project.requester().showMessage(withSystemText(catalogText(235), status));
        return false;
    }
    return true;
}

}  // namespace trelvo
