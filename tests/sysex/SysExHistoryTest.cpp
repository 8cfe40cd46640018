#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "cli/ProjectJson.h"
#include "files/SysExFileCommands.h"
#include "midi/SysExSending.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "project/SysExCommands.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::asText;

const std::uint8_t kReceived[] = {0xF0, 0x7E, 0xF7};

// Two groups: "Synth" (current, port 2) with three messages and "Drums",
// locked and empty.
struct SysExSong {
    SysExSong() {
        SysExGroup* synth = library().addSysExGroup("Synth");
        synth->outputPort = 2;
        test::addMessage(library(), *synth, "a", {0xF0, 0x01, 0xF7});
        test::addMessage(library(), *synth, "b", {0xF0, 0x02, 0x03, 0xF7});
        test::addMessage(library(), *synth, "c", {0xF0, 0xF7});
        library().addSysExGroup("Drums")->locked = 1;
        library().setCurrentGroup(synth);
    }
    SysExLibrary& library() { return song.project.sysex; }
    SysExGroup& synth() { return *library().firstGroup(); }
    SysExGroup& drums() { return *library().lastGroup(); }
    std::vector<SysExMessage*> firstTwo() { return {synth().firstMessage, synth().firstMessage->next}; }
    std::string dump() const { return cli::projectJson(song.project).dump(); }
    std::string sysexDump() const { return cli::projectJson(song.project)["sysex"].dump(); }
    void record() { library().setRecordSysEx(true, song.requester); }

    test::TestProject song;
    Project& project = song.project;
    ProjectHistory& history = project.history;
    ScriptedFileRequester files;
};

