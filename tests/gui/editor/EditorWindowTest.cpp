/*
 * Drives the editor window through numeric menu commands and checks its title, undo history, saved
 * position and the sequence it edits. Each test starts from a new project holding one sequence
 * with a note. The fixture's open() takes the sequence a user clicked, lets sequenceToEdit settle
 * which one is really edited and at which position, and hands both to one reused window. Questions
 * the window would ask are answered by scripted objects, which must be given their answers before
 * the command that asks runs.
 */
#include <gtest/gtest.h>

#include <QMenuBar>

#include "gui/app/EditorWindow.h"
#include "gui/app/MenuActions.h"
#include "gui/editor/EditorView.h"
#include "model/SequenceCommands.h"
#include "project/ProjectReset.h"
#include "settings/WindowPositions.h"
#include "support/SongBuilder.h"
#include "support/TestProject.h"
#include "widgets/ScriptedAsk.h"

namespace trelvo::gui {
namespace {

using trelvo::test::noteOff;
using trelvo::test::noteOn;

// Members are destroyed in reverse order, so main goes before ask, positions and song, which the
// window is given to work with. The fixture never deletes window itself.
class EditorWindowTest : public ::testing::Test {
protected:
    EditorWindowTest() {
        newProject(project);
        project.track(0).name.assign("Bass");
        verse = trelvo::test::addSequence(project, 0, 1024, 5120, {noteOn(0, 60), noteOff(256, 60)});
        verse->name.assign("Verse");
        main.setGeometry(100, 100, 1000, 700);
    }
    // Works on a copy of the edit position, which sequenceToEdit may move when it picks another
    // sequence; the project's own value is not passed on. The window is created on the first call
    // and only shown another sequence later.
    EditorWindow& open(Sequence& clicked) {
        Tick position = project.editPosition;
        Sequence* edited = sequenceToEdit(project, clicked, position);
        EXPECT_NE(edited, nullptr);
        if (window == nullptr) window = new EditorWindow(project, positions, links(), &main);
        window->showSequence(*edited, position);
        return *window;
    }
    EditorWindow::Links links() {
        EditorWindow::Links l;
        l.popups = &ask;
        return l;
    }
    std::string title() const { return window->windowTitle().toStdString(); }

