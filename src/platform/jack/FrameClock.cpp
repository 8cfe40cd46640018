#include "platform/jack/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace trelvo {

namespace {

// What of `value` lies outside [-band, band].
double beyond(double value, double band) {
    if (value > band) return value - band;
    if (value < -band) return value + band;
    return 0;
}

}  // namespace

void FrameClock::anchor(const Reading& reading) noexcept {
    anchored_ = true;
    ++anchors_;
    anchorTime_ = reading.time;
    anchorFrame_ = reading.frame;
    expectedFrame_ = anchorFrame_ + reading.frames;
    lastTime_ = reading.time;
    readings_ = 0;
    meanSeconds_ = meanFrames_ = varSeconds_ = covariance_ = phaseError_ = 0;
    fit(0, 0, 1);
    mapping_ = {reading.time, static_cast<double>(anchorFrame_), settings_.sampleRate * 1e-9};
}

void FrameClock::fit(double seconds, double frames, double weight) noexcept {
    ++readings_;
    const double ds = seconds - meanSeconds_;
    const double df = frames - meanFrames_;
    meanSeconds_ += weight * ds;
    meanFrames_ += weight * df;
    varSeconds_ = (1 - weight) * (varSeconds_ + weight * ds * ds);
    covariance_ = (1 - weight) * (covariance_ + weight * ds * df);
}

void FrameClock::observe(const Reading& reading) noexcept {
    // Only a counter that goes on where the last period ended continues the line.
    if (!anchored_ || reading.frame != static_cast<std::uint32_t>(expectedFrame_)) {
        anchor(reading);
        return;
    }
    const std::int64_t frame = expectedFrame_;
    const double predicted = mapping_.exactFrameOf(reading.time);
    if (std::abs(static_cast<double>(frame) - predicted) >
        settings_.reanchorPeriods * reading.frames) {
        anchor(reading);
        return;
    }

    const double elapsed = std::max(0.0, static_cast<double>(reading.time - lastTime_) * 1e-9);
    const double seconds = static_cast<double>(reading.time - anchorTime_) * 1e-9;
    // Equal weights until the window is full, then an exponential fade.
    const double weight = std::min(
        1.0, std::max(1.0 / static_cast<double>(readings_ + 1), elapsed / settings_.windowSeconds));
    fit(seconds, static_cast<double>(frame - anchorFrame_), weight);

    const double nominal = settings_.sampleRate;
    double rate = nominal;
    const double span = std::min(seconds, settings_.windowSeconds);
    if (varSeconds_ > 0 && span > 0) {
        const double excess =
            beyond(covariance_ / varSeconds_ - nominal, settings_.wanderFrames / span);
        const double limit = nominal * settings_.maxRateDeviation;
        rate = nominal + std::clamp(excess, -limit, limit);
    }

    // The phase: how far the readings lie from this clock, over the last
    // few seconds.
    const double phaseWeight = std::min(
        1.0, std::max(1.0 / static_cast<double>(readings_), elapsed / settings_.phaseSeconds));
    phaseError_ += phaseWeight * (static_cast<double>(frame) - predicted - phaseError_);
    const double most = settings_.correctionPerSecond * elapsed;
    const double step = std::clamp(beyond(phaseError_, settings_.deadbandFrames), -most, most);
    phaseError_ -= step;

    mapping_ = {reading.time, predicted + step, rate * 1e-9};
    expectedFrame_ = frame + reading.frames;
    lastTime_ = reading.time;
}

}  // namespace trelvo
