#include "files/SmfExport.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "catalog/Catalog.h"
#include "files/ChunkBuffer.h"
#include "model/ChannelMessages.h"
#include "model/EventList.h"
#include "model/TimeConversion.h"
#include "platform/files/AtomicFile.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kCouldNotSave = 182;
constexpr int kNoMemoryForWriteBuffer = 183;

constexpr std::size_t kWriteBufferSize = 300000;
constexpr std::uint16_t kDivision = 256;
constexpr std::uint32_t kMaxVariableLength = 0x0FFFFFFF;   // what 4 bytes can hold
constexpr std::uint32_t kMaxTempoMicroseconds = 0xFFFFFF;  // what 3 bytes can hold
constexpr std::uint8_t kMetaEvent = 0xFF;
constexpr std::uint8_t kSysExEvent = 0xF0;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Assembles the events of one track chunk with running status. Lengths
// beyond what a variable-length number can hold (only a damaged song brings
// them) are held at its top; long gaps between events are bridged.
class TrackChunkWriter {
public:
    explicit TrackChunkWriter(ChunkBuffer& out) : out_(out) { out_.clear(); }

    void meta(std::uint64_t delta, std::uint8_t type, std::span<const std::uint8_t> data) {
        deltaTime(delta);
        out_.put8(kMetaEvent);
        out_.put8(type);
        variableLength(static_cast<std::uint32_t>(data.size()));
        out_.putBytes(data);
    }

    // A note-off goes out as a note-on with velocity 0, so that running
    // status covers both. Data bytes keep their low 7 bits: a higher bit
    // would read as a status.
    void channelEvent(std::uint64_t delta, std::uint8_t status, std::uint8_t data1,
                      std::uint8_t data2) {
        if ((status & 0xF0) == 0x80) {
            status = static_cast<std::uint8_t>(0x90 | (status & 0x0F));
            data2 = 0;
        }
        deltaTime(delta);
        if (status != runningStatus_) {
            out_.put8(status);
            runningStatus_ = status;
        }
        out_.put8(data1 & 0x7F);
        if (hasSecondDataByte(status)) out_.put8(data2 & 0x7F);
    }

    // At delta 0, after its leading 0xF0; a message that lacks it (none
    // the program makes) is written whole behind one.
    void sysEx(std::span<const std::uint8_t> message) {
        const std::span<const std::uint8_t> body =
            message.front() == kSysExEvent ? message.subspan(1) : message;
        variableLength(0);
        out_.put8(kSysExEvent);
        variableLength(static_cast<std::uint32_t>(body.size()));
        out_.putBytes(body);
        runningStatus_ = 0;
    }

    void endOfTrack() { meta(0, 0x2F, {}); }

private:
    // A gap longer than one variable-length number holds is bridged by empty
    // sequencer-specific meta events (which readers skip), so that every
    // event keeps its position: a gap held at the top would move the events
    // after it, and move them again with each round trip. A meta event ends
    // running status for the reader, so it ends it here too.
    void deltaTime(std::uint64_t delta) {
        while (delta > kMaxVariableLength) {
            variableLength(kMaxVariableLength);
            out_.put8(kMetaEvent);
            out_.put8(0x7F);
            out_.put8(0);
            runningStatus_ = 0;
            delta -= kMaxVariableLength;
        }
        variableLength(static_cast<std::uint32_t>(delta));
    }

    void variableLength(std::uint32_t value) {
        value = std::min(value, kMaxVariableLength);
        std::uint8_t bytes[4];
        int count = 0;
        do {
            bytes[count++] = static_cast<std::uint8_t>(value & 0x7F);
            value >>= 7;
        } while (value != 0);
        while (count > 1)
            out_.put8(static_cast<std::uint8_t>(bytes[--count] | 0x80));
        out_.put8(bytes[0]);
    }

    ChunkBuffer& out_;
    std::uint8_t runningStatus_ = 0;  // 0: none
};

class SmfWriter {
public:
    SmfWriter(const Project& project, ChunkBuffer& buffer, AtomicFileWriter& file)
        : project_(project), buffer_(buffer), file_(file) {}

