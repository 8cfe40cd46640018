#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "midi/MidiNode.h"
#include "platform/clock/FakeClock.h"
#include "platform/virtual/InProcessRouter.h"
#include "support/TestProject.h"

namespace trelvo::test {

// A project whose output ports 0..3 are linked through the in-process
// router to clusters "synth0".."synth3", each with a receiver that records
// what reaches it:
//     RoutedProject studio;  ...;  studio.received(1)
class RoutedProject {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr int kLinkedPorts = 4;

    RoutedProject() {
        project.setMidiOutput(node);
        for (int port = 0; port < kLinkedPorts; ++port) {
            const std::string cluster = "synth" + std::to_string(port);
            router.addReceiver(cluster, [this, port](ClockTime, std::span<const std::uint8_t> bytes) {
                std::lock_guard lock(mutex_);
                received_[static_cast<std::size_t>(port)].emplace_back(bytes.begin(), bytes.end());
            });
            project.ports.output(port).clusterName.assign(cluster);
            node.openOutputLink(port, cluster);
        }
    }

    // Everything that reached the port's cluster, in order.
    std::vector<Bytes> received(int port) const {
        std::lock_guard lock(mutex_);
        return received_[static_cast<std::size_t>(port)];
    }
    void clearReceived() {
        std::lock_guard lock(mutex_);
        for (auto& list : received_)
            list.clear();
    }

    FakeClock clock;
    InProcessRouter router{clock};
    TestProject song;
    Project& project = song.project;
    MidiNode node{&router, song.project.songPosition, 4096};

private:
    mutable std::mutex mutex_;
    std::vector<Bytes> received_[kLinkedPorts];
};

}  // namespace trelvo::test
