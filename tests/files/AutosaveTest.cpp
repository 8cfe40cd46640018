#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "files/AutosaveSession.h"
#include "files/ChunkBuffer.h"
#include "files/ProjectCommands.h"
#include "files/ProjectFile.h"
#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/Markers.h"
#include "platform/clock/FakeClock.h"
#include "platform/files/ProgramPaths.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "settings/EnvironmentSettings.h"
#include "support/SongBuilder.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using namespace std::chrono_literals;

TEST(RecoveryFolderTest, LiesInTheStateFolderElseUnderHome) {
    struct Case {
        std::map<std::string, std::string, std::less<>> variables;
        std::optional<std::filesystem::path> folder;
    };
    const Case cases[] = {
        {{{"XDG_STATE_HOME", "/st"}, {"HOME", "/h"}}, "/st/trelvo"},
        {{{"HOME", "/h"}}, "/h/.local/state/trelvo"},
        // Empty or relative is no state folder at all.
        {{{"XDG_STATE_HOME", ""}, {"HOME", "/h"}}, "/h/.local/state/trelvo"},
        {{{"XDG_STATE_HOME", "st"}, {"HOME", "/h"}}, "/h/.local/state/trelvo"},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const EnvironmentLookup lookup = [&c](std::string_view name) -> std::optional<std::string> {
            const auto found = c.variables.find(name);
            if (found == c.variables.end()) return std::nullopt;
            return found->second;
        };
        EXPECT_EQ(recoveryFolderFor(lookup), c.folder);
    }
}

// Two programs at once keep a copy each; a program that ended without
// removing its copy (killed: its lock went with it) left it for the next.
TEST(RecoveryFolderTest, ProgramsKeepSeparateCopiesAndSeeOnlyThoseOfEndedOnes) {
    test::TemporaryFolder state;
    const std::filesystem::path folder = state / "trelvo";
    const std::uint8_t image[] = {'T', 'R', 'L', 'V'};
    RecoveryFolder running(folder);
    ASSERT_TRUE(running.write(image, {"/songs/a.trelvo", ""}).ok());
    std::string endedOwner;
    {
        RecoveryFolder ended(folder);
        ASSERT_TRUE(ended.write(image, {"", "/songs/b.mid"}).ok());
        endedOwner = ended.owner();
        EXPECT_NE(endedOwner, running.owner());
        // Still running: its copy is its own.
        EXPECT_TRUE(running.leftCopies().empty());
    }
    const std::vector<LeftCopy> left = running.leftCopies();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].owner, endedOwner);
    EXPECT_EQ(left[0].paths.projectPath, "");
    EXPECT_EQ(left[0].paths.midiFilePath, "/songs/b.mid");
    EXPECT_EQ(state.read("trelvo/" + endedOwner + ".trelvo"), "TRLV");

    RecoveryFolder later(folder);
    EXPECT_EQ(later.leftCopies().size(), 1u);
    running.remove();
    EXPECT_FALSE(running.hasCopy());
    RecoveryFolder::discard(left[0]);
    EXPECT_TRUE(later.leftCopies().empty());
}

class AutosaveSessionTest : public ::testing::Test {
protected:
    AutosaveSessionTest() { environment.path_project = (folder / "Projects").string(); }

    std::filesystem::path stateFolder() const { return folder / "state/trelvo"; }
    // The song as a user has it: a sequence of notes on track 0.
    void change(Project& project, int key) {
        test::addSequence(project, 0, 0, 1024, {test::noteOn(0, key), test::noteOff(100, key)});
    }
    static std::string bytesOf(Project& project) {
        ChunkBuffer image(1024);
        EXPECT_TRUE(assembleProjectFile(project, image));
        return {reinterpret_cast<const char*>(image.bytes().data()), image.size()};
    }

    test::TemporaryFolder folder;
    test::TestProject song;
    ScriptedFileRequester files;
    EnvironmentSettings environment;
    ProgramPaths paths{folder / "prog", folder / "user",
                       [](const std::filesystem::path&) { return true; }};
    FileCommandContext context{song.project, files, environment, paths};
};

// The program's observer passes the news that the song matches its file on
// to its autosave session.
class ForwardingObserver final : public ModelObserver {
public:
    AutosaveSession* session = nullptr;
    Project* project = nullptr;
    void songMatchesItsFile() override {
        if (session != nullptr) session->songMatchesItsFile(*project);
    }
};