    // False once writing has failed; the failure has been reported.
    bool writeHeader();
    bool writeConductorChunk();
    bool writeTrackChunk(int track);

private:
    void writeTrackSettings(TrackChunkWriter& chunk, const Track& track);
    void writeSysExLibrary(TrackChunkWriter& chunk);
    void writeSequences(TrackChunkWriter& chunk, const Track& track);
    bool flushChunk();
    bool write(std::span<const std::uint8_t> bytes);

    const Project& project_;
    ChunkBuffer& buffer_;
    AtomicFileWriter& file_;
};

bool SmfWriter::write(std::span<const std::uint8_t> bytes) {
    if (file_.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()}).ok()) return true;
    project_.requester().showMessage(catalogText(kCouldNotSave));
    return false;
}

bool SmfWriter::writeHeader() {
    const int tracks = std::clamp<int>(project_.trackCount, 0, kMaxTracks);
    const auto chunks = static_cast<std::uint16_t>(tracks + 1);
    const std::uint8_t header[] = {'M',
                                   'T',
                                   'h',
                                   'd',
                                   0,
                                   0,
                                   0,
                                   6,
                                   0,
                                   1,
                                   static_cast<std::uint8_t>(chunks >> 8),
                                   static_cast<std::uint8_t>(chunks & 0xFF),
                                   kDivision >> 8,
                                   kDivision & 0xFF};
    return write(header);
}

// The chunk header and the assembled bytes. A buffer that could not grow
// holds a cut chunk: nothing more is written, and the file is given up.
bool SmfWriter::flushChunk() {
    if (buffer_.failed()) {
        project_.requester().showMessage(catalogText(kNoMemoryForWriteBuffer));
        return false;
    }
    if (buffer_.size() > std::numeric_limits<std::uint32_t>::max()) {
        project_.requester().showMessage(catalogText(kCouldNotSave));
        return false;
    }
    const auto length = static_cast<std::uint32_t>(buffer_.size());
    const std::uint8_t header[] = {'M',
                                   'T',
                                   'r',
                                   'k',
                                   static_cast<std::uint8_t>(length >> 24),
                                   static_cast<std::uint8_t>((length >> 16) & 0xFF),
                                   static_cast<std::uint8_t>((length >> 8) & 0xFF),
                                   static_cast<std::uint8_t>(length & 0xFF)};
    return write(header) && write(buffer_.bytes());
}

// The last tempo and signature of the run of markers that share the first
// one's position: the ones in force there.
struct MarkersInForceAt {
    const Marker* tempo = nullptr;
    const Marker* signature = nullptr;
};

MarkersInForceAt lastOfRun(const Marker* first) {
    MarkersInForceAt last;
    for (const Marker* m = first; m != nullptr && m->position == first->position; m = m->next) {
        if (m->type == MarkerType::Tempo) last.tempo = m;
        if (m->type == MarkerType::Signature) last.signature = m;
    }
    return last;
}

// One tempo and one signature per position, the one in force, written where
// the first of them stands in the list; two at one tick would only be read
// back as two again. Text markers are all written: they are labels, none
// overrides another.
bool SmfWriter::writeConductorChunk() {
    TrackChunkWriter chunk(buffer_);
    chunk.meta(0, 0x03, bytesOf(project_.name.view()));
    // A list out of order (only a damaged file leaves one) writes its
    // stragglers at the time of the marker before them.
    std::uint32_t previous = 0;
    auto deltaTo = [&previous](const Marker& marker) {
        const std::uint32_t delta = marker.position > previous ? marker.position - previous : 0;
        previous = std::max(previous, marker.position);
        return delta;
    };
    MarkersInForceAt run;
    for (const Marker* marker = project_.markers.head(); marker != nullptr; marker = marker->next) {
        if (marker->previous == nullptr || marker->previous->position != marker->position)
            run = lastOfRun(marker);
        if (marker->type == MarkerType::Tempo && run.tempo != nullptr) {
            const std::uint32_t microseconds =
                std::min(60000000u / effectiveTempo(*run.tempo), kMaxTempoMicroseconds);
            const std::uint8_t data[] = {static_cast<std::uint8_t>(microseconds >> 16),
                                         static_cast<std::uint8_t>((microseconds >> 8) & 0xFF),
                                         static_cast<std::uint8_t>(microseconds & 0xFF)};
            chunk.meta(deltaTo(*marker), 0x51, data);
            run.tempo = nullptr;
        } else if (marker->type == MarkerType::Signature && run.signature != nullptr) {
            const std::uint8_t data[] = {static_cast<std::uint8_t>(run.signature->beats & 0xFF), 2,
                                         32, 8};
            chunk.meta(deltaTo(*marker), 0x58, data);
            run.signature = nullptr;
        } else if (marker->type == MarkerType::Text) {
            chunk.meta(deltaTo(*marker), 0x06, bytesOf(marker->text.view()));
        }
    }
    chunk.endOfTrack();
    return flushChunk();
}

