/*
 * Connects the program to the MIDI router, and does nothing harmful when there is none. Outgoing
 * messages are checked, cut to their length and handed to the router with their due time. Incoming
 * ones arrive on the router's thread and are passed on through a queue, with long messages lying
 * in a ring beside it and their queue entry holding only the length. Both are filled in the same
 * order, so the reader has to take or skip one ring message for each long entry.
 */
#include "midi/MidiNode.h"

#include <algorithm>
#include <chrono>

#include "model/ChannelMessages.h"
#include "platform/memory/Allocation.h"

namespace trelvo {

namespace {

// How long closing the links waits for what was sent to leave.
constexpr ClockDuration kDrainTimeout = std::chrono::milliseconds(250);

constexpr std::uint8_t kSysExStatus = 0xF0;

// Bytes of a short message with this status; 0 for what isn't one (data
// bytes, SysEx start and end).
std::size_t shortMessageLength(std::uint8_t status) {
    // Channel messages are settled first: a note-on (0x90) has 3 bytes, a program change (0xC0)
    // has 2. Of the rest, a clock byte (0xF8) gives 1 and a data byte such as 0x40 gives 0.
    if (isChannelStatus(status)) return hasSecondDataByte(status) ? 3 : 2;
    switch (status) {
        case 0xF1:  // time code quarter frame
        case 0xF3:  // song select
            return 2;
        case 0xF2:  // song position pointer
            return 3;
        case 0xF0:
        case 0xF7:
            return 0;
        default:
            return status >= 0xF4 ? 1 : 0;
    }
}

bool validPort(int port) {
    return port >= 0 && port < kRouterPorts;
}

}  // namespace

// Received SysEx bytes, back to back in a ring, and the length of each
// message in a second ring, so that a message may fill the whole buffer.
// The router's thread writes, the thru task reads; indices count up forever
// and are published with release, read with acquire.
struct MidiNode::SysExRing {
    // With no bytes asked for or no memory available the capacity is 0. The ring then refuses each
    // message instead of failing.
    explicit SysExRing(std::size_t bytes)
        : storage(bytes > 0 ? tryAllocateBytes(bytes) : nullptr), capacity(storage ? bytes : 0) {}

    // Producer: true when the message was stored.
    bool write(std::span<const std::uint8_t> message) noexcept {
        const std::uint64_t count = lengthHead.load(std::memory_order_relaxed);
        if (count - lengthTail.load(std::memory_order_acquire) >= lengths.size()) return false;
        const std::uint64_t head = byteHead.load(std::memory_order_relaxed);
        // Head minus tail is what is in use. With a capacity of 1000, a head of 2900 and a tail of
        // 2100, 800 bytes are taken and a message of up to 200 fits.
        if (message.size() > capacity - (head - byteTail.load(std::memory_order_acquire)))
            return false;
        const std::size_t start = static_cast<std::size_t>(head % capacity);
        // A message reaching the end goes on at the start: 200 bytes from index 900 of 1000 are
        // stored as 100 at the end and 100 at the front.
        const std::size_t first = std::min(message.size(), capacity - start);
        std::copy_n(message.begin(), first, bytesAt(start));
        std::copy(message.begin() + static_cast<std::ptrdiff_t>(first), message.end(), bytesAt(0));
        lengths[count % lengths.size()] = static_cast<std::uint32_t>(message.size());
        byteHead.store(head + message.size(), std::memory_order_release);
        // Stored last, because the reader looks at this index to see whether a message waits. By
        // then its bytes and its length are in place.
        lengthHead.store(count + 1, std::memory_order_release);
        return true;
    }

    // Consumer.
    std::size_t waiting() const noexcept {
        const std::uint64_t count = lengthTail.load(std::memory_order_relaxed);
        if (count == lengthHead.load(std::memory_order_acquire)) return 0;
        return lengths[count % lengths.size()];
    }
    // A message longer than the target is cut to fit, yet removed whole, so its tail is lost.
    // Asking for the waiting length first lets the caller provide enough room.
    std::size_t take(std::span<std::uint8_t> into) noexcept {
        const std::size_t length = waiting();
        if (length == 0) return 0;
        const std::uint64_t tail = byteTail.load(std::memory_order_relaxed);
        const std::size_t start = static_cast<std::size_t>(tail % capacity);
        const std::size_t copied = std::min(length, into.size());
        const std::size_t first = std::min(copied, capacity - start);
        std::copy_n(bytesAt(start), first, into.begin());
        std::copy_n(bytesAt(0), copied - first, into.begin() + static_cast<std::ptrdiff_t>(first));
        release(length);
        return copied;
    }
    void skip() noexcept {
        const std::size_t length = waiting();
        if (length != 0) release(length);
    }

