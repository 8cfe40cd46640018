/*
 * Sorts outgoing messages into the current period or a waiting table. Each period runs from
 * beginPeriod, which sets the frame range and mapping and pulls in waiting messages that are now
 * due, through the offers, to finishPeriod, which sorts what was placed. Both tables are filled
 * without regard to order, since the sort restores it from the offering number each message
 * carries.
 */
#include "platform/jack/OutputSchedule.h"

#include <algorithm>
#include <cstring>

namespace trelvo {

namespace {

// The unsigned subtraction wraps and the cast gives it a sign: frame 5 against start 4294967290 is
// 11 frames later, not far in the past. This holds for distances below 2^31 frames.
std::int32_t framesAfter(std::uint32_t frame, std::uint32_t start) {
    return static_cast<std::int32_t>(frame - start);
}

}  // namespace

OutputSchedule::OutputSchedule(std::size_t pendingCapacity, std::size_t placedCapacity)
    : pendingCapacity_(pendingCapacity),
      placedCapacity_(placedCapacity),
      pending_(std::make_unique<Pending[]>(pendingCapacity)),
      placed_(std::make_unique<Placed[]>(placedCapacity)) {}

void OutputSchedule::beginPeriod(std::uint32_t start, std::uint32_t frames,
                                 const FrameMapping& mapping) noexcept {
    start_ = start;
    frames_ = frames;
    mapping_ = mapping;
    placedCount_ = 0;
    std::size_t i = 0;
    // A removed entry is replaced by the last one, so i stays put to examine the newcomer. With A
    // due, B later and C due, A is placed, C moves into its slot and is placed, then B moves there
    // and stays. If the period fills up, the remaining due messages wait and count as late next
    // time.
    while (i < pendingCount_ && placedCount_ < placedCapacity_) {
        const Pending& waiting = pending_[i];
        if (!dueInPeriod(waiting.due, false)) {
            ++i;
            continue;
        }
        place(waiting.due, false, waiting.order, {waiting.bytes.data(), waiting.size}, nullptr);
        pending_[i] = pending_[--pendingCount_];
    }
}

bool OutputSchedule::dueInPeriod(std::int64_t due, bool now) const noexcept {
    // Late messages give a negative distance and so are due as well. With start 1000 and 256
    // frames, frame 1255 is due and frame 1256 waits.
    return now || framesAfter(mapping_.frameOf(due), start_) < static_cast<std::int32_t>(frames_);
}

bool OutputSchedule::offerShort(std::int64_t due, bool now,
                                std::span<const std::uint8_t> bytes) noexcept {
    const std::size_t size = std::min(bytes.size(), kShortBytes);
    if (dueInPeriod(due, now)) {
        if (placedCount_ == placedCapacity_) {
            ++droppedFull_;
            return false;
        }
        place(due, now, nextOrder_++, bytes.first(size), nullptr);
        return true;
    }
    if (pendingCount_ == pendingCapacity_) {
        ++droppedFull_;
        return false;
    }
    Pending& waiting = pending_[pendingCount_++];
    waiting.due = due;
    waiting.order = nextOrder_++;
    waiting.size = static_cast<std::uint8_t>(size);
    std::memcpy(waiting.bytes.data(), bytes.data(), size);
    return true;
}

bool OutputSchedule::placeLong(std::int64_t due, bool now,
                               std::span<const std::uint8_t> bytes) noexcept {
    if (placedCount_ == placedCapacity_ || !dueInPeriod(due, now)) return false;
    place(due, now, nextOrder_++, bytes, bytes.data());
    return true;
}

// Callers check for a free slot first. With a null external the bytes are copied inline, so they
// must not exceed kShortBytes.
void OutputSchedule::place(std::int64_t due, bool now, std::uint64_t order,
                           std::span<const std::uint8_t> bytes,
                           const std::uint8_t* external) noexcept {
    Placed& out = placed_[placedCount_++];
    out.lateness = now ? 0 : framesAfter(mapping_.frameOf(due), start_);
    out.offset = static_cast<std::uint32_t>(std::max(out.lateness, 0));
    out.order = order;
    out.size = static_cast<std::uint32_t>(bytes.size());
    out.external = external;
    if (external == nullptr) std::memcpy(out.inlineBytes.data(), bytes.data(), bytes.size());
}

std::span<const OutputSchedule::Placed> OutputSchedule::finishPeriod() noexcept {
    // The keys are unique (order is), so this unstable sort is deterministic
    // and keeps the offering order among equal times; std::stable_sort may
    // allocate.
    std::sort(placed_.get(), placed_.get() + placedCount_, [](const Placed& a, const Placed& b) {
        // Late messages share offset 0, so lateness separates them: -40 goes out before 0.
        if (a.offset != b.offset) return a.offset < b.offset;
        if (a.lateness != b.lateness) return a.lateness < b.lateness;
        return a.order < b.order;
    });
    return {placed_.get(), placedCount_};
}

void OutputSchedule::clear() noexcept {
    pendingCount_ = 0;
    placedCount_ = 0;
}

}  // namespace trelvo
