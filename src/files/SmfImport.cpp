#include "files/SmfImport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "files/BigEndian.h"
#include "files/BoundedReader.h"
#include "model/AppendEvent.h"
#include "model/ChannelMessages.h"
#include "model/Markers.h"
#include "model/SequenceLifecycle.h"
#include "model/TimeConversion.h"
#include "platform/files/FileDescriptor.h"
#include "platform/memory/Allocation.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace trelvo {

namespace {

constexpr int kErrorWhileImporting = 179;
constexpr int kNoMemoryForChunk = 180;
constexpr int kNotASmfFile = 181;
constexpr int kSysExFound = 280;
constexpr int kChunksBeyondTracksLeftOut = 300;
constexpr int kConductorEventsLeftOut = 301;
constexpr int kFurtherChunksLeftOut = 302;
constexpr int kDamagedEventsLeftOut = 306;

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::uint32_t kHeaderFieldsSize = 6;
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kSysExEvent = 0xF0;
constexpr std::uint8_t kEscapeEvent = 0xF7;
constexpr int kFormat0Tracks = 16;

// Sums of delta times stop growing here: far beyond any tick the sum can
// convert to, and far below where sum * 256 would overflow.
constexpr std::uint64_t kMaxDeltaSum = std::uint64_t{1} << 48;

bool isChunk(const std::uint8_t* header, const char* id) {
    return std::memcmp(header, id, 4) == 0;
}

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The file's bytes in order, never more than it holds: a length read from a
// damaged header can't make a read or an allocation larger than the rest of
// the file.
class SmfFileInput {
public:
    SmfFileInput(int fd, std::uint64_t size) : fd_(fd), remaining_(size) {}

    std::uint64_t remaining() const { return remaining_; }

    // Up to `size` bytes; fewer only at the end of the file or on an error.
    std::size_t read(std::uint8_t* into, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd_, into + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        remaining_ -= std::min<std::uint64_t>(remaining_, got);
        return got;
    }

    void skip(std::uint64_t size) {
        const std::uint64_t step = std::min(size, remaining_);
        ::lseek(fd_, static_cast<off_t>(step), SEEK_CUR);
        remaining_ -= step;
    }

private:
    int fd_;
    std::uint64_t remaining_;
};

struct SmfHeader {
    std::uint16_t format = 0;
    std::uint16_t trackChunks = 0;
    std::int16_t division = 0;
};

// Adds markers in file order, each search starting from the marker added
// last: a chunk's markers, whose positions never fall, then cost one walk
// over the list per chunk instead of one per marker.
class MarkerAppender {
public:
    explicit MarkerAppender(Project& project) : project_(project) {}

    Marker* add(MarkerType type, std::uint32_t position, std::uint16_t value, std::uint16_t beats) {
        Marker* marker = addMarker(project_, type, position, value, beats, last_);
        if (marker != nullptr) last_ = marker;
        return marker;
    }

private:
    Project& project_;
    Marker* last_ = nullptr;
};

// A new song's default markers stand at 0 before the file's own. Where
// the file brings a tempo or a signature at a position that already holds
// one of the type, the first keeps its place in the list and takes the
// value of the last, the one in force there; the file's first text at the
// default text's position takes the place of "Beginning". Without this,
// every import and export of a song would add another set of defaults.
// Texts beyond that stay side by side: they are labels, none overrides
// another.
void mergeMarkersAtSamePositions(Project& project, Marker* defaultText) {
    Marker* marker = project.markers.head();
    while (marker != nullptr) {
        const std::uint32_t position = marker->position;
        Marker* firstTempo = nullptr;
        Marker* firstSignature = nullptr;
        for (; marker != nullptr && marker->position == position;) {
            Marker* next = marker->next;
            if (marker->type == MarkerType::Text) {
                if (defaultText != nullptr && marker != defaultText &&
                    defaultText->position == position) {
                    defaultText->text = marker->text;
                    defaultText = nullptr;
                    removeMarker(project, *marker);
                }
            } else {
                Marker*& first = marker->type == MarkerType::Tempo ? firstTempo : firstSignature;
                if (first == nullptr) {
                    first = marker;
                } else {
                    first->value = marker->value;
                    first->beats = marker->beats;
                    removeMarker(project, *marker);
                }
            }
            marker = next;
        }
    }
}

// The song cleared and made new, as the New command leaves it, before the
// file is read in.
void startNewProject(Project& project) {
    clearProject(project);
    newProject(project);
}

class SmfImporter {
public:
    SmfImporter(Project& project, const SmfHeader& header)
        : project_(project),
          header_(header),
          markers_(project),
          defaultText_(project.currentMarkers.text) {}