    std::uint8_t* bytesAt(std::size_t index) const {
        return reinterpret_cast<std::uint8_t*>(storage.get()) + index;
    }
    // Called once the bytes are no longer needed, as the writer may overwrite them as soon as the
    // tails have moved.
    void release(std::size_t length) noexcept {
        byteTail.store(byteTail.load(std::memory_order_relaxed) + length,
                       std::memory_order_release);
        lengthTail.store(lengthTail.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    // Declared before the capacity, which is set from whether this allocation succeeded; members
    // are initialised in order of declaration.
    ByteBuffer storage;
    const std::size_t capacity;
    // Every SysEx message also takes a receive queue entry, so the queue's
    // size bounds how many can wait.
    std::array<std::uint32_t, MidiNode::kReceiveQueueSize> lengths{};
    // The writer's indices and the reader's are kept on separate cache lines, so that the two
    // threads don't slow each other down.
    alignas(64) std::atomic<std::uint64_t> byteHead{0};
    std::atomic<std::uint64_t> lengthHead{0};
    alignas(64) std::atomic<std::uint64_t> byteTail{0};
    std::atomic<std::uint64_t> lengthTail{0};
};

MidiNode::MidiNode(MidiRouter* router, const std::atomic<Tick>& songPosition,
                   std::size_t sysexBufferBytes)
    : router_(router),
      songPosition_(songPosition),
      sysex_(std::make_unique<SysExRing>(sysexBufferBytes)) {
    // Done last, when the ring exists, since messages may arrive on the router's thread from here
    // on. The router and the song position must outlive this object.
    if (router_ != nullptr) router_->setInputSink(this);
}

MidiNode::~MidiNode() {
    if (router_ == nullptr) return;
    // The links are closed while the sink is still set; only then is the router told to forget
    // this object.
    closeAllLinks();
    router_->setInputSink(nullptr);
}

std::vector<std::string> MidiNode::clusters() const {
    if (router_ == nullptr) return {};
    return router_->clusters();
}

bool MidiNode::openOutputLink(int port, std::string_view cluster) {
    if (router_ == nullptr || !validPort(port)) return false;
    // Lets messages already sent leave by the old link before it is replaced. This can block the
    // caller for up to the timeout.
    if (router_->outputOpen(port)) router_->drain(kDrainTimeout);
    // An empty name means unlinking. It returns false, like a failed opening, because no link
    // exists afterwards.
    if (cluster.empty()) {
        router_->closeOutput(port);
        return false;
    }
    return router_->openOutput(port, cluster);
}

bool MidiNode::openInputLink(int port, std::string_view cluster) {
    if (router_ == nullptr || !validPort(port)) return false;
    if (cluster.empty()) {
        router_->closeInput(port);
        return false;
    }
    return router_->openInput(port, cluster);
}

void MidiNode::closeOutputLink(int port) {
    if (router_ == nullptr || !validPort(port) || !router_->outputOpen(port)) return;
    router_->drain(kDrainTimeout);
    router_->closeOutput(port);
}

void MidiNode::closeInputLink(int port) {
    if (router_ == nullptr || !validPort(port)) return;
    router_->closeInput(port);
}

void MidiNode::closeAllLinks() {
    if (router_ == nullptr) return;
    bool anyOutput = false;
    for (int port = 0; port < kRouterPorts; ++port)
        anyOutput = anyOutput || router_->outputOpen(port);
    // One wait serves the ports together, so closing takes at most one timeout and not one for
    // each open port.
    if (anyOutput) router_->drain(kDrainTimeout);
    for (int port = 0; port < kRouterPorts; ++port) {
        router_->closeOutput(port);
        router_->closeInput(port);
    }
}

bool MidiNode::inputLinked(int port) const {
    return router_ != nullptr && validPort(port) && router_->inputOpen(port);
}

bool MidiNode::linked(int port) const {
    return router_ != nullptr && validPort(port) && router_->outputOpen(port);
}

void MidiNode::sendShortAt(int port, ClockTime due, std::uint8_t status, std::uint8_t data1,
                           std::uint8_t data2) {
    if (router_ == nullptr || !validPort(port)) return;
    // The length comes from the status alone, so a program change leaves out data2 whatever it
    // holds. SysEx is refused here and has to go through sendSysEx.
    const std::size_t length = shortMessageLength(status);
    if (length == 0) return;
    const std::array<std::uint8_t, 3> bytes{status, data1, data2};
    router_->send(port, due, std::span(bytes).first(length));
}

void MidiNode::sendSysEx(int port, std::span<const std::uint8_t> message) {
    if (router_ == nullptr || !validPort(port) || message.empty()) return;
    router_->send(port, kSendNow, message);
}

std::size_t MidiNode::waitingSysExLength() const {
    return sysex_->waiting();
}

std::size_t MidiNode::takeSysEx(std::span<std::uint8_t> into) {
    return sysex_->take(into);
}

void MidiNode::skipSysEx() {
    sysex_->skip();
}

void MidiNode::midiArrived(int inputPort, ClockTime arrival,
                           std::span<const std::uint8_t> bytes) noexcept {
    if (bytes.empty()) return;
    ReceivedMessage message;
    message.inputPort = static_cast<std::uint8_t>(inputPort);
    message.arrival = arrival;
    // The song position is noted on arrival, so a late reader still learns where the song was.
    message.position = songPosition_.load(std::memory_order_relaxed);
    // Anything longer than a short message goes to the SysEx buffer whole,
    // so nothing is cut; the SysEx reception judges what isn't F0..F7.
    const bool sysex = bytes[0] == kSysExStatus || bytes.size() > message.bytes.size();
    // The queue is tested before the ring is written. A message stored without a queue entry would
    // stay in the ring and be taken for the next entry's message.
    if (queue_.full() || (sysex && !sysex_->write(bytes))) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (sysex) {
        // Marks the entry as one whose bytes lie in the ring, even when the long message began
        // with another byte.
        message.bytes[0] = kSysExStatus;
        message.length = 1;
        message.sysexLength = static_cast<std::uint32_t>(bytes.size());
    } else {
        std::copy(bytes.begin(), bytes.end(), message.bytes.begin());
        message.length = static_cast<std::uint8_t>(bytes.size());
    }
    // Pushed after the ring write, so the reader finds the bytes when it sees the entry, and
    // before the signal, so a woken reader finds the entry.
    queue_.push(message);
    arrivals_.raise();
}

}  // namespace trelvo
