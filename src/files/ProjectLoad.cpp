#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>

#include "catalog/Catalog.h"
#include "files/BigEndian.h"
#include "files/ProjectChunks.h"
#include "files/ProjectFile.h"
#include "files/SystemErrorText.h"
#include "model/EventList.h"
#include "model/SequenceLifecycle.h"
#include "model/TimeConversion.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/FileDescriptor.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace trelvo {

namespace {

constexpr std::uint16_t kOldestVersion = 0x1000;

// Reads up to `size` bytes; fewer only at the end of the file or on an error.
std::size_t readFully(int fd, std::uint8_t* into, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, into + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

const ChunkCodec* codecFor(const std::uint8_t* id) {
    for (const ChunkCodec& codec : projectChunks()) {
        if (std::memcmp(codec.id.data(), id, 4) == 0) return &codec;
    }
    return nullptr;
}

// After all chunks: aliases find their originals. An alias whose original is
// not in the file becomes an empty original of its own, so the song stays
// consistent; alias counts are then counted from the links that exist.
void linkAliases(ProjectLoad& load) {
    Project& project = load.project;
    std::unordered_map<std::uint32_t, Sequence*> originals;
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            s->aliasCount = 0;
            if (s->fileIdentity != 0) originals.emplace(s->fileIdentity, s);
        }
    }
    for (const ProjectLoad::PendingAlias& pending : load.aliases) {
        auto found = originals.find(pending.originalIdentity);
        if (found != originals.end() && found->second != pending.alias) {
            pending.alias->original = found->second;
        }
    }
    // Originals that are themselves aliases can't be: only plain originals keep aliases.
    bool unresolved = false;
    for (const ProjectLoad::PendingAlias& pending : load.aliases) {
        Sequence& alias = *pending.alias;
        if (alias.original != nullptr && alias.original->isAlias()) alias.original = nullptr;
        if (alias.original == nullptr) {
            unresolved = true;
            continue;
        }
        freeEventList(alias.events);  // a damaged file may have given it events of its own
        alias.events = alias.original->events;
        alias.name.clear();
        ++alias.original->aliasCount;
    }
    for (const ProjectLoad::PendingAlias& pending : load.aliases) {
        Sequence& alias = *pending.alias;
        if (alias.original == nullptr && alias.events == nullptr) alias.events = allocEventBlock();
    }
    if (unresolved) project.requester().showMessage(catalogText(229));
}

// What a damaged file can leave that the rest of the program must not meet.
void repairSong(Project& project) {
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            // Starts lie on whole beats, so the top of the range still leaves a length.
            if (s->end <= s->start)
                s->end = static_cast<Tick>(std::min<std::int64_t>(
                    std::int64_t{s->start} + kTicksPerBeat, std::numeric_limits<Tick>::max()));
            s->fileIdentity = 0;
        }
    }
    for (int track = 0; track < kMaxTracks; ++track) {
        for (Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (!s->isAlias() && s->aliasCount != 0) updateAliases(project, *s, 0);
        }
    }
    // The repairs may have moved ends past the song's length, and a track
    // chunk may have brought sequences to a track past the song's count: the
    // song covers them, so that they are shown, played and saved, and a saved
    // song comes back the same.
    for (int track = 0; track < kMaxTracks; ++track) {
        const Sequence* first = project.track(track).sequences;
        if (first != nullptr && track >= project.trackCount)
            project.trackCount = static_cast<std::uint8_t>(track + 1);
        for (const Sequence* s = first; s != nullptr; s = s->next)
            growSongTo(project, s->end);
    }
    if (project.activeTrack < 0 || project.activeTrack >= project.trackCount)
        project.activeTrack = 0;
}

}  // namespace

bool loadProject(Project& project, const std::filesystem::path& file,
                 const ProjectLoadOptions& options) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = fd.get() < 0 ? errno : (S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
        project.requester().showMessage(withSystemText(catalogText(233), IoStatus{error}));
        return false;
    }
    std::uint8_t header[6];
    const std::size_t headerBytes = readFully(fd.get(), header, sizeof header);
    if (headerBytes < 4 || std::memcmp(header, "TRLV", 4) != 0) {
        project.requester().showMessage(catalogText(232));
        return false;
    }
    const std::uint16_t version =
        headerBytes == 6 ? static_cast<std::uint16_t>((header[4] << 8) | header[5]) : 0;
    if (version < kOldestVersion) {
        project.requester().showMessage(catalogText(231));
        return false;
    }

    clearProject(project);
    resetProjectToDefaults(project);
    // The file names the ports; the links follow once it is read.
    project.ports.clearPortNames();
    project.ports.resetLatencies();
    // The file's SMPT chunk connects again when it was saved connected.
    if (options.setSyncConnection) {
        options.setSyncConnection(project, false);
    } else {
        project.sync.connected = 0;
    }

    ProjectLoad load{project, options, {}};
    std::uint64_t remaining = static_cast<std::uint64_t>(info.st_size) - 6;
    for (;;) {
        std::uint8_t chunkHeader[8];
        if (readFully(fd.get(), chunkHeader, sizeof chunkHeader) < sizeof chunkHeader) break;
        remaining -= std::min<std::uint64_t>(remaining, 8);
        const std::uint32_t length = readBig32(chunkHeader + 4);
        if (length == 0) continue;
        if (length > remaining) {
            // Can't all be there: the file ends inside this chunk.
            project.requester().showMessage(catalogText(229));
            break;
        }
        ByteBuffer data = tryAllocateBytes(length);
        if (!data) {
            ::lseek(fd.get(), static_cast<off_t>(length), SEEK_CUR);
            remaining -= length;
            project.requester().showMessage(catalogText(230));
            continue;
        }
        auto* bytes = reinterpret_cast<std::uint8_t*>(data.get());
        const std::size_t got = readFully(fd.get(), bytes, length);
        remaining -= std::min<std::uint64_t>(remaining, got);
        if (got < length) {
            project.requester().showMessage(catalogText(229));
            continue;
        }
        if (const ChunkCodec* codec = codecFor(chunkHeader)) codec->read(load, {bytes, length});
    }

    linkAliases(load);
    repairSong(project);
    computeTempoTimes(project);
    if (options.openPortLinks) options.openPortLinks(project);
    return true;
}

}  // namespace trelvo
