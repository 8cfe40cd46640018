/*
 * Runs the project and MIDI file commands on a test project and checks the files on disk, the
 * questions asked and the project's two paths. Two scripted requesters stand in for the user:
 * `files` hands back file names, and `song.requester` answers button questions and keeps the
 * messages shown. Answers have to be queued before the command runs, because it asks while it
 * runs. The later tests follow how `projectPath` and `midiFilePath` together decide the title, and
 * how they change on success and on failure.
 */
#include <gtest/gtest.h>

#include "catalog/Catalog.h"
#include "files/ProjectCommands.h"
#include "files/ProjectFile.h"
#include "platform/files/ProgramPaths.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "project/MixerCommands.h"
#include "project/ProjectReset.h"
#include "settings/EnvironmentSettings.h"
#include "support/SongBuilder.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

namespace trelvo {
namespace {

using test::addSequence;
using test::sequencesOf;
using Messages = std::vector<std::string>;

TEST(EnsureExtensionTest, AddsTheExtensionUnlessThePathEndsInItExactly) {
    // The comparison is case-sensitive and looks at the end of the whole path. So "song.TRELVO"
    // gains a second extension, and the dot in "dir.v2" does not count as one.
    struct Case {
        const char* path;
        const char* result;
    };
    const Case cases[] = {
        {"My Song", "My Song.trelvo"},
        {"song.mid.trelvo", "song.mid.trelvo"},
        {"song.TRELVO", "song.TRELVO.trelvo"},
        {"dir.v2/song", "dir.v2/song.trelvo"},
        {"", ".trelvo"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ensureExtension(c.path, ".trelvo"), c.result) << c.path;
    }
    // 1020 characters and the seven of ".trelvo" come to 1027, yet the result is expected to be
    // exactly as long as a PathText can be.
    EXPECT_EQ(ensureExtension(std::string(1020, 'a'), ".trelvo").size(), PathText::kCapacity);
}

// Gives each test a folder of its own, a song and a command context. The context sees later
// changes to `environment`: tests switch the start project on after construction, and the commands
// follow it.
class ProjectCommandsTest : public ::testing::Test {
protected:
    ProjectCommandsTest() {
        environment.path_project = (folder / "Projects").string();
        environment.start_project = "PROGDIR:System/Autoload.trelvo";
    }

    // Members are built in the order they are declared. `paths` and `context` use the ones above
    // them in their initializers, so they must stay last.
    test::TemporaryFolder folder;
    test::TestProject song;
    ScriptedFileRequester files;
    EnvironmentSettings environment;
    // "PROGDIR:" leads to `folder / "prog"`, which is why the tests put the start project in
    // prog/System.
    ProgramPaths paths{folder / "prog", folder / "user",
                       [](const std::filesystem::path&) { return true; }};
    FileCommandContext context{song.project, files, environment, paths};
};

TEST_F(ProjectCommandsTest, SavingAnUnsavedProjectAsksAndCancellingWritesNothing) {
    // No file name is queued, so the requester acts as if the user had cancelled.
    saveProjectCommand(context);
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].title, "Save Trelvo Project");
    EXPECT_EQ(files.requests()[0].initialDrawer, environment.path_project);
    EXPECT_EQ(files.requests()[0].mode, FileRequestMode::Save);
    EXPECT_FALSE(song.observer.called("updateTitle"));
    EXPECT_TRUE(song.project.projectPath.empty());
}

TEST_F(ProjectCommandsTest, SaveAsAddsTheExtensionAndAsksBeforeOverwriting) {
    // The name is queued without its extension; both the written file and `projectPath` must have
    // it.
    const std::string chosen = (folder / "My Song").string();
    files.queueAnswer(chosen);
    saveProjectAsCommand(context);
    EXPECT_TRUE(std::filesystem::exists(chosen + ".trelvo"));
    EXPECT_EQ(song.project.projectPath, chosen + ".trelvo");
    // Nothing had that name yet, so no question may come up.
    EXPECT_TRUE(song.requester.calls().empty());

    // The file from the first save now exists. The queued name still lacks ".trelvo", so the
    // question appears only if the check is made on the completed path.
    for (int answer : {0, 1}) {  // Cancel, then Overwrite
        // Drops the calls of the round before, so the count of one below covers this round alone.
        song.requester.clearCalls();
        song.project.projectPath.clear();
        files.queueAnswer(chosen);
        song.requester.queueAnswer(answer);
        EXPECT_EQ(askSaveFile(context, FileKind::Project), answer == 1);
        ASSERT_EQ(song.requester.calls().size(), 1u);
        EXPECT_EQ(song.requester.calls()[0].text, "File with this name already exists");
        EXPECT_EQ(song.requester.calls()[0].buttons, "Overwrite|Cancel");
    }
}

