#include "files/ProjectCommands.h"

#include <string>

#include "catalog/Catalog.h"
#include "files/ProjectFile.h"
#include "files/SmfExport.h"
#include "files/SmfImport.h"
#include "files/UnsavedChanges.h"
#include "model/Markers.h"
#include "model/SequenceCommands.h"
#include "model/SequenceSelection.h"
#include "platform/files/ProgramPaths.h"
#include "platform/ui/FileRequester.h"
#include "project/MixerCommands.h"
#include "project/Project.h"
#include "project/ProjectReset.h"
#include "settings/EnvironmentSettings.h"

namespace trelvo {

namespace {

const std::string& drawerFor(const EnvironmentSettings& environment, FileKind kind) {
    switch (kind) {
        case FileKind::Midi:
            return environment.path_midi;
        case FileKind::SysEx:
            return environment.path_sysex;
        case FileKind::Project:
            break;
    }
    return environment.path_project;
}

// Returns a reference into the project, so the ask functions assign the chosen path in place.
PathText& pathFor(Project& project, FileKind kind) {
    switch (kind) {
        case FileKind::Midi:
            return project.midiFilePath;
        case FileKind::SysEx:
            return project.sysexFilePath;
        case FileKind::Project:
            break;
    }
    return project.projectPath;
}

// Only answer 1 counts as consent; any other result leaves the command undone.
bool ask(Project& project, int text, int buttons = 78) {
    return project.requester().askQuestion(catalogText(text), catalogText(buttons)) == 1;
}

// What follows every load: the markers in force at 0, a fresh selection, the
// windows redrawn and the programs sent.
void afterLoad(Project& project) {
    project.observer().songMatchesItsFile();
    project.sysex.makeFirstGroupCurrent();
    setCurrentMarkers(project, 0);
    setPositionMarkers(project);
    clearSelectionSummary(project);
    rebuildStrips(project);
    project.observer().refreshAll();
    for (int track = 0; track < project.trackCount; ++track)
        project.observer().sendTrackProgram(track);
    sendMix(project);
}

bool saveTo(FileCommandContext& context, const std::filesystem::path& file) {
    Project& project = context.project;
    // Saved alias counts count the aliases in tracks only.
    adjustClipboardAliasCounts(project, -1);
    const bool saved = saveProject(project, file);
    adjustClipboardAliasCounts(project, +1);
    return saved;
}

// Save and Save as: the song is in its project file now, and as it is now
// it counts as saved.
bool saveToProjectFile(FileCommandContext& context, const std::filesystem::path& file) {
    Project& project = context.project;
    // What the editor and the open windows changed so far is in the file.
    project.history.flushOpenSessions(project);
    if (!saveTo(context, file)) return false;
    project.history.markSaved();
    project.observer().historyChanged();
    project.observer().songMatchesItsFile();
    return true;
}

// Asks for a file of the kind and writes it. The kind's path (and with it
// the title) becomes the chosen file only once the file is written: a save
// that failed leaves the path of the file the song really is in, so the next
// Save does not fail again.
template <class Write>
bool askAndWrite(FileCommandContext& context, FileKind kind, Write write) {
    PathText& path = pathFor(context.project, kind);
    const PathText previous = path;
    if (!askSaveFile(context, kind)) return false;
    const bool written = write(path.c_str());
    if (!written) path = previous;
    context.project.observer().updateTitle();
    return written;
}

}  // namespace

bool askLoadFile(FileCommandContext& context, FileKind kind) {
    const auto chosen = askFileToLoad(context.files, kind, drawerFor(context.environment, kind));
    // Cancelling leaves the earlier path as it was.
    if (!chosen) return false;
    pathFor(context.project, kind).assign(*chosen);
    return true;
}

bool askSaveFile(FileCommandContext& context, FileKind kind) {
    const auto chosen = askFileToSave(context.files, context.project.requester(), kind,
                                      drawerFor(context.environment, kind));
    if (!chosen) return false;
    pathFor(context.project, kind).assign(*chosen);
    return true;
}

void openStartProject(FileCommandContext& context,
                      const std::optional<std::filesystem::path>& file) {
    Project& project = context.project;
    std::filesystem::path path;
    if (file) {
        path = *file;
    } else if (context.environment.start_project_active != 0) {
        path = context.paths.resolveForRead(context.environment.start_project);
    } else {
        return;
    }
    if (!loadProject(project, path, context.load)) return;
    if (file) project.projectPath.assign(file->string());
    afterLoad(project);
}

void loadProjectFromPath(FileCommandContext& context) {
    Project& project = context.project;
    if (project.playerRunning()) project.observer().stopPlayback();
    if (!loadProject(project, project.projectPath.c_str(), context.load)) {
        project.projectPath.clear();
        // The title shows the project path alone, not an earlier MIDI file.
        project.midiFilePath.clear();
    }
    project.observer().updateTitle();
    afterLoad(project);
}

void newProjectCommand(FileCommandContext& context) {
    Project& project = context.project;
    switch (askAboutUnsavedChanges(context)) {
        case UnsavedAnswer::NoChanges:
            if (!ask(project, 79)) return;
            break;
        case UnsavedAnswer::GoOn:
            break;
        case UnsavedAnswer::Stop:
            return;
    }
    if (project.playerRunning()) project.observer().stopPlayback();
    clearProject(project);
    newProject(project);
    // The whole arrange view starts afresh; only what the window measures
    // (its visible rows and beats) stays.
    ArrangeViewState fresh;
    fresh.visibleRows = project.view.visibleRows;
    fresh.visibleBeats = project.view.visibleBeats;
    project.view = fresh;
    project.editorView = EditorViewState{};
    openStartProject(context, std::nullopt);
    project.projectPath.clear();
    // The title then shows a new project, not the file imported or exported last.
    project.midiFilePath.clear();
    // Without a start project nothing else leaves the strips of the old song.
    rebuildStrips(project);
    project.observer().updateTitle();
    project.observer().songMatchesItsFile();
    project.observer().refreshAll();
    sendMix(project);
}

void loadProjectCommand(FileCommandContext& context) {
    if (!settleUnsavedChanges(context)) return;
    if (askLoadFile(context, FileKind::Project)) loadProjectFromPath(context);
}

bool saveProjectCommand(FileCommandContext& context) {
    Project& project = context.project;
    if (!project.projectPath.empty()) return saveToProjectFile(context, project.projectPath.c_str());
    return saveProjectAsCommand(context);
}

bool saveProjectAsCommand(FileCommandContext& context) {
    return askAndWrite(context, FileKind::Project,
                       [&context](const char* file) { return saveToProjectFile(context, file); });
}

void saveAsStartProjectCommand(FileCommandContext& context) {
    Project& project = context.project;
    const std::string question =
        std::string(catalogText(267)) + context.environment.start_project + "'?";
    if (project.requester().askQuestion(question, catalogText(78)) != 1) return;
    saveTo(context, context.paths.resolveForWriteMakingFolder(context.environment.start_project));
}

void importSmfCommand(FileCommandContext& context) {
    Project& project = context.project;
    if (!settleUnsavedChanges(context)) return;
    const PathText previous = project.midiFilePath;
    if (!askLoadFile(context, FileKind::Midi)) return;
    if (project.playerRunning()) project.observer().stopPlayback();
    if (!importSmf(project, project.midiFilePath.c_str())) {
        // Nothing changed, the title's file neither.
        project.midiFilePath = previous;
        return;
    }
    project.projectPath.clear();
    project.observer().updateTitle();
    afterLoad(project);
}

void exportSmfCommand(FileCommandContext& context) {
    Project& project = context.project;
    askAndWrite(context, FileKind::Midi,
                [&project](const char* file) { return exportSmf(project, file); });
}

std::string_view titleFile(const Project& project) {
    return !project.projectPath.empty() ? project.projectPath.view() : project.midiFilePath.view();
}

}  // namespace trelvo
