#include "platform/files/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        std::string content;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            if (count == 0) {
                text = std::move(content);
                break;
            }
            if (static_cast<std::size_t>(count) > maxBytes - content.size()) break;  // it grew
            content.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return text;
}

}  // namespace trelvo
