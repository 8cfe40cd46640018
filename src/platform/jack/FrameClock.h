#pragma once

#include <cstdint>

#include "platform/jack/FrameMapping.h"

namespace trelvo {

// The process callback's line from times on the router's clock to the
// server's frames. Each period brings JACK's own estimate of when its first
// frame began (its delay-locked loop, moved onto the router's clock); that
// estimate wobbles by a frame or two from period to period, more with long
// periods, so the line is a least-squares fit over the last few seconds of
// readings (exponentially weighted), evaluated at the latest one: within a
// fraction of a frame of the server's true line at any period, and never a
// jump between consecutive periods. Its rate starts at the nominal one and
// follows the fit as the readings span seconds: the clock the router reads
// and the one the server counts frames by need not run at the same rate.
//
// Periods the callback never saw (the server skipped them) leave the
// readings on the same line: the frame counter and the clock both moved on.
// When the server's frames really move against the clock (a driver that
// fell behind and starts afresh), the readings leave the line: two readings
// in a row further off than `relockFrames` start a new fit from them, so the
// clock locks again within a few periods. A single reading that far off is
// left out. After the server reported an xrun, smaller moves count too:
// `xrunReadings` readings in a row off to one side by more than
// `xrunRelockFrames` (at least; more with long periods, whose readings
// wander further) start a new fit.
//
// Nothing here allocates or blocks: it runs inside the realtime callback.
class FrameClock {
public:
    struct Settings {
        double sampleRate = 48000;    // frames per second, nominal
        double windowSeconds = 30;    // of the fit
        double relockFrames = 8;      // readings further off than this leave the line
        double maxRateDeviation = 1e-3;  // the fitted rate stays within this of the nominal one
        double rateSpanSeconds = 1;   // a rate fitted over less counts for little
        double xrunRelockFrames = 2;  // after an xrun; or a 512th of the period, if more
        int xrunReadings = 3;
    };

    // One period: its first frame and the time that frame began.
    struct Reading {
        std::uint32_t frame = 0;
        std::int64_t time = 0;
    };

    FrameClock() : FrameClock(Settings{}) {}
    explicit FrameClock(const Settings& settings) : settings_(settings) {}

    // `frames`: the period's length.
    void observe(const Reading& reading, std::uint32_t frames) noexcept;
    // The server reported an xrun: the next readings tell whether its
    // frames moved against the clock.
    void xrunReported() noexcept { xrunChecks_ = settings_.xrunReadings; xrunOff_ = 0; }

    // The line for the period of the latest reading.
    const FrameMapping& mapping() const noexcept { return mapping_; }
    // How often a fit was started, the first one included.
    std::uint64_t locks() const noexcept { return locks_; }
    // Readings left out as lying off the line.
    std::uint64_t outliers() const noexcept { return outliers_; }

private:
    void start(std::int64_t frame, std::int64_t time) noexcept;
    void add(std::int64_t frame, std::int64_t time, double weight) noexcept;
    double predict(std::int64_t time) const noexcept;
    double rate() const noexcept;  // frames per second

    Settings settings_;
    bool started_ = false;
    std::uint64_t locks_ = 0;
    std::uint64_t outliers_ = 0;
    FrameMapping mapping_;
    std::uint32_t lastFrame_ = 0;
    std::int64_t unwrapped_ = 0;  // lastFrame_, counted on without wrapping
    std::int64_t lastTime_ = 0;
    // An off reading waiting for a second one to agree.
    bool suspect_ = false;
    std::int64_t suspectFrame_ = 0;
    std::int64_t suspectTime_ = 0;
    // Readings left to look at after an xrun, and how many in a row lay off
    // to one side (its sign), the first of them kept.
    int xrunChecks_ = 0;
    int xrunOff_ = 0;
    std::int64_t xrunFrame_ = 0;
    std::int64_t xrunTime_ = 0;
    // The fit, in seconds and frames from its origin.
    std::int64_t originTime_ = 0;
    std::int64_t originFrame_ = 0;
    std::uint64_t readings_ = 0;
    double meanSeconds_ = 0;
    double meanFrames_ = 0;
    double varSeconds_ = 0;
    double covariance_ = 0;
};

}  // namespace trelvo
