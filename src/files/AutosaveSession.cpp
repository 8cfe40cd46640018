/*
 * Decides when the song needs a recovery copy by building its project file image in memory and
 * comparing a hash of it with two remembered ones: the last saved state and the last copy handed
 * to the writer. A save, load or new song renews the first and drops the second. Restoring a left
 * copy goes through the normal load, but leaves both empty so that the song counts as unsaved.
 */
#include "files/AutosaveSession.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "catalog/Catalog.h"
#include "catalog/MessageFormat.h"
#include "files/ProjectCommands.h"
#include "files/ProjectFile.h"
#include "project/Project.h"

namespace trelvo {

namespace {

constexpr int kRestoreQuestion = 303;
constexpr int kRestoreButtons = 304;
constexpr int kCannotWriteCopies = 305;
constexpr int kUnnamedSong = 75;

constexpr std::size_t kImageStartSize = 1 << 16;

// std::hash promises equal results only within one run of the program, which is enough because
// fingerprints are kept in memory alone.
std::size_t fingerprintOf(const ChunkBuffer& image) {
    const auto bytes = image.bytes();
    return std::hash<std::string_view>{}(
        {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

// How the question names the song: by the file it was in, else as unnamed.
std::string_view songNameOf(const LeftCopy& copy) {
    if (!copy.paths.projectPath.empty()) return copy.paths.projectPath;
    if (!copy.paths.midiFilePath.empty()) return copy.paths.midiFilePath;
    return catalogText(kUnnamedSong);
}

}  // namespace

AutosaveSession::AutosaveSession(std::filesystem::path folder)
    : folder_(std::move(folder)), writer_(folder_) {}

std::optional<ChunkBuffer> AutosaveSession::imageOf(Project& project) {
    // Leaves an eighth to spare: after an image of 80000 bytes the next starts at 90000, while the
    // first starts at 65536.
    ChunkBuffer image(std::max(kImageStartSize, lastImageSize_ + lastImageSize_ / 8));
    if (image.failed() || !assembleProjectFile(project, image)) return std::nullopt;
    lastImageSize_ = image.size();
    return image;
}

bool AutosaveSession::offerLeftCopies(FileCommandContext& context) {
    Project& project = context.project;
    for (const LeftCopy& copy : folder_.leftCopies()) {
        const std::string question =
            formatMessage(catalogText(kRestoreQuestion), {songNameOf(copy)});
        if (project.requester().askQuestion(question, catalogText(kRestoreButtons)) != 1) {
            RecoveryFolder::discard(copy);
            continue;
        }
        // Opened as Load opens a file, then given back the paths it had; it
        // stays unsaved, and its copy stays until it is saved.
        const std::filesystem::path file = folder_.open().ok() && folder_.adopt(copy)
                                               ? folder_.folder() / (folder_.owner() + ".trelvo")
                                               : copy.project;
        // The load reports that the song matches its file; this flag makes songMatchesItsFile
        // ignore that, which would otherwise remove the copy and count the song as saved.
        restoring_ = true;
        project.projectPath.assign(file.string());
        loadProjectFromPath(context);
        restoring_ = false;
        project.projectPath.assign(copy.paths.projectPath);
        project.midiFilePath.assign(copy.paths.midiFilePath);
        // An empty fingerprint equals no image, so hasUnsavedChanges answers true and the next
        // takeCopy hands over a copy.
        savedFingerprint_.reset();
        copiedFingerprint_.reset();
        project.observer().updateTitle();
        return true;
    }
    return false;
}

bool AutosaveSession::takeCopy(Project& project) {
    // Writing happens on the writer's thread, so a failure of an earlier copy is picked up here,
    // on a later call.
    reportFailure(project);
    std::optional<ChunkBuffer> image = imageOf(project);
    if (!image) return false;
    const std::size_t fingerprint = fingerprintOf(*image);
    if (fingerprint == savedFingerprint_) {
        // Changed back to what was saved: a copy taken meanwhile is of no use.
        if (copiedFingerprint_) writer_.remove();
        copiedFingerprint_.reset();
        return false;
    }
    if (fingerprint == copiedFingerprint_) return false;
    copiedFingerprint_ = fingerprint;
    writer_.write(std::move(*image), {project.projectPath.c_str(), project.midiFilePath.c_str()});
    return true;
}

void AutosaveSession::reportFailure(Project& project) {
    const std::optional<IoStatus> failure = writer_.takeFailure();
    // Later failures are still taken from the writer, but dropped.
    if (!failure || failureReported_) return;
    failureReported_ = true;
    project.requester().showMessage(formatMessage(catalogText(kCannotWriteCopies),
                                                  {folder_.folder().string(), failure->message()}));
}

void AutosaveSession::songMatchesItsFile(Project& project) {
    if (restoring_) return;
    const std::optional<ChunkBuffer> image = imageOf(project);
    // Without an image there is nothing to compare with, so the song counts as unsaved until a
    // later call succeeds.
    savedFingerprint_ = image ? std::optional(fingerprintOf(*image)) : std::nullopt;
    copiedFingerprint_.reset();
    writer_.remove();
}

bool AutosaveSession::hasUnsavedChanges(Project& project) {
    const std::optional<ChunkBuffer> image = imageOf(project);
    // Running out of memory counts as having changes, so that unsaved work is not passed over.
    return !image || fingerprintOf(*image) != savedFingerprint_;
}

void AutosaveSession::endCleanly() {
    // The removal is requested before draining, so that it is part of what the writer finishes.
    writer_.remove();
    writer_.drain();
}

}  // namespace trelvo
