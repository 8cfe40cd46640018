#pragma once

#include <unistd.h>

#include <cstdio>

namespace trelvo::cli {

// The readers print their debugging lines ("Unbekannter Chunk ...") to
// standard output; while a command that prints to standard output reads a
// file, they go to standard error, so that standard output holds nothing
// but the command's own output.
class DebugLinesToStandardError {
public:
    DebugLinesToStandardError() {
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        if (saved_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~DebugLinesToStandardError() {
        std::fflush(stdout);
        if (saved_ < 0) return;
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    DebugLinesToStandardError(const DebugLinesToStandardError&) = delete;
    DebugLinesToStandardError& operator=(const DebugLinesToStandardError&) = delete;

private:
    int saved_ = -1;
};

}  // namespace trelvo::cli
