/*
 * Keeps a recovery copy of the song for each program run in one shared folder, with files named
 * after the run's owner string. A held lock on the owner's lock file marks a run as alive, so
 * leftCopies() can pick out the copies of ended runs for adopt() or discard(). write() calls
 * open() itself, which takes this run's lock before its first copy appears.
 */
#include "files/RecoveryFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <system_error>

namespace trelvo {

namespace {

constexpr const char* kCopyExtension = ".trelvo";
constexpr const char* kPathsExtension = ".paths";
constexpr const char* kLockExtension = ".lock";

// Unique among the programs that run at once and those that ran before: the
// process id alone comes back after a restart.
std::string newOwner() {
    // Process 4242 at 1700000000000000 microseconds gives "4242-1700000000000000". The name holds
    // no dot, so stem() in leftCopies() gives the owner back whole.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(::getpid()) + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

// Two lines: the project path and the MIDI file path.
std::string formatPaths(const RecoveredPaths& paths) {
    // An empty path keeps its line, so the MIDI file path is still read from the second one.
    return paths.projectPath + "\n" + paths.midiFilePath + "\n";
}

// A missing file leaves both paths empty.
RecoveredPaths readPaths(const std::filesystem::path& file) {
    RecoveredPaths paths;
    std::ifstream in(file);
    std::getline(in, paths.projectPath);
    std::getline(in, paths.midiFilePath);
    return paths;
}

// Whether a program still holds the owner's lock. A missing lock file, or one
// that can be locked, belongs to no running program.
bool ownerRuns(const std::filesystem::path& lock) {
    // Without O_CREAT, asking about an owner makes no lock file.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB keeps this from waiting for a running program. A lock obtained here goes again with
    // the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

}  // namespace

// An empty variable counts as unset. With XDG_STATE_HOME "state" and HOME "/home/u" the result is
// /home/u/.local/state/trelvo.
std::optional<std::filesystem::path> recoveryFolderFor(const EnvironmentLookup& environment) {
    // A relative XDG_STATE_HOME is invalid and ignored, as the base directory
    // rules ask.
    if (const auto state = environment("XDG_STATE_HOME");
        state && !state->empty() && state->front() == '/')
        return std::filesystem::path(*state) / "trelvo";
    if (const auto home = environment("HOME"); home && !home->empty())
        return std::filesystem::path(*home) / ".local/state/trelvo";
    return std::nullopt;
}

RecoveryFolder::RecoveryFolder(std::filesystem::path folder)
    : folder_(std::move(folder)), owner_(newOwner()) {}

RecoveryFolder::~RecoveryFolder() {
    // Without the lock there is no lock file to take away. The copy itself stays unless remove()
    // was called, and then counts as left behind.
    if (lockFd_ < 0) return;
    std::error_code ignored;
    std::filesystem::remove(fileOf(owner_, kLockExtension), ignored);
    ::close(lockFd_);
}

std::filesystem::path RecoveryFolder::fileOf(const std::string& owner,
                                             const char* extension) const {
    return folder_ / (owner + extension);
}

IoStatus RecoveryFolder::open() {
    // A failure is remembered too, so a folder that could not be opened is not tried again.
    if (opened_) return *opened_;
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return *(opened_ = IoStatus{error.value()});
    lockFd_ = ::open(fileOf(owner_, kLockExtension).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0) return *(opened_ = IoStatus{errno});
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, since close() may change errno.
        const int failure = errno;
        ::close(lockFd_);
        lockFd_ = -1;
        return *(opened_ = IoStatus{failure});
    }
    return *(opened_ = IoStatus{});
}

std::vector<LeftCopy> RecoveryFolder::leftCopies() const {
    std::vector<LeftCopy> copies;
    std::error_code error;
    // A folder that doesn't exist gives an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::filesystem::path& file = entry.path();
        // The copy's file stands for its owner; paths and lock files alone are not listed.
        if (file.extension() != kCopyExtension || !entry.is_regular_file(error)) continue;
        const std::string owner = file.stem().string();
        if (owner == owner_ || ownerRuns(fileOf(owner, kLockExtension))) continue;
        LeftCopy copy{owner, file, entry.last_write_time(error),
                      readPaths(fileOf(owner, kPathsExtension))};
        copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(),
              [](const LeftCopy& a, const LeftCopy& b) { return a.written > b.written; });
    return copies;
}

// Needs open() to have succeeded: without this run's lock, other programs would take the adopted
// copy for a left one. A copy without a paths file is still adopted, as the second rename decides
// the result.
bool RecoveryFolder::adopt(const LeftCopy& copy) {
    std::error_code error;
    std::filesystem::rename(fileOf(copy.owner, kPathsExtension), fileOf(owner_, kPathsExtension),
                            error);
    std::filesystem::rename(copy.project, fileOf(owner_, kCopyExtension), error);
    if (error) return false;
    std::filesystem::remove(fileOf(copy.owner, kLockExtension), error);
    return true;
}

void RecoveryFolder::discard(const LeftCopy& copy) {
    std::error_code ignored;
    const std::filesystem::path folder = copy.project.parent_path();
    // The copy goes first: once it is gone, leftCopies() no longer lists the owner, even if the
    // other files stay.
    std::filesystem::remove(copy.project, ignored);
    std::filesystem::remove(folder / (copy.owner + kPathsExtension), ignored);
    std::filesystem::remove(folder / (copy.owner + kLockExtension), ignored);
}

IoStatus RecoveryFolder::write(std::span<const std::uint8_t> image, const RecoveredPaths& paths) {
    if (const IoStatus status = open(); !status.ok()) return status;
    // The paths first: a copy is never newer than the paths beside it.
    const IoStatus written =
        writeFileAtomically(fileOf(owner_, kPathsExtension), formatPaths(paths));
    // The previous copy stays when the paths can't be written.
    if (!written.ok()) return written;
    return writeFileAtomically(fileOf(owner_, kCopyExtension),
                               {reinterpret_cast<const char*>(image.data()), image.size()});
}

// The lock stays held, so write() can follow.
void RecoveryFolder::remove() {
    std::error_code ignored;
    std::filesystem::remove(fileOf(owner_, kCopyExtension), ignored);
    std::filesystem::remove(fileOf(owner_, kPathsExtension), ignored);
}

bool RecoveryFolder::hasCopy() const {
    std::error_code ignored;
    return std::filesystem::exists(fileOf(owner_, kCopyExtension), ignored);
}

}  // namespace trelvo
