#include "model/Song.h"

#include "catalog/Catalog.h"
#include "model/EventList.h"
#include "model/Tracks.h"

namespace trelvo {

namespace {

// Shows nothing and answers every question with its first button.
class SilentRequester final : public Requester {
public:
    void showMessage(std::string_view) override {}
    int askQuestion(std::string_view, std::string_view buttons) override {
        return answerForButton(1, buttonCount(buttons));
    }
};

// None holds state, so sharing them between songs shares nothing.
SilentRequester silentRequester;
SilentObserver silentObserver;
NoMidiOutput noMidiOutput;

// Releases a chain of sequences linked through next. Every original frees its
// own events, aliases never do, so the order doesn't matter and no alias
// count needs to be kept right on the way out.
void releaseChain(Sequence* sequence) {
    while (sequence != nullptr) {
        Sequence* next = sequence->next;
        if (!sequence->isAlias()) freeEventList(sequence->events);
        delete sequence;
        sequence = next;
    }
}

}  // namespace

Song::Song() : Song(silentRequester, silentObserver, noMidiOutput) {}

Song::Song(Requester& requester, ModelObserver& observer)
    : Song(requester, observer, noMidiOutput) {}

Song::Song(Requester& requester, ModelObserver& observer, MidiOutput& midiOutput)
    : requester_(&requester), observer_(&observer), midiOutput_(&midiOutput) {
    resetAllTracks(*this);
}

Song::~Song() {
    for (int i = 0; i < kMaxTracks; ++i) {
        releaseChain(track(i).sequences);
        if (Sequence* pending = row(i).pendingSequence) {
            pending->next = nullptr;
            releaseChain(pending);
        }
    }
    releaseChain(clipboard.head);
}

}  // namespace trelvo
