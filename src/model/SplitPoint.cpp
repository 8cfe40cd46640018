/*
 * Finds the notes still sounding at a split position and cuts them there. One walk from the start
 * of the sequence up to the split records the open note of each key. With none open the events
 * stay untouched; otherwise the mode decides between inserting a note-off and note-on pair and
 * pulling later note-offs forward.
 */
#include <array>
#include <cstdint>

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/EventOrder.h"
#include "model/SequenceSplitting.h"
#include "model/Song.h"

namespace trelvo {

namespace {

struct OpenNote {
    bool open = false;
    std::uint8_t velocity = 0;
    std::uint8_t channel = 0;
};

}  // namespace

SplitMode checkSplitPoint(Song& project, Sequence& sequence, Tick position, SplitMode mode) {
    // Relative to the sequence like the event positions: 1024 in a sequence starting at 512 gives
    // 512.
    const std::int64_t split = static_cast<std::int64_t>(position) - sequence.start;
    std::array<OpenNote, 128> notes{};
    bool anyOpen = false;

    EventWalker walk(sequence.events);
    for (; !walk.done() && walk.event().position < split; walk.advance()) {
        const Event& event = walk.event();
        OpenNote& note = notes[event.data1 & 0x7F];
        if (event.isNoteOn()) {
            note = {true, event.data2, event.channel()};
        } else if (event.isNoteOff()) {
            note.open = false;
        }
    }
    for (const OpenNote& note : notes)
        anyOpen = anyOpen || note.open;
    if (!anyOpen) return mode;

    if (mode == SplitMode::Ask) {
        const int answer = project.requester().askQuestion(catalogText(73), catalogText(74));
        mode = answer == 1 ? SplitMode::Split : SplitMode::Shorten;
    }

    const Tick r = static_cast<Tick>(split);
    const bool fixedChannel =
        sequence.track >= 0 && project.track(sequence.track).hasFixedChannel();
    if (mode == SplitMode::Split) {
        for (std::size_t key = 0; key < notes.size(); ++key) {
            const OpenNote& note = notes[key];
            if (!note.open) continue;
            // With a fixed channel insertEvent ORs it in; otherwise the new
            // events take the note's own channel, so the note-off really ends
            // the note it splits.
            const std::uint8_t channel = fixedChannel ? 0 : note.channel;
            const auto data1 = static_cast<std::uint8_t>(key);
            // With r = 512 the first part ends at 511 and the second starts at 512 with the old
            // velocity.
            insertEvent(project, sequence, r - 1, static_cast<std::uint8_t>(0x80 | channel), data1,
                        0, 0);
            insertEvent(project, sequence, r, static_cast<std::uint8_t>(0x90 | channel), data1,
                        note.velocity, 0);
        }
    } else {
        // The walker still stands at the first event at or after the split. Clearing open moves
        // just the first note-off of each key; later ones keep their positions.
        for (; !walk.done(); walk.advance()) {
            Event& event = walk.event();
            OpenNote& note = notes[event.data1 & 0x7F];
            if (event.isNoteOff() && note.open) {
                event.position = r - 1;
                note.open = false;
            }
        }
        // The moved note-offs now lie earlier than events they still follow in the list.
        sortEvents(sequence);
    }
    if (sequence.track >= 0) project.row(sequence.track).requestRedraw(RedrawRequest::Content);
    return mode;
}

}  // namespace trelvo
