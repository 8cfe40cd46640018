#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>

#include "cli/EditCommandTable.h"
#include "cli/EditContext.h"
#include "cli/EditHistory.h"
#include "cli/EditObserver.h"
#include "cli/EditRequester.h"
#include "cli/EditScript.h"
#include "cli/ProjectJson.h"
#include "editing/EditorSession.h"
#include "model/Markers.h"
#include "project/MixerCommands.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "support/SongBuilder.h"

namespace trelvo {
namespace {

using nlohmann::ordered_json;

// The project as saved, without what is no step: the view, the active track,
// the marks (a selection, which undo puts back only on the sequences a step
// changed) and the alias counts, which count the clipboard's aliases too
// (checked on their own below).
ordered_json snapshot(const Project& project) {
    ordered_json song = cli::projectJson(project);
    song.erase("view");
    song.erase("editor_view");
    song.erase("active_track");
    for (auto& track : song["tracks"])
        for (auto& sequence : track["sequences"]) {
            sequence.erase("marked");
            sequence.erase("alias_count");
        }
    return song;
}

// Every original's alias count is the number of aliases of it in the tracks
// and the clipboard, and every alias shows its original's list.
std::string aliasFault(Project& project) {
    std::map<const Sequence*, int> counted;
    std::vector<const Sequence*> originals;
    auto count = [&](const Sequence* s) -> std::string {
        if (!s->isAlias()) return {};
        ++counted[s->original];
        return s->events == s->original->events ? "" : "an alias misses its original's list";
    };
    for (int track = 0; track < kMaxTracks; ++track) {
        for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) {
            if (!s->isAlias()) originals.push_back(s);
            if (std::string fault = count(s); !fault.empty()) return fault;
        }
    }
    for (const Sequence* s = project.clipboard.head; s != nullptr; s = s->next)
        if (std::string fault = count(s); !fault.empty()) return fault;
    for (const Sequence* s : originals)
        if (s->aliasCount != counted[s])
            return "alias count " + std::to_string(s->aliasCount) + " for " +
                   std::to_string(counted[s]) + " aliases";
    return {};
}

std::size_t sequenceCount(const Project& project) {
    std::size_t count = 0;
    for (int track = 0; track < project.trackCount; ++track)
        for (const Sequence* s = project.track(track).sequences; s != nullptr; s = s->next) ++count;
    return count;
}

std::string difference(const ordered_json& a, const ordered_json& b) {
    return a == b ? std::string() : nlohmann::json::diff(nlohmann::json(a), nlohmann::json(b)).dump();
}

// One random line of an edit script over a song of a few tracks.
std::string randomLine(std::mt19937& random) {
    auto pick = [&random](int low, int high) {
        return std::to_string(std::uniform_int_distribution<int>(low, high)(random));
    };
    const std::string t = pick(0, 4);
    const std::string s = pick(0, 3);
    switch (std::uniform_int_distribution<int>(0, 37)(random)) {
        case 0: case 1: case 2: return "mark " + t + " " + s;
        case 3: return "unmark-all";
        case 4: return "mark-all";
        case 5: return "edit-position " + pick(0, 24) + "00";
        case 6: return "active-sequence " + t + " " + s;
        case 7: return "active-track " + t;
        case 8: return "copy";
        case 9: return "paste";
        case 10: return "delete";
        case 11: return "split";
        case 12: return "subdivide";
        case 13: return "merge";
        case 14: return "alias-to-real";
        case 15: return "quantize " + pick(4, 8);
        case 16: return "move " + pick(-2, 2) + " " + pick(-8, 8) + "0";
        case 17: return "resize-start " + pick(-4, 4) + "0";
        case 18: return "resize-end " + pick(-4, 4) + "0";
        case 19: return "alias-in-place";
        case 20: return "copy-in-place";
        case 21: return "new-sequence " + t + " " + pick(0, 60) + "0";
        case 22: return "transpose " + pick(-3, 3);
        case 23: return "track-add";
        case 24: return "track-duplicate";
        case 25: return "track-delete";
        case 26: return "track-move " + t + " " + pick(0, 4);
        case 27: return "track-mute " + t;
        case 28: return "track-set " + t + " channel " + pick(0, 3);
        case 29: return "marker-add tempo " + pick(1, 40) + "00 " + pick(60, 180);
        case 30: return "marker-remove tempo " + pick(1, 40) + "00";
        case 31: return "loop " + pick(0, 9) + "00 " + pick(10, 40) + "00 " + pick(0, 1);
        case 32: return "auto-point 0 " + pick(0, 1) + " 0 " + pick(0, 40) + "0 " + pick(0, 127);
        case 33: return "auto-remove 0 0 0 0 " + pick(0, 40) + "0";
        case 34: return "song-length " + pick(100, 200);
        case 35: return "open " + t + " " + s;
        case 36: return "rename \"R" + pick(0, 9) + "\"";
        default: return "answer " + pick(0, 3);
    }
}

// Thousands of mixed commands, with undo and redo at random points: every
// undo gives the project exactly as it was before the step, every redo as
// it was after it. Under ASan it also shows that no step reads released
// sequences or event lists.
TEST(EditHistoryRandomTest, RandomCommandsUndoAndRedoToTheirSnapshots) {
    EditorSession editor;
    cli::EditObserver observer(editor);
    std::ostringstream messages;
    cli::EditRequester requester(messages);
    Project project(requester, observer);
    newProject(project);
    project.trackCount = 3;
    for (int track = 0; track < 3; ++track) {
        test::addSequence(project, track, 0, 1024,
                          {test::noteOn(10, 60), test::noteOff(300, 60), test::controller(600, 7, 9)});
        test::addSequence(project, track, 2048, 4096,
                          {test::noteOn(1000, 62), test::noteOff(1500, 62)});
    }
    rebuildStrips(project);  // as a load leaves them
    std::ostringstream out;
    cli::EditContext context{project, editor, requester, out};

    // Every step stays, so that every state can be reached again.
    project.history.setLimits({1000000, std::size_t{1} << 40});
    std::mt19937 random(24);
    std::vector<ordered_json> states{snapshot(project)};
    std::size_t current = 0;  // states[current] is the project now
    int undos = 0;
    int redos = 0;
    for (int round = 0; round < 4000; ++round) {
        const int roll = std::uniform_int_distribution<int>(0, 9)(random);
        // A few undos or redos in a row, as a user steps back and forth.
        const int times = std::uniform_int_distribution<int>(1, 4)(random);
        if (roll == 0 && !editor.isOpen()) {
            for (int i = 0; i < times && project.history.undo(project); ++i) {
                ++undos;
                --current;
                ASSERT_EQ(difference(states[current], snapshot(project)), "") << "undo in round " << round;
                ASSERT_EQ(aliasFault(project), "") << "undo in round " << round;
            }
            continue;
        }
        if (roll == 1 && !editor.isOpen()) {
            for (int i = 0; i < times && project.history.redo(project); ++i) {
                ++redos;
                ++current;
                ASSERT_EQ(difference(states[current], snapshot(project)), "") << "redo in round " << round;
                ASSERT_EQ(aliasFault(project), "") << "redo in round " << round;
            }
            continue;
        }
        // Kept small, so that each round stays cheap: a crowded song loses
        // its marked sequences (and what they were) as one more step.
        std::string line = roll == 2 && editor.isOpen() ? "note-move 16 1" : randomLine(random);
        if (sequenceCount(project) > 40 && !editor.isOpen()) line = "delete";
        if (project.trackCount > 8 && !editor.isOpen()) line = "track-delete";
        const cli::ParsedScript parsed = cli::parseEditScript(line);
        ASSERT_FALSE(parsed.error) << line;
        const cli::EditCommand* command = cli::findEditCommand(parsed.lines[0].words[0].text);
        ASSERT_NE(command, nullptr) << line;
        cli::EditArguments arguments;
        if (!cli::bindArguments(*command, parsed.lines[0], arguments).ok()) continue;
        if (command->needsEditor && !editor.isOpen()) continue;
        auto settle = [&](const std::string& what) {
            if (project.history.undoableCount() != current) {
                ASSERT_EQ(project.history.undoableCount(), current + 1) << what;
                states.resize(current + 1);
                states.push_back(snapshot(project));
                current = states.size() - 1;
            } else {
                ASSERT_EQ(difference(states[current], snapshot(project)), "")
                    << what << " in round " << round;
            }
            ASSERT_EQ(aliasFault(project), "") << what << " in round " << round;
        };
        // The editor closes before anything else runs, as a window would
        // lose its sequence: its session becomes one step.
        if (editor.isOpen() && command->name != "note-move") {
            editor.close();
            settle("closing the editor");
        }
        (void)cli::runRecorded(context, *command, arguments);
        if (editor.isOpen()) continue;  // the session's step comes at its close
        settle(line);
    }
    EXPECT_GT(undos, 300);
    EXPECT_GT(redos, 100);
}

}  // namespace
}  // namespace trelvo