// The status a track's event goes out with: on the track's channel when it
// has one.
std::uint8_t outgoingStatus(const Track& track, const Event& event) {
    return track.hasFixedChannel() ? static_cast<std::uint8_t>(event.kind() | track.channel.load())
                                   : event.status;
}

// Which of the set-up messages the track's own events already send at tick 0.
// A file this program wrote holds its set-up as such events once imported;
// writing the set-up again in front of them would add one more with every
// round trip, and it would be overridden at once anyway.
struct SetUpCarried {
    bool bankMsb = false;
    bool bankLsb = false;
    bool program = false;
    bool volume = false;
    bool panorama = false;
};

SetUpCarried setUpCarriedAtZero(const Track& track, std::uint8_t channel) {
    SetUpCarried carried;
    const auto control = static_cast<std::uint8_t>(0xB0 | channel);
    const auto programChange = static_cast<std::uint8_t>(0xC0 | channel);
    const std::int64_t shift = track.shift.load();
    // Written positions never fall (see writeSequences): the events at tick 0
    // are the leading ones.
    for (const Sequence* sequence = track.sequences; sequence != nullptr;
         sequence = sequence->next) {
        const std::int64_t start = std::int64_t{sequence->start} + shift;
        for (EventWalker walk(sequence->source().events); !walk.done(); walk.advance()) {
            const Event& event = walk.event();
            if (event.status < 0x80 || event.status >= 0xF0) continue;
            if (start + event.position > 0) return carried;
            const std::uint8_t status = outgoingStatus(track, event);
            if (status == programChange) carried.program = true;
            if (status != control) continue;
            if (event.data1 == 0) carried.bankMsb = true;
            if (event.data1 == 32) carried.bankLsb = true;
            if (event.data1 == kVolumeController) carried.volume = true;
            if (event.data1 == kPanoramaController) carried.panorama = true;
        }
    }
    return carried;
}

// Bank and program, volume and panorama at delta 0; without a fixed channel
// on channel 1. Those the track's events carry at tick 0 are theirs.
void SmfWriter::writeTrackSettings(TrackChunkWriter& chunk, const Track& track) {
    const bool fixed = track.hasFixedChannel();
    const std::uint8_t channel = fixed ? track.channel.load() : 0;
    if (fixed) {
        const std::uint8_t data[] = {channel};
        chunk.meta(0, 0x20, data);
    }
    const SetUpCarried carried = setUpCarriedAtZero(track, channel);
    const auto control = static_cast<std::uint8_t>(0xB0 | channel);
    if (track.program.load() >= 0) {
        if (track.bankMsb.load() >= 0 && !carried.bankMsb)
            chunk.channelEvent(0, control, 0, static_cast<std::uint8_t>(track.bankMsb.load()));
        if (track.bankLsb.load() >= 0 && !carried.bankLsb)
            chunk.channelEvent(0, control, 32, static_cast<std::uint8_t>(track.bankLsb.load()));
        if (!carried.program)
            chunk.channelEvent(0, static_cast<std::uint8_t>(0xC0 | channel),
                               static_cast<std::uint8_t>(track.program.load()), 0);
    }
    // A port beyond the table (a damaged file) has no mixer channel to read.
    if (fixed && track.port.load() < kOutputPorts) {
        const MixerChannel& mix = project_.mixer.channel(track.port.load(), channel);
        const int volume = std::clamp<int>(mix.volume.load(), 0, 127);
        const int panorama = std::clamp<int>(mix.panorama.load(), 0, 127);
        if (!carried.volume)
            chunk.channelEvent(0, control, kVolumeController, static_cast<std::uint8_t>(volume));
        if (panorama != kCentrePanorama && !carried.panorama)
            chunk.channelEvent(0, control, kPanoramaController,
                               static_cast<std::uint8_t>(panorama));
    }
}