    void setUpTracks();
    // Reads the track chunks that follow the header.
    void readChunks(SmfFileInput& input);
    void finish();

private:
    // The channel seen in a chunk: none yet, one, or several.
    static constexpr int kNoChannelSeen = -1;
    static constexpr int kMixedChannels = -2;

    struct ChunkState {
        std::uint64_t deltaSum = 0;
        std::uint8_t runningStatus = 0;  // 0: none
        int channelSeen = kNoChannelSeen;
        int track = -1;
        bool ended = false;  // End of Track read, or an event could not be stored
    };

    bool formatOne() const { return header_.format == 1; }
    bool singleChunk() const { return header_.trackChunks == 1; }
    bool trackExists(int track) const { return track >= 0 && track < fileTracks_; }

    void readTrackChunk(std::span<const std::uint8_t> bytes, int chunkNumber);
    void readEvent(BoundedReader& reader, ChunkState& state);
    void readChannelEvent(BoundedReader& reader, ChunkState& state, std::uint8_t status,
                          std::uint8_t data1);
    void readMeta(BoundedReader& reader, ChunkState& state);
    void readSysEx(BoundedReader& reader);
    void applyName(const ChunkState& state, std::span<const std::uint8_t> text);

    // (sum × 256) / division, held at the top of the tick range.
    Tick positionOf(const ChunkState& state) const {
        const std::uint64_t ticks =
            state.deltaSum * kTicksPerBeat / static_cast<std::uint64_t>(header_.division);
        return static_cast<Tick>(std::min<std::uint64_t>(ticks, std::numeric_limits<Tick>::max()));
    }
    std::uint32_t markerPositionOf(const ChunkState& state) const {
        return static_cast<std::uint32_t>(beatFloor(positionOf(state)));
    }

    Project& project_;
    SmfHeader header_;
    MarkerAppender markers_;
    void reportWhatWasLeftOut();

