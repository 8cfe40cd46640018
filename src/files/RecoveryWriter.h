#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "files/ChunkBuffer.h"
#include "files/RecoveryFolder.h"

namespace trelvo {

// Writes recovery copies on a thread of its own, so that neither the
// application thread nor the player waits for the disk. The application
// thread takes the copy (the project file's bytes, see assembleProjectFile)
// and hands it over; only the newest copy not yet written is kept, and a
// removal drops a copy still waiting. Jobs run in the order given, so a copy
// handed over before a save can't land after the save removed it.
//
// The first failure is kept for the application thread to report once; the
// writer goes on trying with later copies.
class RecoveryWriter {
public:
    explicit RecoveryWriter(RecoveryFolder& folder);
    // Finishes the job in hand and the one waiting, then stops the thread.
    ~RecoveryWriter();
    RecoveryWriter(const RecoveryWriter&) = delete;
    RecoveryWriter& operator=(const RecoveryWriter&) = delete;

    void write(ChunkBuffer image, RecoveredPaths paths);
    void remove();
    // Blocks until every job handed over is done (tests, and a clean quit).
    void drain();

    // The first failure since the last call, once.
    std::optional<IoStatus> takeFailure();
    // Copies written so far.
    std::uint64_t written() const { return written_.load(std::memory_order_acquire); }

private:
    struct Job {
        bool remove = false;
        std::optional<ChunkBuffer> image;
        RecoveredPaths paths;
    };

    void run();

    RecoveryFolder& folder_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::optional<Job> waiting_;
    bool busy_ = false;
    bool stopping_ = false;
    std::optional<IoStatus> failure_;
    bool failureTaken_ = false;
    std::atomic<std::uint64_t> written_{0};
    std::thread thread_;
};

}  // namespace trelvo