// Messages too long for a variable-length number are left out rather than
// cut.
void SmfWriter::writeSysExLibrary(TrackChunkWriter& chunk) {
    for (const SysExGroup* group = project_.sysex.firstGroup(); group != nullptr;
         group = group->next) {
        if (group->locked != 0) continue;
        for (const SysExMessage* message = group->firstMessage; message != nullptr;
             message = message->next) {
            if (message->length == 0 || message->length > kMaxVariableLength) continue;
            chunk.sysEx(message->bytes());
        }
    }
}

// Positions are absolute ticks, never before 0 nor before the event written
// last. A note whose transposed key leaves 0..127 is left out, its note-on
// and note-off alike (the sequence's transpose moves both), so no other key
// gets a stray note.
void SmfWriter::writeSequences(TrackChunkWriter& chunk, const Track& track) {
    const std::int64_t shift = track.shift.load();
    std::int64_t previous = 0;
    for (const Sequence* sequence = track.sequences; sequence != nullptr;
         sequence = sequence->next) {
        const std::int64_t start = std::int64_t{sequence->start} + shift;
        const int transpose = sequence->transpose.load();
        for (EventWalker walk(sequence->source().events); !walk.done(); walk.advance()) {
            const Event& event = walk.event();
            // Lists hold channel messages only; anything else is damage.
            if (event.status < 0x80 || event.status >= 0xF0) continue;
            int data1 = event.data1;
            if (event.isNoteOn() || event.isNoteOff()) {
                data1 += transpose;
                if (data1 < 0 || data1 > 127) continue;
            }
            const std::int64_t at = std::max(start + event.position, previous);
            const auto delta = static_cast<std::uint64_t>(at - previous);
            previous = at;
            const std::uint8_t status = outgoingStatus(track, event);
            chunk.channelEvent(delta, status, static_cast<std::uint8_t>(data1), event.data2);
        }
    }
}

bool SmfWriter::writeTrackChunk(int index) {
    const Track& track = project_.track(index);
    TrackChunkWriter chunk(buffer_);
    chunk.meta(0, 0x03, bytesOf(track.name.view()));
    writeTrackSettings(chunk, track);
    if (index == 0) writeSysExLibrary(chunk);
    writeSequences(chunk, track);
    chunk.endOfTrack();
    return flushChunk();
}

}  // namespace

bool exportSmf(const Project& project, const std::filesystem::path& file) {
    ChunkBuffer buffer(kWriteBufferSize);
    if (buffer.failed()) {
        project.requester().showMessage(catalogText(kNoMemoryForWriteBuffer));
        return false;
    }
    AtomicFileWriter output(file);
    if (!output.status().ok()) {
        project.requester().showMessage(catalogText(kCouldNotSave));
        return false;
    }
    SmfWriter writer(project, buffer, output);
    if (!writer.writeHeader() || !writer.writeConductorChunk()) return false;
    const int tracks = std::clamp<int>(project.trackCount, 0, kMaxTracks);
    for (int track = 0; track < tracks; ++track) {
        if (!writer.writeTrackChunk(track)) return false;
    }
    if (!output.commit().ok()) {
        project.requester().showMessage(catalogText(kCouldNotSave));
        return false;
    }
    return true;
}

}  // namespace trelvo
