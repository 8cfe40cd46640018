#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "editing/EditorCommands.h"
#include "editing/EditorSession.h"
#include "editing/EventListEdit.h"
#include "editing/NoteEditing.h"
#include "midi/MidiNode.h"
#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/EventOrder.h"
#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/virtual/InProcessRouter.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

// A clock in a hurry: a sleep moves the time to its target at once and only
// gives up the processor for a moment, so the song loops many times a second
// while the test edits it, without keeping a core busy.
class HurriedClock final : public Clock {
public:
    ClockTime now() const override { return ClockTime(now_.load()); }
    void sleepUntil(ClockTime time) override {
        ClockTime::rep seen = now_.load();
        while (seen < time.count() && !now_.compare_exchange_weak(seen, time.count())) {
        }
        std::this_thread::sleep_for(20us);
    }

private:
    std::atomic<ClockTime::rep> now_{std::chrono::nanoseconds(1s).count()};
};

constexpr Tick kLoopEnd = 4096;
constexpr int kAnchors = 8;
constexpr int kFirstAnchorKey = 100;
constexpr int kFirstEditedKey = 40;
constexpr int kEditedNotes = 32;

// What reached the synth, in order; filled on the player's thread.
struct Capture {
    std::vector<std::array<std::uint8_t, 3>> notes;
    std::atomic<int> loops{0};  // note-ons of the first anchor
};

// The anchors are notes no edit touches: while the others are moved,
// duplicated, quantized, deleted, undone and redone, every pass through the
// loop must still send each anchor's note-on and note-off exactly once, in
// order.
std::vector<Event> loopEvents() {
    std::vector<Event> events;
    for (int i = 0; i < kAnchors; ++i) {
        events.push_back(test::noteOn(i * 512, kFirstAnchorKey + i, 90));
        events.push_back(test::noteOff(i * 512 + 64, kFirstAnchorKey + i));
    }
    for (int i = 0; i < kEditedNotes; ++i) {
        events.push_back(test::noteOn(i * 120, kFirstEditedKey + i, 70));
        events.push_back(test::noteOff(i * 120 + 96, kFirstEditedKey + i));
    }
    return events;
}

void markOneNote(Sequence& sequence, int key) {
    // Marks may change in place: the player never reads them.
    for (EventWalker walk(sequence.events); !walk.done(); walk.advance()) {
        Event& event = walk.event();
        event.marked = event.data1 == key ? 1 : 0;
    }
}

