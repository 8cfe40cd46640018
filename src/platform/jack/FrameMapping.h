#pragma once

#include <cmath>
#include <cstdint>

namespace trelvo {

// A straight line from times on the router's clock (nanoseconds) to the
// server's frames, fixed for one period. The frame is kept unwrapped and
// fractional; frameOf gives the server's 32-bit counter value.
struct FrameMapping {
    std::int64_t time = 0;  // where the line is pinned
    double frame = 0;       // the frame at `time`
    double framesPerNs = 0;

    double exactFrameOf(std::int64_t due) const noexcept {
        return frame + static_cast<double>(due - time) * framesPerNs;
    }
    // The nearest frame, modulo 2^32 as the server counts. For one mapping
    // a later due never gets an earlier frame.
    std::uint32_t frameOf(std::int64_t due) const noexcept {
        return static_cast<std::uint32_t>(
            static_cast<std::int64_t>(std::floor(exactFrameOf(due) + 0.5)));
    }
    // The time `frame` (the server's counter, within 2^31 frames of the
    // line's) lies at on this line.
    std::int64_t timeOf(std::uint32_t counter) const noexcept {
        const double whole = std::floor(frame);
        const auto wrapped = static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
        const double frames = static_cast<double>(static_cast<std::int32_t>(counter - wrapped)) -
                              (frame - whole);
        return time + std::llround(frames / framesPerNs);
    }
    FrameMapping shifted(double frames) const noexcept {
        return {time, frame + frames, framesPerNs};
    }
};

}  // namespace trelvo
