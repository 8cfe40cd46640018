#include "gui/editor/NoteSpans.h"

#include <array>

#include "model/EventList.h"
#include "model/Sequence.h"

namespace trelvo::gui {

std::vector<NoteSpan> noteSpans(const Sequence& sequence) {
    std::vector<NoteSpan> notes;
    const Sequence& source = sequence.source();
    // The note-ons of each key still waiting for their note-off.
    std::array<std::vector<std::size_t>, 128> open;
    for (EventWalker walk(source.events); !walk.done(); walk.advance()) {
        const Event& e = walk.event();
        const Tick at = sequence.start + e.position;
        const std::size_t key = e.data1 & 0x7F;
        if (e.isNoteOn()) {
            open[key].push_back(notes.size());
            notes.push_back({at, at, false, static_cast<std::uint8_t>(key), e.data2, e.marked != 0});
        } else if (e.isNoteOff()) {
            for (const std::size_t index : open[key]) {
                notes[index].off = at;
                notes[index].hasOff = true;
            }
            open[key].clear();
        }
    }
    return notes;
}

}  // namespace trelvo::gui