    trelvo::test::TestProject song;
    Project& project = song.project;
    Sequence* verse = nullptr;
    WindowPositions positions;
    test::ScriptedAsk ask;
    QWidget main;
    EditorWindow* window = nullptr;
};

TEST_F(EditorWindowTest, TheTitleFollowsTheUndoSteps) {
    EditorWindow& w = open(*verse);
    EXPECT_EQ(title(), "Editor [ Bass: Verse ]     UNDO: --, REDO: --");
    // Marking must come first, because Quantize and Delete work on the marked notes.
    w.runEditorCommand(605);  // Mark > All
    w.runEditorCommand(601);  // Quantize > Starts
    w.runEditorCommand(600);  // Delete
    EXPECT_EQ(title(), "Editor [ Bass: Verse ]     UNDO: Delete, REDO: --");
    EXPECT_TRUE(trelvo::test::eventsOf(*verse).empty());
    // Command 300 undoes: Delete moves to the REDO side, Quantize becomes the next step to undo
    // and both note events return. Command 301 below redoes it.
    w.runEditorCommand(300);
    EXPECT_EQ(title(), "Editor [ Bass: Verse ]     UNDO: Quantize, REDO: Delete");
    EXPECT_EQ(trelvo::test::eventsOf(*verse).size(), 2u);
    w.runEditorCommand(301);
    EXPECT_EQ(title(), "Editor [ Bass: Verse ]     UNDO: Delete, REDO: --");
    EXPECT_TRUE(song.observer.called("redrawFlaggedRows"));
}

// One window: opening it on another sequence starts its history afresh.
TEST_F(EditorWindowTest, OneWindowReusedWithItsOwnMenuStrip) {
    EditorWindow& w = open(*verse);
    w.runEditorCommand(605);
    w.runEditorCommand(600);
    Sequence* chorus = trelvo::test::addSequence(project, 0, 8192, 9216);
    EditorWindow& again = open(*chorus);
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(w.sequence(), chorus);
    // A fresh history already counts one step, so 1 here means that the Delete made on the verse
    // is gone.
    EXPECT_EQ(w.session().history().stepCount(), 1u);
    QStringList menus;
    for (QAction* action : w.findChild<QMenuBar*>()->actions()) menus << action->text();
    EXPECT_EQ(menus, (QStringList{"Program", "Project", "Edit", "Note(s)", "Controller"}));
    EXPECT_FALSE(w.runEditorCommand(202));  // Project > Save is the main window's
}

TEST_F(EditorWindowTest, DefaultBoxAndMinimumSize) {
    EditorWindow& w = open(*verse);
    // The default box lies inside main, 80 pixels from its left and right edges and 40 from top
    // and bottom: 1000 - 160 = 840 wide, 700 - 80 = 620 high.
    EXPECT_EQ(w.pos(), QPoint(180, 140));
    EXPECT_EQ(w.size(), QSize(840, 620));
    EXPECT_GE(w.minimumWidth(), 420);
    EXPECT_GE(w.minimumHeight(), 300);
    w.move(50, 60);
    w.closeEditor();
    EXPECT_TRUE(positions.hasSavedBox(WindowSlot::Editor));
    EXPECT_EQ(positions[WindowSlot::Editor].left, 50);
}

// An alias: Original edits its original at the same musical place; Alias to
// real puts a real sequence in its place; Cancel leaves everything.
TEST_F(EditorWindowTest, TheAliasQuestion) {
    Sequence* alias = trelvo::test::addAlias(project, 0, *verse, 16384);
    project.editPosition = 16384 + 512;
    song.requester.queueAnswer(0);  // Cancel
    Tick position = project.editPosition;
    EXPECT_EQ(sequenceToEdit(project, *alias, position), nullptr);
    EXPECT_EQ(song.requester.calls().back().buttons, "Original|Alias to real|Cancel");

    song.requester.queueAnswer(1);  // Original
    EditorWindow& w = open(*alias);
    EXPECT_EQ(w.sequence(), verse);
    const EditorLayout l = w.view().layout();
    // The position moved with the sequence: 512 ticks into the alias becomes 1024 + 512 in the
    // original. Half the visible sixteenths, 32 ticks for each, are taken off and the result is
    // rounded down to a multiple of 64. From 48 visible sixteenths on, 1536 - 48 * 32 reaches 0,
    // where the view stops.
    EXPECT_EQ(project.editorView.leftTick, std::max<Tick>(0, (1024 + 512 - l.visibleSixteenths() * 32) & ~63));

    song.requester.queueAnswer(2);  // Alias to real
    open(*alias);
    const Sequence* real = w.sequence();
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->isAlias());
    EXPECT_EQ(real->start, 16384);
    EXPECT_EQ(trelvo::test::eventsOf(*real).size(), 2u);
}

TEST_F(EditorWindowTest, CompressorAndReduceAskThroughThePopups) {
    EditorWindow& w = open(*verse);
    w.runEditorCommand(605);
    w.runEditorCommand(604);  // cancelled: nothing
    // Marking is no undo step, and neither is a cancelled question, so the count is still that of
    // a fresh history.
    EXPECT_EQ(w.session().history().stepCount(), 1u);
    ask.compressorSettings = CompressorSettings{0, 0, 20};
    w.runEditorCommand(604);
    EXPECT_EQ(trelvo::test::eventsOf(*verse)[0].data2, 120);
    EXPECT_EQ(std::string(w.session().history().undoLabel()), "Edit Dynamics");
    ask.grids.push_back(4);
    w.runEditorCommand(702);
    EXPECT_EQ(std::string(w.session().history().undoLabel()), "Reduce");
    ask.numbers.push_back(7);
    w.runEditorCommand(700);
    EXPECT_EQ(w.session().lanes().count(), 1);
    // The questions are logged in the order asked, the cancelled compressor included, hence its
    // two entries.
    EXPECT_EQ((std::vector<std::string>{"compressor", "compressor", "grid 1", "controller"}), ask.asked);
}

}  // namespace
}  // namespace trelvo::gui
