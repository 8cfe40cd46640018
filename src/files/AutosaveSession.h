#pragma once

#include <cstddef>
#include <optional>

#include "files/RecoveryFolder.h"
#include "files/RecoveryWriter.h"

namespace trelvo {

class Project;
struct FileCommandContext;

// Recovery copies of the song while it has unsaved changes, and the offer to
// restore one at the next start. Application thread, except the writing,
// which the writer's own thread does.
//
// Whether the song has unsaved changes is told by the bytes its project file
// would hold: the copy is taken anyway, and a song whose bytes are those of
// the last save, load or new song has nothing unsaved.
class AutosaveSession {
public:
    explicit AutosaveSession(std::filesystem::path folder);

    // At start, before the first copy: for each copy left by a program that
    // ended without removing it, the newest first, asks whether to restore
    // it. Restore (the default) loads it as an unsaved song with the path
    // and title it had and keeps the copy as this program's own; Discard
    // deletes it and asks about the next. True when a song was restored.
    bool offerLeftCopies(FileCommandContext& context);

    // The timer's work: takes a copy of the song and hands it to the writer
    // when the song has changes not yet saved nor copied. Reports the first
    // failure to write (a read-only or full folder) once. True when a copy
    // was handed over.
    bool takeCopy(Project& project);

    // The song was saved, loaded or started anew: its copy is removed.
    void songMatchesItsFile(Project& project);
    bool hasUnsavedChanges(Project& project);

    // A clean quit: the copy is removed before the program ends.
    void endCleanly();

    RecoveryFolder& folder() { return folder_; }
    RecoveryWriter& writer() { return writer_; }

private:
    // The song's file image, or none when memory ran out.
    std::optional<ChunkBuffer> imageOf(Project& project);
    void reportFailure(Project& project);

    RecoveryFolder folder_;
    RecoveryWriter writer_;
    // The last image's size: the next one starts that large, so that taking
    // it costs no growing and copying on the way.
    std::size_t lastImageSize_ = 0;
    std::optional<std::size_t> savedFingerprint_;
    std::optional<std::size_t> copiedFingerprint_;
    bool restoring_ = false;
    bool failureReported_ = false;
};

}  // namespace trelvo
