#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sync/SyncService.h"

namespace trelvo::test {

// A sync service that writes every call into a log ("connect", "locate 2.5",
// "start", ...) and replies to a start as told: by default with the start's
// acknowledgement, at once. Requests of other programs are delivered with
// deliver(), from any thread.
class FakeSyncService final : public SyncService {
public:
    std::vector<std::string> log;
    bool refuseConnect = false;
    // What start() puts on the port; none stands for a service that never
    // answers.
    std::optional<SyncRequest> replyToStart = SyncRequest{sync_request::kStartAcknowledged};

    bool connect() override {
        log.emplace_back("connect");
        return !refuseConnect;
    }
    void disconnect() override { log.emplace_back("disconnect"); }
    void locate(double seconds) override { log.push_back("locate " + format(seconds)); }
    void start() override {
        log.emplace_back("start");
        if (replyToStart) deliver(*replyToStart);
    }
    void stop() override { log.emplace_back("stop"); }
    void answer(const SyncRequest& query) override {
        log.push_back("answer " + std::to_string(query.replyTo));
    }

    std::optional<SyncRequest> takeRequest() override {
        const std::lock_guard lock(mutex_);
        if (requests_.empty()) return std::nullopt;
        SyncRequest request = requests_.front();
        requests_.pop_front();
        return request;
    }
    WakeSignal& requestSignal() override { return signal_; }

    void deliver(const SyncRequest& request) {
        {
            const std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        signal_.raise();
    }
    std::size_t waiting() const {
        const std::lock_guard lock(mutex_);
        return requests_.size();
    }

private:
    static std::string format(double seconds) {
        std::string text = std::to_string(seconds);
        while (text.size() > 1 && text.back() == '0')
            text.pop_back();
        if (text.back() == '.') text.pop_back();
        return text;
    }

    mutable std::mutex mutex_;
    std::deque<SyncRequest> requests_;
    WakeSignal signal_;
};

}  // namespace trelvo::test