TEST_F(AutosaveSessionTest, CopiesOnlyUnsavedChangesAndASaveRemovesTheCopy) {
    ForwardingObserver observer;
    Project project(song.requester, observer);
    FileCommandContext commands{project, files, environment, paths};
    AutosaveSession session(stateFolder());
    observer.session = &session;
    observer.project = &project;
    session.songMatchesItsFile(project);
    EXPECT_FALSE(session.hasUnsavedChanges(project));
    EXPECT_FALSE(session.takeCopy(project));  // nothing to keep

    // Changed, copied, and changed back to what was saved: no copy is left.
    const std::string name(project.name.view());
    project.name.assign("Changed");
    ASSERT_TRUE(session.takeCopy(project));
    session.writer().drain();
    ASSERT_TRUE(session.folder().hasCopy());
    project.name.assign(name);
    EXPECT_FALSE(session.takeCopy(project));
    session.writer().drain();
    EXPECT_FALSE(session.folder().hasCopy());

    change(project, 60);
    EXPECT_TRUE(session.hasUnsavedChanges(project));
    ASSERT_TRUE(session.takeCopy(project));
    EXPECT_FALSE(session.takeCopy(project));  // copied already
    session.writer().drain();
    EXPECT_EQ(session.writer().written(), 2u);
    EXPECT_TRUE(session.folder().hasCopy());
    // The copy is the song's project file.
    const std::filesystem::path copy = stateFolder() / (session.folder().owner() + ".trelvo");
    EXPECT_EQ(folder.read(copy.lexically_relative(folder.path())), bytesOf(project));

    files.queueAnswer((folder / "song").string());
    saveProjectAsCommand(commands);
    session.writer().drain();
    EXPECT_FALSE(session.folder().hasCopy());
    EXPECT_FALSE(session.hasUnsavedChanges(project));

    // New and Load remove it too; a clean quit as well.
    for (auto command : {+[](FileCommandContext& c) { newProjectCommand(c); },
                         +[](FileCommandContext& c) { loadProjectFromPath(c); }}) {
        change(project, 62);
        ASSERT_TRUE(session.takeCopy(project));
        session.writer().drain();
        ASSERT_TRUE(session.folder().hasCopy());
        project.projectPath.assign((folder / "song.trelvo").string());
        song.requester.queueAnswer(1);
        command(commands);
        session.writer().drain();
        EXPECT_FALSE(session.folder().hasCopy());
    }
    change(project, 64);
    ASSERT_TRUE(session.takeCopy(project));
    session.endCleanly();
    EXPECT_FALSE(session.folder().hasCopy());
    EXPECT_TRUE(song.requester.messages().empty());
    observer.session = nullptr;
}

// What the next start finds after a program ended without a clean quit.
TEST_F(AutosaveSessionTest, DiscardDeletesWhatWasLeft) {
    {
        test::TestProject crashed;
        crashed.project.projectPath.assign("/songs/mine.trelvo");
        change(crashed.project, 67);
        AutosaveSession session(stateFolder());
        ASSERT_TRUE(session.takeCopy(crashed.project));
        session.writer().drain();
    }  // no endCleanly: the copy stays

    {
        // Discard deletes it: the start after that asks nothing.
        song.requester.queueAnswer(0);
        AutosaveSession discarding(stateFolder());
        const std::filesystem::path left = discarding.folder().leftCopies().at(0).project;
        EXPECT_FALSE(discarding.offerLeftCopies(context));
        EXPECT_FALSE(std::filesystem::exists(left));
    }
    ASSERT_EQ(song.requester.calls().size(), 1u);
    EXPECT_EQ(song.requester.calls()[0].text,
              formatMessage(catalogText(303), {"/songs/mine.trelvo"}));
    EXPECT_EQ(song.requester.calls()[0].buttons, "Restore|Discard");
}

TEST_F(AutosaveSessionTest, RestoreLoadsTheCopyAsAnUnsavedSongWithItsPathAndTitle) {
    {
        test::TestProject crashed;
        crashed.project.projectPath.assign("/songs/mine.trelvo");
        crashed.project.midiFilePath.assign("/songs/mine.mid");
        change(crashed.project, 67);
        AutosaveSession session(stateFolder());
        ASSERT_TRUE(session.takeCopy(crashed.project));
        session.writer().drain();
    }
    AutosaveSession session(stateFolder());
    song.requester.queueAnswer(1);  // Restore
    ASSERT_TRUE(session.offerLeftCopies(context));
    EXPECT_EQ(song.project.projectPath, "/songs/mine.trelvo");
    EXPECT_EQ(song.project.midiFilePath, "/songs/mine.mid");
    EXPECT_EQ(titleFile(song.project), "/songs/mine.trelvo");
    EXPECT_TRUE(song.observer.called("updateTitle"));
    ASSERT_EQ(test::sequencesOf(song.project, 0).size(), 1u);
    EXPECT_EQ(test::eventsOf(*test::sequencesOf(song.project, 0)[0]).front().data1, 67);
    EXPECT_TRUE(session.hasUnsavedChanges(song.project));
    // The copy is this program's now and lasts until the song is saved.
    EXPECT_TRUE(session.folder().hasCopy());
    EXPECT_TRUE(session.folder().leftCopies().empty());
    EXPECT_EQ(song.requester.messages(), std::vector<std::string>{});
}

// A state folder that can't be made or written: one message, and the
// program goes on (here: a file stands where the folder should).
TEST_F(AutosaveSessionTest, AFolderThatCannotBeWrittenIsReportedOnce) {
    const std::filesystem::path blocked = folder.write("state", "not a folder") / "trelvo";
    AutosaveSession session(blocked);
    for (int key : {60, 61, 62}) {
        change(song.project, key);
        session.takeCopy(song.project);
        session.writer().drain();
    }
    ASSERT_EQ(song.requester.messages().size(), 1u);
    EXPECT_EQ(song.requester.messages()[0],
              formatMessage(catalogText(305), {blocked.string(), "Not a directory"}));
    EXPECT_EQ(session.writer().written(), 0u);
}

// The copy is taken on the application thread while the player reads the
// same song (ThreadSanitizer watches this one).
TEST_F(AutosaveSessionTest, ACopyIsTakenWhileThePlayerRuns) {
    addDefaultMarkers(song.project);
    setPositionMarkers(song.project);
    test::addSequence(
        song.project, 0, 0, 1 << 20,
        {test::noteOn(0, 60), test::controller(10, 7, 90), test::noteOff(1 << 19, 60)});
    FakeClock clock;
    PlayerThread player(song.project, clock, 0);
    NoSync sync;
    TransportLinks links{player, sync};
    AutosaveSession session(stateFolder());
    startPlayback(song.project, links, false);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (song.project.songPosition.load() < 512 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(session.takeCopy(song.project));
    session.writer().drain();
    EXPECT_TRUE(session.folder().hasCopy());
    stopPlayback(song.project, links);
    player.quit();
}

}  // namespace
}  // namespace trelvo
