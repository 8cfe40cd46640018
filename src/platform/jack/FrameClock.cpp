#include "platform/jack/FrameClock.h"

#include <algorithm>
#include <cmath>

namespace trelvo {

void FrameClock::start(std::int64_t frame, std::int64_t time) noexcept {
    ++locks_;
    originTime_ = time;
    originFrame_ = frame;
    readings_ = 0;
    meanSeconds_ = meanFrames_ = varSeconds_ = covariance_ = 0;
    add(frame, time, 1);
}

void FrameClock::add(std::int64_t frame, std::int64_t time, double weight) noexcept {
    ++readings_;
    const double ds = static_cast<double>(time - originTime_) * 1e-9 - meanSeconds_;
    const double df = static_cast<double>(frame - originFrame_) - meanFrames_;
    meanSeconds_ += weight * ds;
    meanFrames_ += weight * df;
    varSeconds_ = (1 - weight) * (varSeconds_ + weight * ds * ds);
    covariance_ = (1 - weight) * (covariance_ + weight * ds * df);
}

double FrameClock::rate() const noexcept {
    const double nominal = settings_.sampleRate;
    if (varSeconds_ <= 0) return nominal;
    // Over a short span the readings' wobble looks like a rate: the fitted
    // rate counts by how much the span outgrows rateSpanSeconds.
    const double prior = settings_.rateSpanSeconds * settings_.rateSpanSeconds / 12;
    const double fitted = nominal + (covariance_ - nominal * varSeconds_) / (varSeconds_ + prior);
    const double limit = nominal * settings_.maxRateDeviation;
    return std::clamp(fitted, nominal - limit, nominal + limit);
}

double FrameClock::predict(std::int64_t time) const noexcept {
    const double seconds = static_cast<double>(time - originTime_) * 1e-9;
    return static_cast<double>(originFrame_) + meanFrames_ + rate() * (seconds - meanSeconds_);
}

void FrameClock::observe(const Reading& reading, std::uint32_t frames) noexcept {
    if (!started_) {
        started_ = true;
        unwrapped_ = reading.frame;
        start(unwrapped_, reading.time);
    } else {
        unwrapped_ += static_cast<std::int32_t>(reading.frame - lastFrame_);
        const double off = static_cast<double>(unwrapped_) - predict(reading.time);
        if (xrunChecks_ > 0) {
            --xrunChecks_;
            const double band = std::max(settings_.xrunRelockFrames, frames / 512.0);
            const int side = off > band ? 1 : off < -band ? -1 : 0;
            if (side == 0 || (xrunOff_ != 0 && side != (xrunOff_ > 0 ? 1 : -1))) {
                xrunChecks_ = 0;  // on the line: nothing moved
                xrunOff_ = 0;
            } else {
                if (xrunOff_ == 0) {
                    xrunFrame_ = unwrapped_;
                    xrunTime_ = reading.time;
                }
                xrunOff_ += side;
                if (std::abs(xrunOff_) == settings_.xrunReadings) {
                    // Moved: the readings since the xrun make the new line.
                    xrunChecks_ = 0;
                    xrunOff_ = 0;
                    suspect_ = false;
                    start(xrunFrame_, xrunTime_);
                    add(unwrapped_, reading.time, 0.5);
                    lastFrame_ = reading.frame;
                    lastTime_ = reading.time;
                    mapping_ = {reading.time, predict(reading.time), rate() * 1e-9};
                    return;
                }
            }
        }
        if (std::abs(off) <= settings_.relockFrames) {
            suspect_ = false;
            const double elapsed =
                std::max<double>(0, static_cast<double>(reading.time - lastTime_) * 1e-9);
            // Equal weights until the window is full, then an exponential fade.
            const double weight =
                std::min(1.0, std::max(1.0 / static_cast<double>(readings_ + 1),
                                       elapsed / settings_.windowSeconds));
            add(unwrapped_, reading.time, weight);
        } else if (suspect_) {
            // Two in a row: the server's frames moved against the clock.
            suspect_ = false;
            start(suspectFrame_, suspectTime_);
            add(unwrapped_, reading.time, 0.5);
        } else {
            suspect_ = true;
            suspectFrame_ = unwrapped_;
            suspectTime_ = reading.time;
            ++outliers_;
        }
    }
    lastFrame_ = reading.frame;
    lastTime_ = reading.time;
    mapping_ = {reading.time, predict(reading.time), rate() * 1e-9};
}

}  // namespace trelvo