TEST_F(ProjectCommandsTest, SavedAliasCountsLeaveOutTheClipboard) {
    Sequence* s = addSequence(song.project, 0, 0, 1024);
    // `copySequences` takes the marked sequences. The clipboard's copy counts as an alias of `s`,
    // which raises its count from 0 to 1.
    s->marked = 1;
    copySequences(song.project);
    ASSERT_EQ(s->aliasCount, 1);
    song.project.projectPath.assign((folder / "clip.trelvo").string());
    saveProjectCommand(context);
    EXPECT_EQ(s->aliasCount, 1);  // back after saving

    test::TestProject loaded;
    ASSERT_TRUE(loadProject(loaded.project, folder / "clip.trelvo"));
    // The clipboard does not go into the file. A stored count of 1 would speak of an alias that
    // the loaded song does not have.
    EXPECT_EQ(sequencesOf(loaded.project, 0)[0]->aliasCount, 0);
}

TEST_F(ProjectCommandsTest, NewLoadsTheActiveStartProjectWithoutTakingItsPath) {
    addSequence(song.project, 0, 0, 1024);
    test::TestProject startSong;
    // The start song's sequence begins at 2048 and the current song's at 0, so the start tick
    // tells which song is there after the command.
    addSequence(startSong.project, 0, 2048, 3072);
    std::filesystem::create_directories(folder / "prog/System");
    ASSERT_TRUE(saveProject(startSong.project, folder / "prog/System/Autoload.trelvo"));
    environment.start_project_active = 1;
    song.project.projectPath.assign("/somewhere/old.trelvo");

    song.requester.queueAnswer(1);  // Yes
    newProjectCommand(context);
    EXPECT_EQ(song.requester.calls()[0].text, "Really start new project?");
    ASSERT_EQ(sequencesOf(song.project, 0).size(), 1u);
    EXPECT_EQ(sequencesOf(song.project, 0)[0]->start, 2048);
    // The path is neither the old song's nor the start project's. With either one, the next Save
    // would write over that file without asking.
    EXPECT_TRUE(song.project.projectPath.empty());

    saveProjectCommand(context);  // asks for a file, as the song has none
    EXPECT_EQ(files.requests().size(), 1u);
}

TEST_F(ProjectCommandsTest, NewWithoutAStartProjectRebuildsTheStripsAndSendsTheMix) {
    // Three tracks, told apart by channel and port, make three strips. The drop to one strip after
    // the command then shows that the strips were rebuilt for the new song.
    song.project.trackCount = 3;
    song.project.track(1).channel = 5;
    song.project.track(2).port = 2;
    rebuildStrips(song.project);
    ASSERT_EQ(song.project.mixer.stripCount(), 3);
    // Output 0 is linked before the command, so that the mix has a port to go out on.
    song.midi.setLinked(0, true);
    // Every view and editor value is first moved away from what a new project has, such as a track
    // height of 60 against 32. A field the reset forgot would keep its odd value. The references
    // stay good because the command refills the same project object.
    ArrangeViewState& view = song.project.view;
    view.firstVisibleTrack = 4;
    view.arrangeLeftTick = 2048;
    view.trackHeight = 60;
    view.arrangeZoom = 8;
    view.nameColumnWidth = 300;
    view.followSwitch = 1;
    EditorViewState& editor = song.project.editorView;
    editor.editorMode = 1;
    editor.rowHeight = 20;
    editor.leftTick = 4096;
    editor.zoom = 16;
    editor.lengthIndex = 5;

    song.requester.queueAnswer(1);  // Yes
    newProjectCommand(context);
    EXPECT_EQ(song.project.mixer.stripCount(), 1);  // the one new track
    EXPECT_FALSE(song.midi.sent().empty());
    EXPECT_EQ(view.firstVisibleTrack, 0);
    EXPECT_EQ(view.arrangeLeftTick, 0);
    EXPECT_EQ(view.trackHeight, 32);
    EXPECT_EQ(view.arrangeZoom, 32);
    EXPECT_EQ(view.nameColumnWidth, 160);
    EXPECT_EQ(view.followSwitch, 0);
    EXPECT_EQ(editor.editorMode, 0);
    EXPECT_EQ(editor.rowHeight, 12);
    EXPECT_EQ(editor.leftTick, 0);
    EXPECT_EQ(editor.zoom, 8);
    EXPECT_EQ(editor.lengthIndex, 2);
}

