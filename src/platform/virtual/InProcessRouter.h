#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/midi/MidiRouter.h"

namespace trelvo {

// A routing service inside the process, for tests and machines without a
// MIDI server. Clusters are named meeting points: senders and receivers link
// to them by name, and linking to a name nobody made yet makes the cluster
// (it is then listed like one made with addCluster). Clusters are listed in
// the order they came to exist.
//
// Besides the program's links, a test attaches external receivers (a synth
// that records what reaches a cluster) and sends as an external sender (a
// keyboard playing into a cluster). Every message sent into a cluster reaches
// the cluster's external receivers and the program's input links joined to
// it, so a message from a program output link comes back in on an input link
// of the same cluster, as through a cable.
//
// Delivery is synchronous: send() and sendToCluster() call every receiver and
// the input sink in the sender's thread before they return, under one mutex
// that serialises all senders. That makes order and times exact for tests;
// it also means this backend is not for realtime use, and a receiver or the
// sink must not call back into the router. drain() has nothing to wait for.
class InProcessRouter final : public MidiRouter {
public:
    using ReceiverId = std::uint64_t;
    // Called with the message's due time (kSendNow replaced by the clock's
    // time at sending) and its bytes, valid only during the call.
    using Receiver = std::function<void(ClockTime due, std::span<const std::uint8_t> bytes)>;

    explicit InProcessRouter(Clock& clock);
    InProcessRouter(const InProcessRouter&) = delete;
    InProcessRouter& operator=(const InProcessRouter&) = delete;

    // Makes the cluster unless it exists already.
    void addCluster(std::string_view name);
    // Links to this cluster fail from now on (an endpoint that refuses
    // connections); links already open stay.
    void refuseLinks(std::string_view name);

    // An external receiver on the cluster (made when unknown); ids start at 1.
    ReceiverId addReceiver(std::string_view cluster, Receiver receiver);
    // False when no receiver has that id.
    bool removeReceiver(ReceiverId id);

    // An external sender: the message reaches the program's input links on
    // the cluster stamped with `arrival` (now when kSendNow), and the
    // cluster's external receivers with the same time. A cluster that doesn't
    // exist has nobody to reach: false.
    bool sendToCluster(std::string_view cluster, std::span<const std::uint8_t> bytes,
                       ClockTime arrival = kSendNow);

    // MidiRouter
    std::string_view backendName() const override { return "internal"; }
    Clock& clock() override { return clock_; }
    std::vector<std::string> clusters() override;
    void setInputSink(MidiInputSink* sink) override;
    bool openOutput(int port, std::string_view cluster) override;
    void closeOutput(int port) override;
    bool outputOpen(int port) const override;
    bool openInput(int port, std::string_view cluster) override;
    void closeInput(int port) override;
    bool inputOpen(int port) const override;
    // Also false for an empty message.
    bool send(int port, ClockTime due, std::span<const std::uint8_t> message) override;
    void drain(ClockDuration) override {}

private:
    static constexpr int kNoCluster = -1;

    struct Cluster {
        std::string name;
        bool refusesLinks = false;
    };
    struct ExternalReceiver {
        ReceiverId id;
        int cluster;
        Receiver receive;
    };

    // The helpers below expect mutex_ held.
    int findCluster(std::string_view name) const;
    int findOrMakeCluster(std::string_view name);
    bool link(std::array<int, kRouterPorts>& links, int port, std::string_view cluster);
    void deliver(int cluster, ClockTime time, std::span<const std::uint8_t> bytes);

    static bool validPort(int port) { return port >= 0 && port < kRouterPorts; }

    Clock& clock_;
    mutable std::mutex mutex_;
    std::vector<Cluster> clusters_;
    std::vector<ExternalReceiver> receivers_;
    ReceiverId nextReceiverId_ = 1;
    MidiInputSink* sink_ = nullptr;
    std::array<int, kRouterPorts> outputs_;
    std::array<int, kRouterPorts> inputs_;
};

}  // namespace trelvo