TEST(SysExHistory, EveryEditIsUndoneAndRedoneExactly) {
    test::TemporaryFolder folder;
    const std::string syx = folder.write("bank.syx", asText({0xF0, 0x41, 0xF7, 0xF0, 0x42, 0xF7})).string();
    const struct Case {
        const char* label;
        std::function<void(SysExSong&)> setup;  // not a step
        std::function<void(SysExSong&)> command;
    } cases[] = {
        {"Add SysEx Group", {}, [](auto& s) { newSysExGroup(s.project, "New"); }},
        {"Delete SysEx Group", {}, [](auto& s) { deleteSysExGroup(s.project, s.synth()); }},
        // The only group: "Standard" takes its place.
        {"Delete SysEx Group", [](auto& s) { s.library().removeSysExGroup(&s.drums()); },
         [](auto& s) { deleteSysExGroup(s.project, s.synth()); }},
        {"Rename SysEx Group", {}, [](auto& s) { renameSysExGroup(s.project, s.drums(), "Kit"); }},
        {"Change SysEx Port", {}, [](auto& s) { setSysExGroupPort(s.project, s.synth(), 5); }},
        {"Lock SysEx Group", {}, [](auto& s) { setSysExGroupLocked(s.project, s.synth(), true); }},
        {"Unlock SysEx Group", {}, [](auto& s) { setSysExGroupLocked(s.project, s.drums(), false); }},
        {"Rename SysEx Messages", {},
         [](auto& s) { renameSysExMessages(s.project, s.firstTwo(), "Patch"); }},
        {"Delete SysEx Messages", {},
         [](auto& s) { deleteSysExMessages(s.project, s.synth(), s.firstTwo()); }},
        {"Load SysEx File", [&syx](auto& s) { s.files.queueAnswer(syx); },
         [](auto& s) { loadSyxFile(s.project, s.files, ""); }},
        {"Receive SysEx",
         [](auto& s) {
             s.record();
             s.library().receiveSysEx(kReceived);
             s.library().receiveSysEx(kReceived);
         },
         [](auto& s) { EXPECT_EQ(takeReceivedSysEx(s.project), 2u); }},
        // What still waits when recording stops.
        {"Receive SysEx",
         [](auto& s) {
             s.record();
             s.library().receiveSysEx(kReceived);
         },
         [](auto& s) { switchSysExRecording(s.project, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SysExSong s;
        if (c.setup) c.setup(s);
        const std::string before = s.dump();
        c.command(s);
        const std::string after = s.dump();
        ASSERT_NE(before, after);
        ASSERT_EQ(s.history.stepCount(), 1u);
        EXPECT_EQ(catalogText(s.history.undoLabel()), c.label);

        ASSERT_TRUE(s.history.undo(s.project));
        EXPECT_EQ(s.dump(), before);
        EXPECT_TRUE(s.song.observer.called("refreshSysEx"));
        EXPECT_NE(s.library().currentGroup(), nullptr);
        ASSERT_TRUE(s.history.redo(s.project));
        EXPECT_EQ(s.dump(), after);
        ASSERT_TRUE(s.history.undo(s.project));
        EXPECT_EQ(s.dump(), before);
    }
}

TEST(SysExHistory, ChoosingRecordingAndSendingAreNoSteps) {
    SysExSong s;
    s.library().setCurrentGroup(&s.drums());
    switchSysExRecording(s.project, true);
    EXPECT_EQ(takeReceivedSysEx(s.project), 0u);
    switchSysExRecording(s.project, false);
    sendAllSysEx(s.project);
    renameSysExGroup(s.project, s.synth(), "Synth");
    deleteSysExMessages(s.project, s.synth(), {});
    EXPECT_EQ(s.history.stepCount(), 0u);
    EXPECT_FALSE(s.history.hasUnsavedChanges());
}

TEST(SysExHistory, UndoPutsBackTheCurrentGroupAndTheMessageCounter) {
    SysExSong s;
    s.record();
    s.library().receiveSysEx(kReceived);
    takeReceivedSysEx(s.project);
    EXPECT_EQ(s.library().messageCounter(), 2);
    s.history.undo(s.project);
    EXPECT_EQ(s.library().messageCounter(), 1);
    // Received again, the message gets the number it had.
    s.library().receiveSysEx(kReceived);
    takeReceivedSysEx(s.project);
    EXPECT_EQ(test::namesOf(s.synth()).back(), "Synth 1");

    // The group current before a deletion is current again after its undo.
    s.library().setCurrentGroup(&s.drums());
    deleteSysExGroup(s.project, s.drums());
    EXPECT_EQ(s.library().currentGroup(), &s.synth());
    s.history.undo(s.project);
    EXPECT_EQ(s.library().currentGroup(), &s.drums());
}

// Undo builds the library anew; short of memory it says so and leaves the
// library as it was, whichever record could not be had.
TEST(SysExHistory, UndoShortOfMemoryLeavesTheLibraryWhole) {
    for (std::uint64_t granted = 0; granted <= 5; ++granted) {
        SCOPED_TRACE(granted);
        SysExSong s;
        const std::string before = s.sysexDump();
        deleteSysExGroup(s.project, s.drums());
        const std::string after = s.sysexDump();
        {
            // The groups and messages to build: Synth, its three messages, Drums.
            const auto scope = AllocationFailureScope::failAfter(granted);
            s.history.undo(s.project);
        }
        const bool built = granted == 5;
        EXPECT_EQ(s.sysexDump(), built ? before : after);
        EXPECT_EQ(s.song.requester.messages().size(), built ? 0u : 1u);
        EXPECT_EQ(s.library().currentGroup(), &s.synth());
    }
}

// One recording session is one step, however many takes it needs: a dump
// arriving in pieces is undone as a whole.
TEST(SysExHistory, WhatOneRecordingSessionTakesInIsOneStep) {
    SysExSong s;
    const auto take = [&s](int messages) {
        for (int i = 0; i < messages; ++i)
            s.library().receiveSysEx(kReceived);
        takeReceivedSysEx(s.project);
    };
    const auto names = [&s] { return test::namesOf(s.synth()); };
    const std::vector<std::string> before = names();
    switchSysExRecording(s.project, true);
    take(2);
    take(1);
    s.library().receiveSysEx(kReceived);
    switchSysExRecording(s.project, false);  // takes the last one in
    EXPECT_EQ(s.synth().messageCount, 7u);
    ASSERT_EQ(s.history.stepCount(), 1u);
    const std::size_t oneStep = s.history.bytes();
    s.history.undo(s.project);
    EXPECT_EQ(names(), before);
    s.history.redo(s.project);
    EXPECT_EQ(s.synth().messageCount, 7u);

    // A new session, another step between, and the saved state: each begins
    // a step of its own.
    switchSysExRecording(s.project, true);
    take(1);
    EXPECT_EQ(s.history.stepCount(), 2u);
    EXPECT_LT(s.history.bytes(), 3 * oneStep) << "joined takes keep one before and one after";
    renameSysExGroup(s.project, s.drums(), "Kit");
    take(1);
    s.history.markSaved();
    take(1);
    EXPECT_EQ(s.history.stepCount(), 5u);
    switchSysExRecording(s.project, false);
    EXPECT_EQ(s.history.stepCount(), 5u);
    EXPECT_EQ(s.synth().messageCount, 10u);
    for (const std::size_t count : {9u, 8u, 8u, 7u, 3u}) {
        ASSERT_TRUE(s.history.undo(s.project));
        EXPECT_EQ(s.synth().messageCount, count);
    }
}

// A step shares the bytes of the messages with the library: a 1 MB dump is
// not copied by steps that leave it alone, nor by the one that deletes it.
TEST(SysExHistory, StepsShareTheDumpsInsteadOfCopyingThem) {
    SysExSong s;
    test::Bytes big(std::size_t{1} << 20, 0x10);
    big.front() = 0xF0;
    big.back() = 0xF7;
    SysExMessage* dump = test::addMessage(s.library(), s.drums(), "bank", big);
    const std::byte* bytes = dump->data.get();

    renameSysExMessages(s.project, std::vector<SysExMessage*>{dump}, "Bank A");
    setSysExGroupPort(s.project, s.synth(), 4);
    EXPECT_LT(s.history.bytes(), std::size_t{64} << 10) << "the dump is not counted, let alone copied";
    // The library and both sides of each step: one block.
    EXPECT_EQ(s.drums().firstMessage->data.owners(), 5u);

    deleteSysExMessages(s.project, s.drums(), std::vector<SysExMessage*>{s.drums().firstMessage});
    EXPECT_GT(s.history.bytes(), big.size()) << "the step alone keeps the deleted dump";
    while (s.history.undo(s.project)) {
    }
    ASSERT_NE(s.drums().firstMessage, nullptr);
    EXPECT_EQ(s.drums().firstMessage->data.get(), bytes);
    EXPECT_EQ(test::namesOf(s.drums()), std::vector<std::string>{"bank"});

    // Freed with the last owner.
    s.history.clear();
    EXPECT_EQ(s.drums().firstMessage->data.owners(), 1u);
}

}  // namespace
}  // namespace trelvo
