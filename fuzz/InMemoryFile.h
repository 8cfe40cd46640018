#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

namespace trelvo::fuzz {

// An anonymous in-memory file that a reader opens by path like any other:
// each input is written to it in place of the last, with no disk in between.
class InMemoryFile {
public:
    InMemoryFile() : fd_(::memfd_create("trelvo-fuzz", MFD_CLOEXEC)) {
        if (fd_ < 0) std::abort();
        path_ = "/proc/self/fd/" + std::to_string(fd_);
    }
    ~InMemoryFile() { ::close(fd_); }
    InMemoryFile(const InMemoryFile&) = delete;
    InMemoryFile& operator=(const InMemoryFile&) = delete;

    // The path now reads as exactly these bytes.
    const std::string& hold(std::span<const std::uint8_t> bytes) {
        if (::ftruncate(fd_, 0) != 0) std::abort();
        std::size_t written = 0;
        while (written < bytes.size()) {
            const ssize_t n = ::pwrite(fd_, bytes.data() + written, bytes.size() - written,
                                       static_cast<off_t>(written));
            if (n <= 0) std::abort();
            written += static_cast<std::size_t>(n);
        }
        return path_;
    }

private:
    int fd_;
    std::string path_;
};

}  // namespace trelvo::fuzz
