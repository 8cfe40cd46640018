#include "platform/files/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace trelvo {

std::optional<std::string> readRegularFile(const std::filesystem::path& path,
                                           std::size_t maxBytes) {
    // O_NONBLOCK keeps a FIFO from blocking the open; the type check follows.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;

    std::optional<std::string> text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) <= maxBytes) {
        // One read of the size the file has; a file that grows meanwhile is
        // read on in pieces.
        std::string content(static_cast<std::size_t>(info.st_size), '\0');
        std::size_t size = 0;
        for (;;) {
            if (size == content.size()) {
                // Read as big as it was: is that all of it?
                char probe;
                const ssize_t more = ::read(fd, &probe, 1);
                if (more < 0 && errno == EINTR) continue;
                if (more == 0) text = std::move(content);
                if (more <= 0 || content.size() >= maxBytes) break;
                content.resize(std::min(maxBytes, std::max<std::size_t>(content.size() * 2, 4096)));
                content[size++] = probe;
                continue;
            }
            const ssize_t count = ::read(fd, content.data() + size, content.size() - size);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            if (count == 0) {
                content.resize(size);
                text = std::move(content);
                break;
            }
            size += static_cast<std::size_t>(count);
        }
    }
    ::close(fd);
    return text;
}

}  // namespace trelvo
