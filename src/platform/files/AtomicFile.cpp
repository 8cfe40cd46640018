/*
 * Carries one file's bytes through a temporary file to the target. status_ keeps the first failure
 * and blocks later calls, while fd_ and temporaryPath_ tell what still has to be closed and
 * unlinked. discard() works from these two alone, so it can run after any step, and again from the
 * destructor.
 */
#include "platform/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace trelvo {

namespace fs = std::filesystem;

std::string IoStatus::message() const {
    if (errorNumber == 0) return {};
    return std::generic_category().message(errorNumber);
}

namespace {

IoStatus fromErrno() {
    // Zero would read as success, so a failure that left errno unset becomes EIO.
    return IoStatus{errno != 0 ? errno : EIO};
}

// fsync of the folder makes the rename itself survive a crash.
void syncFolder(const fs::path& folder) {
    // A target named without a folder has an empty parent: its entry is in the current directory.
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path target) : target_(std::move(target)) {
    std::string pattern = target_.string() + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ < 0) {
        status_ = fromErrno();
        return;
    }
    temporaryPath_.assign(buffer.data());
    // mkostemp creates 0600; configuration and project files are ordinary
    // user files.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
}

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporaryPath_.empty()) {
        ::unlink(temporaryPath_.c_str());
        temporaryPath_.clear();
    }
}

IoStatus AtomicFileWriter::write(std::string_view bytes) {
    if (!status_.ok()) return status_;
    // Reached after a successful commit(), when fd_ is -1 and status_ still ok.
    if (fd_ < 0) return status_ = IoStatus{EBADF};
    while (!bytes.empty()) {
        ssize_t written = ::write(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            status_ = fromErrno();
            discard();
            return status_;
        }
        // write() may take fewer bytes than asked; the rest goes in the next round.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return status_;
}

IoStatus AtomicFileWriter::commit() {
    if (!status_.ok()) return status_;
    if (fd_ < 0) return status_ = IoStatus{EBADF};
    // Errors of delayed writes (a full disk on some file systems) surface in
    // fsync or close: both must succeed before the old file is replaced.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        status_ = fromErrno();
        discard();
        return status_;
    }
    int fd = fd_;
    // Cleared before the close so that discard() can't close the same number again after an error,
    // when another thread may already have been given it.
    fd_ = -1;
    if (::close(fd) != 0) {
        status_ = fromErrno();
        discard();
        return status_;
    }
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) {
        status_ = fromErrno();
        discard();
        return status_;
    }
    // The temporary name is gone after the rename; clearing it leaves discard() nothing to unlink.
    temporaryPath_.clear();
    syncFolder(target_.parent_path());
    return status_;
}

IoStatus writeFileAtomically(const fs::path& target, std::string_view contents) {
    AtomicFileWriter writer(target);
    // The result can be dropped: a failure stays in status_, and commit() returns it without
    // renaming.
    writer.write(contents);
    return writer.commit();
}

}  // namespace trelvo
