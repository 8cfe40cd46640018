#include "files/ProjectCommands.h"

#include <string>

#include "catalog/Catalog.h"
#include "files/ProjectFile.h"
#include "files/SmfExport.h"
#include "files/SmfImport.h"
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

bool ask(Project& project, int text, int buttons = 78) {
    return project.requester().askQuestion(catalogText(text), catalogText(buttons)) == 1;
}

// What follows every load: the markers in force at 0, a fresh selection, the
// windows redrawn and the programs sent.
void afterLoad(Project& project) {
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

void saveTo(FileCommandContext& context, const std::filesystem::path& file) {
    Project& project = context.project;
    // Saved alias counts count the aliases in tracks only.
    adjustClipboardAliasCounts(project, -1);
    saveProject(project, file);
    adjustClipboardAliasCounts(project, +1);
}

}  // namespace

bool askLoadFile(FileCommandContext& context, FileKind kind) {
    const auto chosen = askFileToLoad(context.files, kind, drawerFor(context.environment, kind));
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
    if (!loadProject(project, project.projectPath.c_str(), context.load))
        project.projectPath.clear();
    project.observer().updateTitle();
    afterLoad(project);
}

void newProjectCommand(FileCommandContext& context) {
    Project& project = context.project;
    if (!ask(project, 79)) return;
    if (project.playerRunning()) project.observer().stopPlayback();
    clearProject(project);
    newProject(project);
    // The whole arrange view starts afresh; only what the window measures
    // (its visible rows and beats) stays.
    ArrangeViewState fresh;
    fresh.visibleRows = project.view.visibleRows;
    fresh.visibleBeats = project.view.visibleBeats;
    project.view = fresh;
    openStartProject(context, std::nullopt);
    project.projectPath.clear();
    // Without a start project nothing else leaves the strips of the old song.
    rebuildStrips(project);
    project.observer().updateTitle();
    project.observer().refreshAll();
    sendMix(project);
}

void loadProjectCommand(FileCommandContext& context) {
    if (askLoadFile(context, FileKind::Project)) loadProjectFromPath(context);
}

void saveProjectCommand(FileCommandContext& context) {
    Project& project = context.project;
    if (!project.projectPath.empty()) {
        saveTo(context, project.projectPath.c_str());
        return;
    }
    if (!askSaveFile(context, FileKind::Project)) return;
    saveTo(context, project.projectPath.c_str());
    project.observer().updateTitle();
}

void saveProjectAsCommand(FileCommandContext& context) {
    if (!askSaveFile(context, FileKind::Project)) return;
    saveTo(context, context.project.projectPath.c_str());
    context.project.observer().updateTitle();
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
    if (!askLoadFile(context, FileKind::Midi)) return;
    if (project.playerRunning()) project.observer().stopPlayback();
    if (!importSmf(project, project.midiFilePath.c_str())) return;
    project.projectPath.clear();
    project.observer().updateTitle();
    afterLoad(project);
}

void exportSmfCommand(FileCommandContext& context) {
    Project& project = context.project;
    if (!askSaveFile(context, FileKind::Midi)) return;
    exportSmf(project, project.midiFilePath.c_str());
    project.observer().updateTitle();
}

}  // namespace trelvo
