#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "editing/EditorCommands.h"
#include "editing/EditorSession.h"
#include "editing/EventListEdit.h"
#include "midi/PlayerFixture.h"
#include "model/EventListAppender.h"
#include "model/EventListExchange.h"
#include "model/EventOrder.h"

namespace trelvo {
namespace {

using test::Bytes;
using test::Message;
using test::noteOff;
using test::noteOn;

// Four notes on track 0; track 1, on port 1, plays an alias of them, so
// both follow the same new list.
class EditedListPlaybackTest : public test::PlayerFixture {
protected:
    EditedListPlaybackTest() {
        project.trackCount = 2;
        project.track(1).port = 1;
        project.track(1).channel = 0;
        sequence = test::addSequence(project, 0, 0, 4096,
                                     {noteOn(0, 60), noteOff(128, 60), noteOn(256, 62),
                                      noteOff(384, 62), noteOn(512, 64), noteOff(640, 64),
                                      noteOn(768, 65), noteOff(896, 65)});
        test::addAlias(project, 1, *sequence, 0);
    }

    // What an edit on the application thread does: a new list in place of
    // the old, which waits for the player.
    void putEvents(std::initializer_list<Event> events) {
        EventBlock* list = allocEventBlock();
        ASSERT_NE(list, nullptr);
        EventListAppender appender(project, list);
        for (const Event& event : events)
            ASSERT_TRUE(appender.append(event));
        releaseEventList(project, putEventList(project, *sequence, list));
    }

    // Starts at tick 0 and remembers when: the fake clock only goes on.
    void start() {
        started = clock.now();
        begin();
    }
    ClockTime at(Tick tick) const { return started + tick * test::kTickAt120; }

    std::vector<Message> notesSince(std::size_t from, int port = 0) const {
        const std::vector<Message> all = notes(port);
        return {all.begin() + static_cast<std::ptrdiff_t>(from), all.end()};
    }

