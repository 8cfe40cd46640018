/*
 * Carries out the recovery folder's writes and removals on a worker thread, so that callers don't
 * wait for the disk. One waiting job, guarded by the mutex, passes from write() or remove() to
 * run(), and a newer job replaces one not yet started. drain() waits until the worker is idle, and
 * takeFailure() hands over the first failed write once.
 */
#include "files/RecoveryWriter.h"

#include <utility>

namespace trelvo {

RecoveryWriter::RecoveryWriter(RecoveryFolder& folder)
    : folder_(folder), thread_([this] { run(); }) {}

RecoveryWriter::~RecoveryWriter() {
    {
        std::lock_guard lock(mutex_);
        // run() still carries out a waiting job before it ends.
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecoveryWriter::write(ChunkBuffer image, RecoveredPaths paths) {
    {
        std::lock_guard lock(mutex_);
        waiting_ = Job{false, std::move(image), std::move(paths)};
    }
    wake_.notify_one();
}

void RecoveryWriter::remove() {
    {
        std::lock_guard lock(mutex_);
        // Replaces a waiting write, which therefore can't bring the copy back afterwards.
        waiting_ = Job{true, std::nullopt, {}};
    }
    wake_.notify_one();
}

void RecoveryWriter::drain() {
    std::unique_lock lock(mutex_);
    // The slot empties when a job starts, so busy_ covers the job until it is finished.
    done_.wait(lock, [this] { return !waiting_ && !busy_; });
}

std::optional<IoStatus> RecoveryWriter::takeFailure() {
    std::lock_guard lock(mutex_);
    if (!failure_ || failureTaken_) return std::nullopt;
    failureTaken_ = true;
    return failure_;
}

void RecoveryWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping, with nothing left to do
        Job job = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        // Callers can leave the next job while this one uses the disk.
        lock.unlock();
        IoStatus status;
        if (job.remove) {
            folder_.remove();
        } else {
            status = folder_.write(job.image->bytes(), job.paths);
        }
        if (!job.remove && status.ok()) written_.fetch_add(1, std::memory_order_release);
        lock.lock();
        busy_ = false;
        if (!status.ok() && !failure_) failure_ = status;
        done_.notify_all();
    }
}

}  // namespace trelvo
