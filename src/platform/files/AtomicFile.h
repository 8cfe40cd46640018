#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trelvo {

// Outcome of a file operation: 0 or the errno that stopped it.
struct IoStatus {
    int errorNumber = 0;

    bool ok() const { return errorNumber == 0; }
    // The system's text for the error ("No space left on device").
    std::string message() const;
};

// Writes a file so that a failure at any point leaves the previous file as it
// was: the data goes to a temporary file beside the target, is flushed to disk
// and then renamed over the target. The target's folder must exist: a missing
// one fails with the system's error and is not made (a mistyped folder is the
// user's to fix). A writer that is destroyed without commit() removes its
// temporary file.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path target);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Once a call has failed, later calls do nothing and return that failure.
    IoStatus write(std::string_view bytes);
    IoStatus commit();

    const IoStatus& status() const { return status_; }

private:
    void discard();

    std::filesystem::path target_;
    std::string temporaryPath_;
    int fd_ = -1;
    IoStatus status_;
};

// One-shot form of AtomicFileWriter.
IoStatus writeFileAtomically(const std::filesystem::path& target, std::string_view contents);

}  // namespace trelvo
