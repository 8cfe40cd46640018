#include "gui/editor/NoteSpans.h"

#include <array>
#include <cstdint>

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo::gui {

void noteSpans(const Sequence& sequence, std::vector<NoteSpan>& notes) {
    notes.clear();
    const Sequence& source = sequence.source();
    // The note-ons of each key still waiting for their note-off, as a chain
    // through `waiting` from the newest: no allocation per key.
    constexpr std::size_t kNone = SIZE_MAX;
    std::array<std::size_t, 128> newest;
    newest.fill(kNone);
    static thread_local std::vector<std::size_t> waiting;
    waiting.clear();
    for (EventWalker walk(source.events); !walk.done(); walk.advance()) {
        const Event& e = walk.event();
        const Tick at = sequence.start + e.position;
        const std::size_t key = e.data1 & 0x7F;
        if (e.isNoteOn()) {
            waiting.push_back(newest[key]);
            newest[key] = notes.size();
            notes.push_back({at, at, false, static_cast<std::uint8_t>(key), e.data2, e.marked != 0});
        } else if (e.isNoteOff()) {
            for (std::size_t i = newest[key]; i != kNone; i = waiting[i]) {
                notes[i].off = at;
                notes[i].hasOff = true;
            }
            newest[key] = kNone;
        }
    }
}

}  // namespace trelvo::gui
