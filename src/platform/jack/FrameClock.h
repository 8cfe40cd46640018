#pragma once

#include <cstdint>

#include "platform/jack/FrameMapping.h"

namespace trelvo {

// The process callback's own idea of which frame a time falls on. The
// server's estimate of when each period began jitters from cycle to cycle
// and wanders around its true line by a frame or two over seconds;
// following it directly would move notes about by as much and let two
// messages of one due time land out of order. This clock is anchored once
// and runs at the nominal rate until a least-squares fit of the readings
// over a long window (exponentially weighted) shows a rate the wander can't
// explain: the fitted rate's difference from the nominal one counts only
// beyond what a couple of frames of wander over the span fitted could make.
// Its phase follows the readings' average distance from it over a few
// seconds only beyond a deadband, by a bounded number of frames per second,
// so consecutive periods see mappings a small fraction of a frame apart and
// a steady server sees one straight line.
//
// It starts afresh on the next reading after reanchor() (an xrun, a new
// period size), when the frame counter does not continue where the last
// period ended, or when a reading lies more than a few periods off.
//
// Nothing here allocates or blocks: it runs inside the realtime callback.
class FrameClock {
public:
    struct Settings {
        double sampleRate = 48000;         // frames per second, nominal
        double windowSeconds = 30;         // of the rate's fit
        double phaseSeconds = 5;           // of the phase's average
        double wanderFrames = 4;           // over the span fitted, what the rate fit discounts
        double maxRateDeviation = 1e-3;    // the rate is kept within this of the nominal one
        double deadbandFrames = 3;         // the phase follows the fit only beyond this
        double correctionPerSecond = 1.0;  // frames the phase may move per second
        double reanchorPeriods = 4;        // a reading this far off starts afresh
    };

    // One period: its first frame and length, and the server's estimate of
    // the time that frame began, moved onto the router's clock.
    struct Reading {
        std::uint32_t frame = 0;
        std::uint32_t frames = 0;
        std::int64_t time = 0;
    };

    FrameClock() : FrameClock(Settings{}) {}
    explicit FrameClock(const Settings& settings) : settings_(settings) {}

    void observe(const Reading& reading) noexcept;
    // The next reading anchors the clock afresh.
    void reanchor() noexcept { anchored_ = false; }

    bool anchored() const noexcept { return anchored_; }
    // The mapping for the period of the latest reading.
    const FrameMapping& mapping() const noexcept { return mapping_; }
    // How often the clock was anchored, the first time included.
    std::uint64_t anchors() const noexcept { return anchors_; }
    // The rate in use, frames per second.
    double rate() const noexcept { return mapping_.framesPerNs * 1e9; }

private:
    void anchor(const Reading& reading) noexcept;
    void fit(double seconds, double frames, double weight) noexcept;

    Settings settings_;
    bool anchored_ = false;
    std::uint64_t anchors_ = 0;
    FrameMapping mapping_;
    // The anchor: the origin of the fit's coordinates.
    std::int64_t anchorTime_ = 0;
    std::int64_t anchorFrame_ = 0;
    // Where the latest period ended, unwrapped, and when it began.
    std::int64_t expectedFrame_ = 0;
    std::uint32_t lastFrame_ = 0;
    std::int64_t lastTime_ = 0;
    // Weighted means and co-moments of (seconds, frames) since the anchor.
    std::uint64_t readings_ = 0;
    double meanSeconds_ = 0;
    double meanFrames_ = 0;
    double varSeconds_ = 0;
    double covariance_ = 0;
    // Readings minus this clock, averaged.
    double phaseError_ = 0;
};

}  // namespace trelvo
