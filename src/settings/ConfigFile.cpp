/*
 * Reads a regular file through a POSIX descriptor and hands back its content only once the end has
 * been reached.
 */
#include "settings/ConfigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace trelvo {

std::optional<std::string> readConfigFile(const std::filesystem::path& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; the type check follows.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;

    std::optional<std::string> text;
    struct stat info {};
    // Checking the open descriptor, not the path, ties the answer to the very file that is read.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string content;
        char buffer[4096];
        for (;;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count < 0) break;
            if (count == 0) {
                // Set only at end of file; a read error leaves text empty and drops what was
                // gathered.
                text = std::move(content);
                break;
            }
            content.append(buffer, static_cast<std::size_t>(count));
        }
    }
    ::close(fd);
    return text;
}

}  // namespace trelvo