    Marker* defaultText_;  // the new song's "Beginning", if it could be made
    int fileTracks_ = 0;   // tracks the file feeds
    bool sysExFound_ = false;
    // What the song has no place for, reported once the file is read.
    long chunksBeyondTracks_ = 0;
    long eventsBeyondTracks_ = 0;
    long conductorEvents_ = 0;
    long damagedEvents_ = 0;  // a status byte where a data byte belongs
};

void SmfImporter::setUpTracks() {
    if (formatOne()) {
        // A file this program wrote of 128 tracks has 129 chunks, so the cap
        // applies to the tracks, not to the chunks.
        // A file of one chunk holds its song and its notes together: that
        // chunk feeds track 0 as well, so its notes are not thrown away.
        fileTracks_ = singleChunk() ? 1 : std::clamp(int{header_.trackChunks} - 1, 0, kMaxTracks);
        project_.trackCount = static_cast<std::uint8_t>(std::max(fileTracks_, 1));
        for (int t = 0; t < project_.trackCount; ++t)
            project_.track(t).channel = kNoFixedChannel;
    } else {
        fileTracks_ = kFormat0Tracks;
        project_.trackCount = kFormat0Tracks;
        for (int t = 0; t < kFormat0Tracks; ++t)
            project_.track(t).channel = static_cast<std::uint8_t>(t);
    }
}

void SmfImporter::readChunks(SmfFileInput& input) {
    const int announced = formatOne() ? header_.trackChunks : std::min<int>(header_.trackChunks, 1);
    int chunksRead = 0;
    while (chunksRead < announced) {
        std::uint8_t chunkHeader[kChunkHeaderSize];
        if (input.read(chunkHeader, kChunkHeaderSize) < kChunkHeaderSize) {
            // The file ends before the tracks it announced: it was cut short.
            project_.requester().showMessage(catalogText(kErrorWhileImporting));
            break;
        }
        const std::uint32_t length = readBig32(chunkHeader + 4);
        if (!isChunk(chunkHeader, "MTrk")) {
            std::printf("Unbekannter Chunk %lX\n",
                        static_cast<unsigned long>(readBig32(chunkHeader)));
            input.skip(length);
            continue;
        }
        // What the file still holds of the chunk; the rest is reported as an
        // early end when the events run into it.
        const auto available =
            static_cast<std::size_t>(std::min<std::uint64_t>(length, input.remaining()));
        ByteBuffer buffer;
        if (available > 0) {
            buffer = tryAllocateBytes(available);
            if (!buffer) {
                project_.requester().showMessage(catalogText(kNoMemoryForChunk));
                break;
            }
        }
        auto* bytes = reinterpret_cast<std::uint8_t*>(buffer.get());
        const std::size_t got = available > 0 ? input.read(bytes, available) : 0;
        readTrackChunk({bytes, got}, chunksRead);
        ++chunksRead;
    }
}

void SmfImporter::readTrackChunk(std::span<const std::uint8_t> bytes, int chunkNumber) {
    BoundedReader reader(bytes);
    ChunkState state;
    if (formatOne()) state.track = singleChunk() ? 0 : chunkNumber - 1;
    if (state.track >= fileTracks_) ++chunksBeyondTracks_;
    while (!state.ended) {
        readEvent(reader, state);
        if (reader.overrun()) {
            project_.requester().showMessage(catalogText(kErrorWhileImporting));
            break;
        }
    }
    if (state.channelSeen >= 0 && trackExists(state.track)) {
        Track& track = project_.track(state.track);
        if (!track.hasFixedChannel()) track.channel = static_cast<std::uint8_t>(state.channelSeen);
    }
}

void SmfImporter::readEvent(BoundedReader& reader, ChunkState& state) {
    state.deltaSum = std::min(state.deltaSum + reader.readVariableLength(), kMaxDeltaSum);
    const std::uint8_t first = reader.read8();
    if (reader.overrun()) return;
    if (first < 0x80) {
        // A data byte without a status in effect is dropped by itself.
        if (state.runningStatus != 0) readChannelEvent(reader, state, state.runningStatus, first);
    } else if (first == kMetaEvent) {
        state.runningStatus = 0;
        readMeta(reader, state);
    } else if (first == kSysExEvent) {
        state.runningStatus = 0;
        readSysEx(reader);
    } else if (first == kEscapeEvent) {
        state.runningStatus = 0;
        reader.skip(reader.readVariableLength());
    } else {
        state.runningStatus = first;
        const std::uint8_t data1 = reader.read8();
        readChannelEvent(reader, state, first, data1);
    }
}

void SmfImporter::readChannelEvent(BoundedReader& reader, ChunkState& state, std::uint8_t status,
                                   std::uint8_t data1) {
    const std::uint8_t data2 = hasSecondDataByte(status) ? reader.read8() : 0;
    // An event cut off by the chunk's end is not stored; nor is a system
    // common or real-time status, which has no place in a track (its data
    // byte is taken as it stands and dropped).
    if (reader.overrun() || !isChannelStatus(status)) return;
    // A data byte with its top bit set is a damaged event: played, it would
    // reach the instrument as a status; written out, it would read back as
    // another event.
    if (((data1 | data2) & 0x80) != 0) {
        ++damagedEvents_;
        return;
    }
    const int channel = status & 0x0F;
    if (state.channelSeen == kNoChannelSeen) {
        state.channelSeen = channel;
    } else if (state.channelSeen != channel) {
        state.channelSeen = kMixedChannels;
    }
    const int track = formatOne() ? state.track : channel;
    if (!trackExists(track)) {
        if (track < 0) {
            ++conductorEvents_;
        } else {
            ++eventsBeyondTracks_;
        }
        return;
    }
    if (!appendEvent(project_, track, positionOf(state), status, data1, data2)) state.ended = true;
}

void SmfImporter::applyName(const ChunkState& state, std::span<const std::uint8_t> text) {
    if (!formatOne()) return;
    if (state.track < 0) {
        project_.name.assign(asText(text));
    } else if (trackExists(state.track)) {
        project_.track(state.track).name.assign(asText(text));
    }
}

// A meta event whose data is shorter than its type needs is skipped like an
// unknown one; data that runs past the chunk is an overrun.
void SmfImporter::readMeta(BoundedReader& reader, ChunkState& state) {
    const std::uint8_t type = reader.read8();
    const std::uint32_t length = reader.readVariableLength();
    if (reader.overrun()) return;
    const std::span<const std::uint8_t> data = reader.take(length);
    if (reader.overrun()) return;
    switch (type) {
        case 0x01:
            if (state.deltaSum == 0) applyName(state, data);
            break;
        case 0x03:
            applyName(state, data);
            break;
        case 0x06:
        case 0x07:
            if (Marker* marker = markers_.add(MarkerType::Text, markerPositionOf(state), 0, 0))
                marker->text.assign(asText(data));
            break;
        case 0x20:
            // Channels above 15 name no channel; such a prefix changes nothing.
            if (formatOne() && trackExists(state.track) && !data.empty() && data[0] < 16)
                project_.track(state.track).channel = data[0];
            break;
        case 0x51: {
            if (data.size() < 3) break;
            const std::uint32_t microseconds =
                (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | data[2];
            // No tempo lasts 0 microseconds; below 916 the tempo would not
            // fit the marker's 16 bits and is held at its top.
            if (microseconds == 0) break;
            const std::uint32_t beatsPerMinute =
                std::min<std::uint32_t>(60000000u / microseconds, 0xFFFF);
            markers_.add(MarkerType::Tempo, markerPositionOf(state),
                         static_cast<std::uint16_t>(beatsPerMinute), 0);
            break;
        }
        case 0x54:
            if (data.size() < 4) break;
            project_.smpteStart = smpteToTime(project_, data[0] & 0x1F, data[1], data[2], data[3]);
            break;
        case 0x58:
            if (data.empty()) break;
            markers_.add(MarkerType::Signature, markerPositionOf(state), 1, data[0]);
            break;
        case 0x2F:
            state.ended = true;
            break;
        default:
            break;
    }
}

void SmfImporter::readSysEx(BoundedReader& reader) {
    const std::uint32_t length = reader.readVariableLength();
    if (reader.overrun()) return;
    const std::span<const std::uint8_t> data = reader.take(length);
    if (reader.overrun()) return;
    SysExGroup* group = project_.sysex.firstGroup();
    if (group == nullptr) return;
    ByteBuffer message = tryAllocateBytes(std::size_t{length} + 1);
    if (!message) return;
    message[0] = std::byte{kSysExEvent};
    if (length > 0) std::memcpy(message.get() + 1, data.data(), length);
    if (project_.sysex.addSysExMessage(*group, "SysEx", length + 1, std::move(message)) != nullptr)
        sysExFound_ = true;
}

void SmfImporter::finish() {
    mergeMarkersAtSamePositions(project_, defaultText_);
    computeBarNumbers(project_);
    computeTempoTimes(project_);
    for (int t = 0; t < kMaxTracks; ++t)
        insertPendingSequence(project_, t);
    if (sysExFound_) project_.requester().showMessage(catalogText(kSysExFound));
    reportWhatWasLeftOut();
}

void SmfImporter::reportWhatWasLeftOut() {
    Requester& requester = project_.requester();
    if (chunksBeyondTracks_ > 0) {
        requester.showMessage(formatMessage(catalogText(kChunksBeyondTracksLeftOut),
                                            {chunksBeyondTracks_, eventsBeyondTracks_}));
    }
    if (conductorEvents_ > 0)
        requester.showMessage(
            formatMessage(catalogText(kConductorEventsLeftOut), {conductorEvents_}));
    if (damagedEvents_ > 0)
        requester.showMessage(formatMessage(catalogText(kDamagedEventsLeftOut), {damagedEvents_}));
    // Only the first chunk of a file of another format is read.
    if (!formatOne() && header_.trackChunks > 1) {
        requester.showMessage(
            formatMessage(catalogText(kFurtherChunksLeftOut), {int{header_.trackChunks} - 1}));
    }
}

}  // namespace

bool importSmf(Project& project, const std::filesystem::path& file) {
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    SmfFileInput input(fd.get(), static_cast<std::uint64_t>(info.st_size));

    std::uint8_t chunkHeader[kChunkHeaderSize];
    std::uint8_t fields[kHeaderFieldsSize];
    if (input.read(chunkHeader, kChunkHeaderSize) < kChunkHeaderSize ||
        !isChunk(chunkHeader, "MThd") || readBig32(chunkHeader + 4) < kHeaderFieldsSize ||
        input.read(fields, kHeaderFieldsSize) < kHeaderFieldsSize) {
        project.requester().showMessage(catalogText(kNotASmfFile));
        return false;
    }
    BoundedReader headerReader({fields, kHeaderFieldsSize});
    SmfHeader header;
    header.format = headerReader.readBig16();
    header.trackChunks = headerReader.readBig16();
    header.division = static_cast<std::int16_t>(headerReader.readBig16());
    // Ticks per quarter note are all this program converts; a division of 0
    // or in frames per second (negative) leaves the project as it was.
    if (header.division <= 0) {
        project.requester().showMessage(catalogText(kErrorWhileImporting));
        return false;
    }
    input.skip(readBig32(chunkHeader + 4) - kHeaderFieldsSize);

    startNewProject(project);
    SmfImporter importer(project, header);
    importer.setUpTracks();
    importer.readChunks(input);
    importer.finish();
    return true;
}

}  // namespace trelvo
