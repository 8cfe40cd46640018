#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "model/EventList.h"
#include "model/EventListExchange.h"
#include "platform/memory/Allocation.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::noteOff;
using test::noteOn;

// ASan tells whether a list was freed too early (a read of the list after
// the release) or never (a leak at the end).
Tick firstPosition(const EventBlock* list) {
    return list->slots[0].position;
}

EventBlock* listWith(Tick position) {
    EventBlock* list = allocEventBlock();
    list->slots[0] = noteOn(position, 60);
    return list;
}

TEST(EventListRelease, WaitsForThePlayersPassesWhileItPlays) {
    Song song;
    EventListRelease& release = song.listRelease;
    EventBlock* early = listWith(1);
    EventBlock* late = listWith(2);

    const std::uint64_t atStart = release.playerStarts();
    release.release(early);
    EXPECT_EQ(release.waiting(), 1u);
    // A pass that looked at the count before the release may still hold it.
    release.passEnds(atStart);
    release.collect();
    ASSERT_EQ(release.waiting(), 1u);
    EXPECT_EQ(firstPosition(early), 1);

    const std::uint64_t next = release.passStarts();
    release.release(late);
    release.passEnds(next);
    release.collect();
    EXPECT_EQ(release.waiting(), 1u);  // `late` came after the pass began
    EXPECT_EQ(firstPosition(late), 2);

    release.playerStops();
    release.collect();
    EXPECT_EQ(release.waiting(), 0u);
}

TEST(EventListRelease, FreesAtOnceWhenNothingPlaysAndWhatWaitsWhenTheSongGoes) {
    {
        Song song;
        song.listRelease.release(listWith(1));
        song.listRelease.release(nullptr);
        EXPECT_EQ(song.listRelease.waiting(), 0u);
        (void)song.listRelease.playerStarts();
        song.listRelease.release(listWith(2));
        EXPECT_EQ(song.listRelease.waiting(), 1u);
    }
    // The song's end freed the waiting list: the leak check would say otherwise.
}

TEST(EventListRelease, WithoutMemoryToWaitInItWaitsForThePlayerItself) {
    Song song;
    EventListRelease& release = song.listRelease;
    (void)release.playerStarts();
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load()) {
            release.passEnds(release.passStarts());
            std::this_thread::yield();
        }
        release.playerStops();
    });
    EventBlock* list = listWith(1);
    {
        const auto refuse = AllocationFailureScope::failAll();
        release.release(list);
    }
    EXPECT_EQ(release.waiting(), 0u);
    stop.store(true);
    player.join();
}

TEST(EventListExchange, PutsTheListIntoTheOriginalAndItsAliasesAndHandsBackTheOldOne) {
    test::TestProject song;
    Project& project = song.project;
    project.trackCount = 2;
    Sequence* original = test::addSequence(project, 0, 0, 1024, {noteOn(0, 60), noteOff(64, 60)});
    Sequence* alias = test::addAlias(project, 1, *original, 2048);
    EventBlock* before = original->events;
    EventBlock* list = listWith(7);

    // Given the alias, the list still goes to the original.
    EventBlock* replaced = putEventList(project, *alias, list);
    EXPECT_EQ(replaced, before);
    EXPECT_EQ(original->events, list);
    EXPECT_EQ(alias->events, list);
    EXPECT_EQ(firstPosition(replaced), 0);
    releaseEventList(project, replaced);
    EXPECT_EQ(project.listRelease.waiting(), 0u);
}

}  // namespace
}  // namespace trelvo