TEST_F(ProjectCommandsTest, NewAnsweredNoKeepsTheSong) {
    addSequence(song.project, 0, 0, 1024);
    // 0 is the answer No, as 1 is Yes in the other tests.
    song.requester.queueAnswer(0);
    newProjectCommand(context);
    EXPECT_EQ(sequencesOf(song.project, 0).size(), 1u);
}

TEST_F(ProjectCommandsTest, AFailedLoadEmptiesTheProjectPath) {
    files.queueAnswer((folder / "missing.trelvo").string());
    loadProjectCommand(context);
    EXPECT_TRUE(song.project.projectPath.empty());
    // The words after the colon are the system's text for a missing file, passed on to the user.
    EXPECT_EQ(song.requester.messages(),
              Messages{"Could not load project: No such file or directory"});

    ASSERT_TRUE(saveProject(song.project, folder / "there.trelvo"));
    files.queueAnswer((folder / "there.trelvo").string());
    loadProjectCommand(context);
    EXPECT_EQ(song.project.projectPath, (folder / "there.trelvo").string());
    EXPECT_TRUE(song.observer.called("refreshAll"));
}

TEST_F(ProjectCommandsTest, LoadAndTheStartProjectCheckThePortNamesAndLinkThem) {
    test::TestProject named;
    // Both names are stored in the files, but the cluster list below holds just "out.synth". The
    // input's name is therefore the one that cannot be found.
    named.project.ports.output(0).clusterName.assign("out.synth");
    named.project.ports.input(0).clusterName.assign("in.gone");
    ASSERT_TRUE(saveProject(named.project, folder / "song.trelvo"));
    std::filesystem::create_directories(folder / "prog/System");
    ASSERT_TRUE(saveProject(named.project, folder / "prog/System/Autoload.trelvo"));
    environment.start_project_active = 1;
    std::vector<std::string> linked;
    context.load.listClusters = [] { return std::vector<std::string>{"out.synth"}; };
    // Records the input's name at the moment the links are opened. It shows that the names are
    // already loaded by then, and that one not found is kept in the project.
    context.load.openPortLinks = [&](Project& p) {
        linked.emplace_back(p.ports.input(0).clusterName.view());
    };

    files.queueAnswer((folder / "song.trelvo").string());
    loadProjectCommand(context);
    song.requester.queueAnswer(1);  // Yes, a new project: the start project loads
    newProjectCommand(context);

    // Taken from the catalog, so the check does not depend on the wording.
    const std::string foreign(catalogText(226));
    EXPECT_EQ(song.requester.messages(), (Messages{foreign, foreign}));  // once per load
    EXPECT_EQ(linked, (Messages{"in.gone", "in.gone"}));
}

TEST_F(ProjectCommandsTest, SaveAsStartProjectAsksWithThePath) {
    // Saving as start project must not make that file the song's own, so this path has to come
    // through unchanged.
    song.project.projectPath.assign("/kept.trelvo");
    song.requester.queueAnswer(1);
    saveAsStartProjectCommand(context);
    // The question shows the path as it is set, with "PROGDIR:", while the file goes to the folder
    // this stands for.
    EXPECT_EQ(song.requester.calls()[0].text, "Save as 'PROGDIR:System/Autoload.trelvo'?");
    EXPECT_TRUE(std::filesystem::exists(folder / "prog/System/Autoload.trelvo"));
    EXPECT_EQ(song.project.projectPath, "/kept.trelvo");
}

