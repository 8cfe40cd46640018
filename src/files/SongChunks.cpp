// The song chunks of a project file: INFO (project), MARK (markers) and MITR
// (one track with its sequences and their events).
#include <algorithm>
#include <cstdint>
#include <limits>

#include "catalog/Catalog.h"
#include "files/BigEndian.h"
#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "model/EventList.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceLifecycle.h"
#include "project/Project.h"

namespace trelvo {

void readInfoChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Project& project = load.project;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        switch (record->tag) {
            case 0x0002:
                project.name.assign(record->text());
                break;
            case 0x0010:
                project.trackCount = static_cast<std::uint8_t>(
                    std::clamp<int>(lowUnsigned8(record->value), 1, kMaxTracks));
                break;
            case 0x0020:
                project.songLength = static_cast<std::uint16_t>(record->value);
                break;
            case 0x0030:
                project.activeTrack = signed16(record->value);
                break;
            default:
                break;
        }
    }
}

void writeInfoChunk(const Project& project, TagRecordWriter& out) {
    out.writeString(0x0002, project.name.view());
    out.write16(0x0010, project.trackCount);
    out.write16(0x0020, project.songLength);
    out.write16(0x0030, widened(project.activeTrack));
}

void readMarkChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    struct PendingMarker {
        bool present = false;
        std::uint16_t type = 0;
        std::uint32_t position = 0;
        std::uint16_t value = 0;
        std::uint16_t beats = 0;
        std::string_view text;
    } pending;
    const auto create = [&] {
        // Types the program doesn't know are left out.
        if (!pending.present || pending.type > 2) return;
        Marker* marker = addMarker(load.project, static_cast<MarkerType>(pending.type),
                                   pending.position, pending.value, pending.beats);
        if (marker != nullptr && marker->type == MarkerType::Text)
            marker->text.assign(pending.text);
    };
    TagRecordReader records(data);
    while (auto record = records.next()) {
        switch (record->tag) {
            case 0x0000:
                create();
                pending = PendingMarker{};
                pending.present = true;
                pending.type = static_cast<std::uint16_t>(record->value);
                break;
            case 0x0011:
                pending.position = record->value;
                break;
            case 0x0020:
                pending.value = static_cast<std::uint16_t>(record->value);
                break;
            case 0x0030:
                pending.beats = static_cast<std::uint16_t>(record->value);
                break;
            case 0x0042:
                pending.text = record->text();
                break;
            default:
                break;
        }
    }
    create();
}

void writeMarkChunk(const Project& project, TagRecordWriter& out) {
    for (const Marker* marker = project.markers.head(); marker != nullptr; marker = marker->next) {
        out.write16(0x0000, static_cast<std::uint16_t>(marker->type));
        out.write32(0x0011, marker->position);
        out.write16(0x0020, marker->value);
        out.write16(0x0030, marker->beats);
        if (marker->type == MarkerType::Text) out.writeString(0x0042, marker->text.view());
    }
}

namespace {

// A new sequence starts on the beat at or before its position; a saved one
// keeps the start it was saved with, or a sequence that was moved or
// quantized off the beat would come back shifted, its events with it. Only
// at the very top of the tick range, where the exact start leaves no room
// for a length, does the beat stand.
void keepSavedStart(Sequence& sequence, Tick savedStart) {
    const std::int64_t end = std::int64_t{savedStart} + (sequence.end - sequence.start);
    if (end > std::numeric_limits<Tick>::max()) return;
    sequence.start = savedStart;
    sequence.end = static_cast<Tick>(end);
}

// Fills a sequence's event list from the 8-byte entries of a 0x1083 record.
void readEventList(Project& project, Sequence& sequence, std::span<const std::uint8_t> entries) {
    sequence.events = allocEventBlock();
    if (sequence.events == nullptr) {
        project.requester().showMessage(catalogText(228));
        return;
    }
    EventBlock* block = sequence.events;
    std::size_t slot = 0;
    for (std::size_t at = 0; at + 8 <= entries.size(); at += 8) {
        const std::uint8_t status = entries[at + 4];
        // Only channel messages belong in an event list; a zero status
        // would end the list early and hide the events after it.
        if (status < 0x80 || status >= 0xF0) continue;
        Event& event = block->slots[slot];
        event.position = static_cast<std::int32_t>(readBig32(&entries[at]));
        event.status = status;
        event.data1 = entries[at + 5];
        event.data2 = entries[at + 6];
        if (++slot == kEventsPerBlock) {
            if (!appendEventBlock(project, *block)) return;  // the rest is dropped
            block = block->next;
            slot = 0;
        }
    }
}

// A loaded sequence goes behind the sequences of its track that start where
// it starts or earlier: the file lists them in list order, so a saved list
// loads in the same order, equal starts included. The walk starts at the
// sequence loaded before it, which is where it nearly always goes.
void insertInFileOrder(Project& project, int track, Sequence* sequence, Sequence* previous) {
    Sequence** link = &project.track(track).sequences;
    if (previous != nullptr && previous->track == track && previous->start <= sequence->start) {
        link = &previous->next;
    }
    while (*link != nullptr && (*link)->start <= sequence->start)
        link = &(*link)->next;
    sequence->track = static_cast<std::int16_t>(track);
    sequence->next = *link;
    *link = sequence;
    growSongTo(project, sequence->end);
    project.row(track).requestRedraw(RedrawRequest::Content);
}

}  // namespace

void readTrackChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Project& project = load.project;
    int trackIndex = 0;
    Sequence* sequence = nullptr;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        Track& track = project.track(trackIndex);
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0000:
                if (v >= static_cast<std::uint32_t>(kMaxTracks)) return;
                trackIndex = static_cast<int>(v);
                sequence = nullptr;
                break;
            case 0x0012:
                track.name.assign(record->text());
                break;
            case 0x0020: {
                // Ports index tables of 16: a damaged value falls back to port 0.
                const std::uint8_t port = lowUnsigned8(v);
                track.port = port < 16 ? port : std::uint8_t{0};
                break;
            }
            case 0x0030:
                track.channel = lowUnsigned8(v);
                break;
            case 0x0040:
                track.bankMsb = lowSigned8(v);
                break;
            case 0x0090:
                track.bankLsb = lowSigned8(v);
                break;
            case 0x0050:
                track.program = lowSigned8(v);
                break;
            case 0x0060:
                track.shift = signed16(v);
                break;
            case 0x0070:
                track.mute = static_cast<std::uint16_t>(v);
                break;
            case 0x0080: {
                const std::uint8_t lane = lowUnsigned8(v);
                track.automationLane = lane <= 8 ? lane : std::uint8_t{0};
                break;
            }
            case 0x1001: {
                Sequence* previous = sequence;
                sequence = newSequence(project, trackIndex, static_cast<Tick>(v), false);
                if (sequence != nullptr) {
                    keepSavedStart(*sequence, static_cast<Tick>(v));
                    sequence->marked = 0;
                    insertInFileOrder(project, trackIndex, sequence, previous);
                }
                break;
            }
            default:
                if (sequence == nullptr) break;
                switch (record->tag) {
                    case 0x1011:
                        sequence->end = static_cast<Tick>(v);
                        break;
                    case 0x1030:
                        sequence->transpose = lowSigned8(v);
                        break;
                    case 0x1040:
                        sequence->marked = static_cast<std::uint16_t>(v);
                        break;
                    case 0x1050:
                        sequence->aliasCount = signed16(v);
                        break;
                    case 0x1022:
                        sequence->name.assign(record->text());
                        break;
                    case 0x1061:
                        // A second record for the same sequence replaces the first:
                        // linking it twice would free its original's events.
                        if (!load.aliases.empty() && load.aliases.back().alias == sequence) {
                            load.aliases.back().originalIdentity = v;
                        } else {
                            load.aliases.push_back({sequence, v});
                        }
                        break;
                    case 0x1071:
                        sequence->fileIdentity = v;
                        break;
                    case 0x1083:
                        if (sequence->events == nullptr)
                            readEventList(project, *sequence, record->data);
                        break;
                    default:
                        break;
                }
        }
    }
}

void writeTrackChunk(const Project& project, int trackIndex, TagRecordWriter& out) {
    const Track& track = project.track(trackIndex);
    out.write16(0x0000, static_cast<std::uint16_t>(trackIndex));
    out.writeString(0x0012, track.name.view());
    out.write16(0x0020, track.port.load());
    out.write16(0x0030, track.channel.load());
    out.write16(0x0040, widened(track.bankMsb.load()));
    out.write16(0x0090, widened(track.bankLsb.load()));
    out.write16(0x0050, widened(track.program.load()));
    out.write16(0x0060, widened(track.shift.load()));
    out.write16(0x0070, track.mute.load());
    out.write16(0x0080, track.automationLane);
    for (const Sequence* s = track.sequences; s != nullptr; s = s->next) {
        out.write32(0x1001, static_cast<std::uint32_t>(s->start));
        out.write32(0x1011, static_cast<std::uint32_t>(s->end));
        out.write16(0x1030, widened(s->transpose.load()));
        out.write16(0x1040, s->marked);
        if (s->isAlias()) {
            out.write32(0x1061, s->original->fileIdentity);
            continue;
        }
        out.writeString(0x1022, s->name.view());
        out.write32(0x1071, s->fileIdentity);
        out.write16(0x1050, widened(s->aliasCount));
        const std::size_t mark = out.beginBytes(0x1083);
        ChunkBuffer& bytes = out.buffer();
        // Each entry goes in whole: a recovery copy of a large song is taken
        // on the application thread, where every nanosecond an event costs
        // counts a million times.
        for (EventWalker walk(s->events); !walk.done(); walk.advance()) {
            const Event& event = walk.event();
            const auto position = static_cast<std::uint32_t>(event.position);
            const std::uint8_t entry[8] = {static_cast<std::uint8_t>(position >> 24),
                                           static_cast<std::uint8_t>(position >> 16),
                                           static_cast<std::uint8_t>(position >> 8),
                                           static_cast<std::uint8_t>(position),
                                           event.status,
                                           event.data1,
                                           event.data2,
                                           0};
            bytes.putBytes(entry);
        }
        out.endBytes(mark);
    }
}

}  // namespace trelvo