    Sequence* sequence = nullptr;
    ClockTime started{};
};

Message on(int key, ClockTime due) {
    return {Bytes{0x90, static_cast<std::uint8_t>(key), 100}, due};
}
Message off(int key, ClockTime due) {
    return {Bytes{0x80, static_cast<std::uint8_t>(key), 0}, due};
}

// At tick 300 the note on key 62 sounds; the edit comes then.
TEST_F(EditedListPlaybackTest, GoesOnAfterWhatWasSentAndEndsTheNotesAnEditLeftSounding) {
    struct Case {
        std::string name;
        std::vector<Event> events;
        // Due at the first pass after the edit when the time is none.
        std::vector<std::pair<bool, std::pair<int, Tick>>> expected;  // note-on?, key, tick
    };
    const Tick kAtEdit = -1;
    const std::vector<Event> unchanged = {noteOn(0, 60),    noteOff(128, 60), noteOn(256, 62),
                                          noteOff(384, 62), noteOn(512, 64),  noteOff(640, 64),
                                          noteOn(768, 65),  noteOff(896, 65)};
    const std::vector<Case> cases = {
        {"a copy",
         unchanged,
         {{false, {62, 384}}, {true, {64, 512}}, {false, {64, 640}}, {true, {65, 768}},
          {false, {65, 896}}}},
        {"a note inserted ahead, between due events",
         {noteOn(0, 60), noteOff(128, 60), noteOn(256, 62), noteOff(384, 62), noteOn(400, 70),
          noteOff(450, 70), noteOn(512, 64), noteOff(640, 64), noteOn(768, 65), noteOff(896, 65)},
         {{false, {62, 384}},
          {true, {70, 400}},
          {false, {70, 450}},
          {true, {64, 512}},
          {false, {64, 640}},
          {true, {65, 768}},
          {false, {65, 896}}}},
        {"the sounding note deleted",
         {noteOn(0, 60), noteOff(128, 60), noteOn(512, 64), noteOff(640, 64), noteOn(768, 65),
          noteOff(896, 65)},
         {{false, {62, kAtEdit}},
          {true, {64, 512}},
          {false, {64, 640}},
          {true, {65, 768}},
          {false, {65, 896}}}},
        {"the sounding note's end moved before the song position",
         {noteOn(0, 60), noteOff(128, 60), noteOn(256, 62), noteOff(280, 62), noteOn(512, 64),
          noteOff(640, 64), noteOn(768, 65), noteOff(896, 65)},
         {{false, {62, kAtEdit}},
          {true, {64, 512}},
          {false, {64, 640}},
          {true, {65, 768}},
          {false, {65, 896}}}},
        {"the sounding note lengthened",
         {noteOn(0, 60), noteOff(128, 60), noteOn(256, 62), noteOn(512, 64), noteOff(640, 64),
          noteOff(700, 62), noteOn(768, 65), noteOff(896, 65)},
         {{true, {64, 512}},
          {false, {64, 640}},
          {false, {62, 700}},
          {true, {65, 768}},
          {false, {65, 896}}}},
        {"a note ahead moved into the past, one played moved ahead",
         {noteOn(100, 65), noteOff(228, 65), noteOn(256, 62), noteOff(384, 62), noteOn(512, 64),
          noteOff(640, 64), noteOn(700, 60), noteOff(828, 60)},
         {{false, {62, 384}},
          {true, {64, 512}},
          {false, {64, 640}},
          {true, {60, 700}},
          {false, {60, 828}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song.midi.clear();
        putEvents({noteOn(0, 60), noteOff(128, 60), noteOn(256, 62), noteOff(384, 62),
                   noteOn(512, 64), noteOff(640, 64), noteOn(768, 65), noteOff(896, 65)});
        start();
        playUntil(at(300));
        const std::size_t before = notes().size();
        const std::size_t beforeAlias = notes(1).size();
        EventBlock* list = allocEventBlock();
        EventListAppender appender(project, list);
        for (const Event& event : c.events)
            appender.append(event);
        releaseEventList(project, putEventList(project, *sequence, list));
        EXPECT_EQ(project.listRelease.waiting(), 1u);
        const ClockTime editTime = clock.now();
        playUntil(at(1024));

        std::vector<Message> expected;
        for (const auto& [isOn, note] : c.expected) {
            const ClockTime due = note.second == kAtEdit ? editTime : at(note.second);
            expected.push_back(isOn ? on(note.first, due) : off(note.first, due));
        }
        EXPECT_EQ(notesSince(before), expected);
        EXPECT_EQ(notesSince(beforeAlias, 1), expected);
        project.listRelease.collect();
        EXPECT_EQ(project.listRelease.waiting(), 0u);
        session->end(clock.now());
    }
}

// Lists of many blocks, where the cursor's place in the new list lies
// before, at or behind where it lay in the old one.
TEST_F(EditedListPlaybackTest, FindsItsPlaceInALongListThatGrewOrShrank) {
    // 200 notes 16 ticks apart: 400 events in 7 blocks.
    const auto note = [](int i) {
        return std::vector<Event>{noteOn(16 * i, 40 + i % 40), noteOff(16 * i + 8, 40 + i % 40)};
    };
    const auto listOf = [&](auto keep, std::vector<Event> extra = {}) {
        std::vector<Event> events = std::move(extra);
        for (int i = 0; i < 200; ++i)
            if (keep(i))
                for (const Event& e : note(i))
                    events.push_back(e);
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.position < b.position; });
        return events;
    };
    const auto all = [](int) { return true; };
    // What reaches port 0 after the edit at tick 1700, in ticks from the start.
    // The cursor lies in the fourth block then, at slot 20.
    const auto playEdited = [&](const std::vector<Event>& edited) {
        song.midi.clear();
        EventBlock* list = allocEventBlock();
        EventListAppender appender(project, list);
        for (const Event& e : listOf(all))
            appender.append(e);
        releaseEventList(project, putEventList(project, *sequence, list));
        start();
        playUntil(at(1700));
        const std::size_t before = notes().size();
        list = allocEventBlock();
        EventListAppender editedAppender(project, list);
        for (const Event& e : edited)
            editedAppender.append(e);
        releaseEventList(project, putEventList(project, *sequence, list));
        playUntil(at(3400));
        session->end(clock.now());
        std::vector<std::pair<Bytes, std::int64_t>> sent;
        for (const Message& m : notesSince(before))
            sent.emplace_back(m.bytes, (m.due - started) / test::kTickAt120);
        return sent;
    };

    const auto unedited = playEdited(listOf(all));
    ASSERT_FALSE(unedited.empty());
    EXPECT_EQ(unedited.front(), (std::pair<Bytes, std::int64_t>{{0x80, 40 + 106 % 40, 0}, 1704}));
    std::vector<Event> extra;
    for (int i = 0; i < 150; ++i)
        extra.push_back(noteOn(4 + 8 * i, 100));
    EXPECT_EQ(playEdited(listOf([](int i) { return i >= 90; })), unedited) << "shorter";
    EXPECT_EQ(playEdited(listOf(all, extra)), unedited) << "longer before the cursor";
    // The new list ends in the fourth block before slot 20; the sounding
    // note 106 is gone with the others.
    const auto shortened = playEdited(listOf([](int i) { return i <= 100 || i == 190; }));
    ASSERT_EQ(shortened.size(), 3u);
    EXPECT_EQ(shortened[0].first, (Bytes{0x80, 40 + 106 % 40, 0}));
    EXPECT_EQ(shortened[1], (std::pair<Bytes, std::int64_t>{{0x90, 40 + 190 % 40, 100}, 3040}));
    EXPECT_EQ(shortened[2], (std::pair<Bytes, std::int64_t>{{0x80, 40 + 190 % 40, 0}, 3048}));
}

// A track that has sent all its events goes on when an edit gives it more.
TEST_F(EditedListPlaybackTest, ATrackThatRanOutPlaysWhatAnEditAddsAhead) {
    putEvents({noteOn(0, 60), noteOff(100, 60)});
    start();
    EXPECT_TRUE(playUntil(at(300)).back().finished);
    const std::size_t before = notes().size();
    putEvents({noteOn(0, 60), noteOff(100, 60), noteOn(200, 72), noteOn(400, 70), noteOff(450, 70),
               noteOff(600, 72)});
    playUntil(at(700));
    const std::vector<Message> expected{on(70, at(400)), off(70, at(450)), off(72, at(600))};
    EXPECT_EQ(notesSince(before), expected);
    EXPECT_EQ(notesSince(before, 1), expected);
}

// A closed port holds its track's cursor back; an edit then keeps what was
// held back for when the port opens.
TEST_F(EditedListPlaybackTest, ACursorHeldBackByAClosedPortKeepsItsPlace) {
    song.midi.setLinked(0, false);
    start();
    playUntil(at(300));
    putEvents({noteOn(0, 60), noteOff(128, 60), noteOn(150, 70), noteOff(160, 70), noteOn(256, 62),
               noteOff(384, 62)});
    song.midi.setLinked(0, true);
    pass();
    std::vector<Bytes> sent;
    for (const Message& m : notes())
        sent.push_back(m.bytes);
    EXPECT_EQ(sent, (std::vector<Bytes>{{0x90, 60, 100},
                                        {0x80, 60, 0},
                                        {0x90, 70, 100},
                                        {0x80, 70, 0},
                                        {0x90, 62, 100}}));
}

TEST_F(EditedListPlaybackTest, TheLoopStartsWithTheEditedList) {
    project.loop.start = 0;
    project.loop.end = 1024;
    project.loop.enabled = 1;
    start();
    playUntil(at(900));
    putEvents({noteOn(32, 72), noteOff(64, 72)});
    const std::size_t before = notes().size();
    playUntil(at(1024 + 100));
    EXPECT_EQ(notesSince(before),
              (std::vector<Message>{on(72, at(1024 + 32)), off(72, at(1024 + 64))}));
}

// The editor's undo while the song plays: the list it replaces stays until
// the player's next pass, which plays the restored events.
TEST_F(EditedListPlaybackTest, UndoAndEditorCommandsReplaceTheListThePlayerReads) {
    EditorSession editor;
    editor.open(project, *sequence);
    start();
    playUntil(at(300));
    // Delete the note on key 64 ahead, then undo that.
    for (EventWalker walk(sequence->events); !walk.done(); walk.advance())
        walk.event().marked = walk.event().data1 == 64 ? 1 : 0;
    EventBlock* playing = sequence->events;
    deleteCommand(project, editor, DeleteTrigger::Key);
    EXPECT_NE(sequence->events, playing);
    EXPECT_EQ(project.listRelease.waiting(), 1u);
    EXPECT_EQ(playing->slots[4].data1, 64);  // still readable
    pass();
    project.listRelease.collect();
    EXPECT_EQ(project.listRelease.waiting(), 0u);
    undoCommand(project, editor);
    EXPECT_EQ(project.listRelease.waiting(), 1u);
    const std::size_t before = notes().size();
    playUntil(at(700));
    EXPECT_EQ(notesSince(before), (std::vector<Message>{off(62, at(384)), on(64, at(512)),
                                                        off(64, at(640))}));
    session->end(clock.now());
    editor.close();
}

}  // namespace
}  // namespace trelvo