TEST_F(ProjectCommandsTest, ImportAndExportGoThroughTheMidiFileRequesters) {
    addSequence(song.project, 0, 0, 1024, {test::noteOn(0, 60), test::noteOff(100, 60)});
    song.project.projectPath.assign("/was/here.trelvo");
    const std::string midi = (folder / "song").string();
    // Export adds ".mid" to the queued name, just as Save as adds ".trelvo".
    files.queueAnswer(midi);
    exportSmfCommand(context);
    ASSERT_TRUE(std::filesystem::exists(midi + ".mid"));
    EXPECT_EQ(files.requests()[0].title, "Save MIDI Project");

    files.queueAnswer(midi + ".mid");
    importSmfCommand(context);
    EXPECT_EQ(files.requests()[1].title, "Load MIDI Project");
    // An imported song belongs to no project file. Were "/was/here.trelvo" kept, the next Save
    // would put the import in place of that project.
    EXPECT_TRUE(song.project.projectPath.empty());
    EXPECT_EQ(song.project.midiFilePath, midi + ".mid");
    EXPECT_TRUE(song.observer.called("updateTitle"));
}

// A save into a folder that does not exist fails; the song is still in the
// file it was in before, and the title and the next Save say so.
TEST_F(ProjectCommandsTest, AFailedSaveKeepsThePathAndTitleOfTheFileTheSongIsIn) {
    // The save must fail here instead of creating the folder, which the check after the loop
    // confirms.
    const std::string nowhere = (folder / "no such folder" / "song").string();
    // Each row runs one command from a given pair of paths. Neither path may change when the write
    // fails.
    struct Case {
        const char* name;
        void (*command)(FileCommandContext&);
        const char* projectPath;
        const char* midiFilePath;
    };
    const Case cases[] = {
        {"Save as of a saved project", saveProjectAsCommand, "/was/here.trelvo", ""},
        {"Save of an unsaved project", saveProjectCommand, "", "/was/imported.mid"},
        {"Save as, after an export", saveProjectAsCommand, "/was/here.trelvo", "/was/imported.mid"},
        {"Export SMF", exportSmfCommand, "", "/was/imported.mid"},
        {"Export SMF of a saved project", exportSmfCommand, "/was/here.trelvo", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song.project.projectPath.assign(c.projectPath);
        song.project.midiFilePath.assign(c.midiFilePath);
        // Copied into a string before the command runs, so that later changes to the paths cannot
        // reach it.
        const std::string title(titleFile(song.project));
        song.requester.clearCalls();
        files.queueAnswer(nowhere);
        c.command(context);
        EXPECT_EQ(song.requester.messages().size(), 1u);  // the failure, reported
        EXPECT_EQ(song.project.projectPath, c.projectPath);
        EXPECT_EQ(song.project.midiFilePath, c.midiFilePath);
        EXPECT_EQ(titleFile(song.project), title);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "no such folder"));

    // A successful Save as takes the new path.
    files.queueAnswer((folder / "song").string());
    // The loop leaves "/was/here.trelvo" as the path, so the new title can come only from this
    // save.
    saveProjectAsCommand(context);
    EXPECT_EQ(titleFile(song.project), (folder / "song.trelvo").string());
}

TEST_F(ProjectCommandsTest, NewAndAFailedLoadTitleTheWindowAfterTheProjectPathAlone) {
    // Just the MIDI path is set, so an empty title afterwards means that the command cleared this
    // one too.
    song.project.midiFilePath.assign("/was/imported.mid");
    song.requester.queueAnswer(1);
    newProjectCommand(context);
    EXPECT_EQ(titleFile(song.project), "");
    EXPECT_TRUE(song.observer.called("updateTitle"));

    song.project.midiFilePath.assign("/was/exported.mid");
    files.queueAnswer((folder / "missing.trelvo").string());
    loadProjectCommand(context);
    EXPECT_EQ(titleFile(song.project), "");

    // An import that could not be read leaves the title's file as it was.
    const std::filesystem::path notMidi = folder.write("notes.mid", "not a MIDI file");
    // `projectPath` is empty at this point, so `titleFile` gives the MIDI path. A failed import
    // differs from a failed load here: it leaves that path alone.
    song.project.midiFilePath.assign("/was/exported.mid");
    files.queueAnswer(notMidi.string());
    importSmfCommand(context);
    EXPECT_EQ(titleFile(song.project), "/was/exported.mid");
}

}  // namespace
}  // namespace trelvo