TEST(EditWhilePlaying, EditsUndosAndRedosNeitherRepeatNorSkipNorLeaveNotesHanging) {
    test::TestProject song;
    Project& project = song.project;
    addDefaultMarkers(project);
    computeTempoTimes(project);
    setPositionMarkers(project);

    HurriedClock clock;
    InProcessRouter router(clock);
    MidiNode node(&router, project.songPosition, 4096);
    project.setMidiOutput(node);
    Capture capture;
    capture.notes.reserve(1 << 22);
    router.addReceiver("synth", [&capture](ClockTime, std::span<const std::uint8_t> bytes) {
        if (bytes.size() != 3 || (bytes[0] & 0xE0) != 0x80) return;
        capture.notes.push_back({bytes[0], bytes[1], bytes[2]});
        if (bytes[0] == 0x90 && bytes[1] == kFirstAnchorKey) capture.loops.fetch_add(1);
    });
    ASSERT_TRUE(node.openOutputLink(0, "synth"));

    Sequence* sequence = test::addSequence(project, 0, 0, kLoopEnd);
    {
        const std::vector<Event> events = loopEvents();
        editEventList(project, *sequence, [&](Sequence& s) {
            for (const Event& event : events)
                insertEvent(project, s, event.position, event.status, event.data1, event.data2, 0);
        });
    }
    project.loop.start = 0;
    project.loop.end = kLoopEnd;
    project.loop.enabled = 1;

    EditorSession editor;
    editor.open(project, *sequence);
    PlayerThread player(project, clock, 0);
    ASSERT_TRUE(player.running());
    NoSync sync;
    const TransportLinks links{player, sync};
    startPlayback(project, links, false);

    std::mt19937 random(21);
    std::uniform_int_distribution<int> pick(0, 99);
    std::uniform_int_distribution<int> key(kFirstEditedKey, kFirstEditedKey + kEditedNotes - 1);
    std::uniform_int_distribution<int> shift(-300, 300);
    // Two seconds, longer on a slow machine until enough has happened.
    const auto start = std::chrono::steady_clock::now();
    const auto enough = [&](int edits) {
        const auto now = std::chrono::steady_clock::now();
        if (now > start + 20s) return true;
        return now > start + 2s && edits >= 2000 && capture.loops.load() >= 20;
    };
    int edits = 0;
    while (!enough(edits)) {
        int choice = pick(random);
        // New notes come while few are left; deleting and duplicating stop
        // while few or many are.
        const std::size_t events = countEvents(sequence->events);
        if ((choice >= 50 && choice < 58 && events < 60) ||
            (choice >= 30 && choice < 40 && events > 120))
            choice = 0;
        const int marked = key(random);
        markOneNote(*sequence, marked);
        if (events < 60) {
            const Tick position = shift(random) + 2000;
            editEventList(project, *sequence, [&](Sequence& s) {
                insertEvent(project, s, position, 0x90, static_cast<std::uint8_t>(marked), 70, 0);
                insertEvent(project, s, position + 96, 0x80, static_cast<std::uint8_t>(marked), 0,
                            0);
            });
            recordEditCommand(project, editor, 241, EventChange::Reordered);
        } else if (choice < 30) {
            const Tick delta = shift(random);
            editEventList(project, *sequence, [delta](Sequence& s) {
                moveMarkedNotes(s, delta, 0);
                sortEvents(s);
            });
            recordEditCommand(project, editor, 240, EventChange::Reordered);
        } else if (choice < 40) {
            // The copies go to another key, so that keys stay many.
            const int keyDelta = key(random) - marked;
            editEventList(project, *sequence, [&](Sequence& s) {
                duplicateMarkedEvents(project, s);
                moveMarkedNotes(s, 64, keyDelta);
                sortEvents(s);
            });
            recordEditCommand(project, editor, 240, EventChange::Reordered);
        } else if (choice < 50) {
            quantizeCommand(project, editor, QuantizeMode::Starts, 4);
        } else if (choice < 58) {
            deleteCommand(project, editor, DeleteTrigger::Key);
        } else if (choice < 80) {
            undoCommand(project, editor);
        } else {
            redoCommand(project, editor);
        }
        ++edits;
        // A fresh history now and then keeps its copies few.
        if (edits % 400 == 0) editor.open(project, *sequence);
        std::this_thread::sleep_for(50us);
    }
    stopPlayback(project, links);
    EXPECT_EQ(project.listRelease.waiting(), 0u);
    editor.close();

    // Every pass through the loop played each anchor once, in order; only
    // the last pass may have been cut short by the stop.
    std::vector<std::array<std::uint8_t, 2>> anchors;
    for (const auto& note : capture.notes)
        if (note[1] >= kFirstAnchorKey) anchors.push_back({note[0], note[1]});
    const std::size_t loops = anchors.size() / (2 * kAnchors);
    EXPECT_GE(loops, 19u) << "the song hardly played";
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const auto anchor = static_cast<std::uint8_t>(kFirstAnchorKey + (i / 2) % kAnchors);
        const auto status = static_cast<std::uint8_t>(i % 2 == 0 ? 0x90 : 0x80);
        ASSERT_EQ(anchors[i][0], status) << "message " << i << " of " << anchors.size();
        ASSERT_EQ(anchors[i][1], anchor) << "message " << i << " of " << anchors.size();
    }

    // Whatever the edits did to the other notes, none is left sounding.
    std::array<int, 128> lastKind{};
    std::size_t edited = 0;
    for (const auto& note : capture.notes) {
        lastKind[note[1]] = note[0] & 0xF0;
        if (note[1] < kFirstAnchorKey && (note[0] & 0xF0) == 0x90) ++edited;
    }
    EXPECT_GT(edited, 20u);
    for (int k = 0; k < 128; ++k)
        EXPECT_NE(lastKind[static_cast<std::size_t>(k)], 0x90) << "key " << k << " hangs";
    EXPECT_GE(edits, 2000);
}

}  // namespace
}  // namespace trelvo
