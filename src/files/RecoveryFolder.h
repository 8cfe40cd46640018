#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/env/EnvironmentVariables.h"
#include "platform/files/AtomicFile.h"

namespace trelvo {

// Where recovery copies of unsaved songs live: $XDG_STATE_HOME/trelvo/, else
// ~/.local/state/trelvo/. None when neither variable is set.
std::optional<std::filesystem::path> recoveryFolderFor(const EnvironmentLookup& environment);

// The files a song was in when its copy was taken, so that a restored song
// keeps its path and title.
struct RecoveredPaths {
    std::string projectPath;
    std::string midiFilePath;
};

// A copy that a program left behind when it ended without removing it (it
// crashed, was killed, or the machine went down).
struct LeftCopy {
    std::string owner;              // the program run that wrote it
    std::filesystem::path project;  // a project file, loadable as it is
    std::filesystem::file_time_type written;
    RecoveredPaths paths;
};

// The recovery copy of one running program, "<owner>.trelvo" with the paths
// beside it in "<owner>.paths". While the program runs it holds
// "<owner>.lock" locked (the system lets the lock go when the program ends in
// any way), so two programs keep separate copies and each tells the copies of
// programs that ended from those of programs still running.
//
// The copy itself is written atomically: a crash while writing leaves the
// previous copy. Writing and removing may run on a worker thread; they touch
// no song.
class RecoveryFolder {
public:
    explicit RecoveryFolder(std::filesystem::path folder);
    ~RecoveryFolder();
    RecoveryFolder(const RecoveryFolder&) = delete;
    RecoveryFolder& operator=(const RecoveryFolder&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    const std::string& owner() const { return owner_; }

    // Makes the folder and takes this program's lock; the failure (read-only,
    // full, not a folder) otherwise. Later calls give the first outcome.
    IoStatus open();

    // Copies of programs that no longer run, the newest first.
    std::vector<LeftCopy> leftCopies() const;
    // Makes a left copy this program's own, so that it lasts until the song
    // is saved; false when it could not be moved.
    bool adopt(const LeftCopy& copy);
    static void discard(const LeftCopy& copy);

    IoStatus write(std::span<const std::uint8_t> image, const RecoveredPaths& paths);
    void remove();
    bool hasCopy() const;

private:
    std::filesystem::path fileOf(const std::string& owner, const char* extension) const;

    std::filesystem::path folder_;
    std::string owner_;
    int lockFd_ = -1;
    std::optional<IoStatus> opened_;
};

}  // namespace trelvo
