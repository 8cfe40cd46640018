/*
 * Fits a straight line of frames over seconds to readings that tend to come late, and publishes it
 * in mapping_. observe() turns each reading into a point counted from the first one, tests it for
 * a jump and keeps the earliest point of each slot. When a slot ends, closeSlot() refits the line
 * with fitLine(); when a block ends too, closeBlock() and fitRate() first renew the long-term rate
 * that the fit leans on. move() restarts the line at another point but keeps that rate.
 */
#include "platform/jack/FrameClock.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace trelvo {

namespace {

// Fewer slots than this make no fit: the line runs through the earliest.
constexpr std::size_t kFewestForFit = 5;

// Means, variance and covariance of points (seconds, frames): the first
// `n` that `counts` takes.
struct Moments {
    double count = 0;
    double meanSeconds = 0;
    double meanFrames = 0;
    double variance = 0;
    double covariance = 0;
};

// Takes the means first and the deviations from them in a second pass, which loses less precision
// than summing squares of large values. When no point counts, all results stay 0.
template <typename PointAt, typename Counts>
Moments momentsOf(std::size_t n, PointAt pointAt, Counts counts) {
    Moments m;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counts(i)) continue;
        m.count += 1;
        m.meanSeconds += pointAt(i).seconds;
        m.meanFrames += pointAt(i).frames;
    }
    if (m.count == 0) return m;
    m.meanSeconds /= m.count;
    m.meanFrames /= m.count;
    for (std::size_t i = 0; i < n; ++i) {
        if (!counts(i)) continue;
        const double ds = pointAt(i).seconds - m.meanSeconds;
        m.variance += ds * ds;
        m.covariance += ds * (pointAt(i).frames - m.meanFrames);
    }
    m.variance /= m.count;
    m.covariance /= m.count;
    return m;
}

}  // namespace

void FrameClock::xrunReported() noexcept {
    // Starts a watch over the next xrunReadings readings; a further xrun starts it afresh. Minus
    // infinity lets the first of them become the best.
    xrunChecks_ = settings_.xrunReadings;
    xrunBestOff_ = -std::numeric_limits<double>::infinity();
}

void FrameClock::observe(const Reading& reading, std::uint32_t frames) noexcept {
    // The first reading is the origin of both axes, and the line starts at the nominal rate.
    if (!started_) {
        started_ = true;
        ++locks_;
        originTime_ = reading.time;
        originFrame_ = reading.frame;
        lastFrame_ = reading.frame;
        rate_ = lineRate_ = settings_.sampleRate;
        slotStart_ = blockStart_ = 0;
        slotBest_ = {};
        publish(reading, 0);
        return;
    }
    // The step is read as a signed 32-bit number, so the frame counter may wrap: from 4294967290
    // to 10 is 16 frames.
    unwrapped_ += static_cast<std::int32_t>(reading.frame - lastFrame_);
    lastFrame_ = reading.frame;
    const double seconds = static_cast<double>(reading.time - originTime_) * 1e-9;
    const Point at{seconds, static_cast<double>(unwrapped_)};
    // Above 0: the reading lies earlier than the line.
    const double off = at.frames - lineAt(seconds);
    // Until a few slots are in, the line is only the earliest reading yet:
    // the first callbacks of a client just activated run late.
    const bool settled = slotCount_ >= kFewestForFit;

    if (xrunChecks_ > 0) {
        if (off > xrunBestOff_) {
            xrunBestOff_ = off;
            xrunBestAt_ = at;
        }
        if (--xrunChecks_ == 0) {
            // The line moves only if even the earliest watched reading lies behind it by more than
            // the band; one late callback isn't enough. Periods of 2048 frames make the band at
            // least 4.
            const double band = std::max(settings_.xrunRelockFrames, frames / 512.0);
            if (xrunBestOff_ < -band) {
                move(xrunBestAt_);
                publish(reading, seconds);
                return;
            }
        }
    }
    if (settled && off > settings_.relockFrames) {
        // One reading far ahead of the line is set aside as a suspect. If the next is far ahead
        // too, the line moves to the less extreme of the two: after 900 and 700 frames ahead, to
        // the 700.
        if (suspect_) {
            move(off < suspectOff_ ? at : suspectAt_);
        } else {
            suspect_ = true;
            suspectOff_ = off;
            suspectAt_ = at;
            ++outliers_;
        }
        publish(reading, seconds);
        return;
    }
    suspect_ = false;
    // Single callbacks may well be late, so moving back takes a run of lateReadings, and goes to
    // the earliest of them. Until then late readings still take part in the slots.
    if (settled && off < -settings_.relockFrames) {
        if (lateRun_ == 0 || off > lateBestOff_) {
            lateBestOff_ = off;
            lateBestAt_ = at;
        }
        if (++lateRun_ >= settings_.lateReadings) {
            move(lateBestAt_);
            publish(reading, seconds);
            return;
        }
    } else {
        lateRun_ = 0;
    }

    // Long periods: a slot each.
    const double slotLength =
        std::max(settings_.slotSeconds, 0.5 * frames / settings_.sampleRate);
    if (seconds - slotStart_ >= slotLength) {
        // Must come before slotBest_ is replaced: it stores the best point of the slot that has
        // ended, while this reading opens the next.
        closeSlot(seconds);
        slotStart_ = seconds;
        slotBest_ = at;
    } else if (lead(at, lineRate_) > lead(slotBest_, lineRate_)) {
        slotBest_ = at;
    }
    // With few slots the line follows an earlier point at once, without waiting for the slot to
    // end.
    if (slotCount_ < kFewestForFit && slotBest_.frames > lineAt(slotBest_.seconds)) {
        lineSeconds_ = slotBest_.seconds;
        lineFrames_ = slotBest_.frames;
        lineRate_ = rate_;
    }
    publish(reading, seconds);
}

void FrameClock::closeSlot(double now) noexcept {
    if (slotCount_ == kSlots) {
        slotHead_ = (slotHead_ + 1) % kSlots;
        --slotCount_;
    }
    slots_[(slotHead_ + slotCount_) % kSlots] = slotBest_;
    ++slotCount_;
    // The newest slot stays whatever its age, so fitLine() has at least one point.
    while (slotCount_ > 1 && slots_[slotHead_].seconds < now - settings_.windowSeconds) {
        slotHead_ = (slotHead_ + 1) % kSlots;
        --slotCount_;
    }
    if (blockSlotCount_ < kSlots) blockSlots_[blockSlotCount_++] = slotBest_;
    // Done before fitLine(), so that the fit already leans on the new rate_.
    if (now - blockStart_ >= settings_.blockSeconds) {
        closeBlock();
        blockStart_ = now;
    }
    fitLine();
}

void FrameClock::fitLine() noexcept {
    const std::size_t n = slotCount_;
    auto slot = [&](std::size_t i) -> const Point& { return slots_[(slotHead_ + i) % kSlots]; };
    const double nominal = settings_.sampleRate;
    const double limit = nominal * settings_.maxRateDeviation;
    if (n < kFewestForFit) {
        std::size_t earliest = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (lead(slot(i), rate_) > lead(slot(earliest), rate_)) earliest = i;
        }
        lineSeconds_ = slot(earliest).seconds;
        lineFrames_ = slot(earliest).frames;
        lineRate_ = rate_;
        return;
    }
    // Ten slots and a share of 0.25, for instance, keep 3; the minimum is two.
    const auto keep = static_cast<std::size_t>(
        std::max(2.0, std::ceil(static_cast<double>(n) * settings_.keptShare)));
    // The variance of times spread evenly over rateSeconds. Slots spread just that widely put the
    // fitted rate halfway between rate_ and their own slope; a shorter spread stays nearer to
    // rate_.
    const double prior = settings_.rateSeconds * settings_.rateSeconds / 12;
    std::fill_n(kept_.begin(), n, true);
    // Through all slots, then twice through the earliest of them by the
    // line before.
    for (int pass = 0; pass < 3; ++pass) {
        const Moments m = momentsOf(n, slot, [&](std::size_t i) { return kept_[i]; });
        const double fitted =
            rate_ + (m.covariance - rate_ * m.variance) / (m.variance + prior);
        lineSeconds_ = m.meanSeconds;
        lineFrames_ = m.meanFrames;
        lineRate_ = std::clamp(fitted, nominal - limit, nominal + limit);
        if (pass == 2) break;
        for (std::size_t i = 0; i < n; ++i)
            scratch_[i] = slot(i).frames - lineAt(slot(i).seconds);
        std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(keep - 1),
                         scratch_.begin() + static_cast<std::ptrdiff_t>(n), std::greater<>());
        // The keep-th largest offset from the line just fitted. Ties with it stay in, and as all n
        // slots are tested each time, one dropped before can return.
        const double threshold = scratch_[keep - 1];
        for (std::size_t i = 0; i < n; ++i)
            kept_[i] = slot(i).frames - lineAt(slot(i).seconds) >= threshold;
    }
}

// Reduces the block to one point: the mean time of its slots and the mean lead of the earliest
// share of them.
void FrameClock::closeBlock() noexcept {
    const std::size_t n = blockSlotCount_;
    blockSlotCount_ = 0;
    if (n == 0) return;
    const double nominal = settings_.sampleRate;
    double meanSeconds = 0;
    for (std::size_t i = 0; i < n; ++i) {
        meanSeconds += blockSlots_[i].seconds;
        // Measured against the nominal rate, so the slope that fitRate() finds is the deviation
        // from it.
        scratch_[i] = lead(blockSlots_[i], nominal);
    }
    const auto keep = static_cast<std::size_t>(
        std::max(1.0, std::ceil(static_cast<double>(n) * settings_.keptShare)));
    std::nth_element(scratch_.begin(), scratch_.begin() + static_cast<std::ptrdiff_t>(keep - 1),
                     scratch_.begin() + static_cast<std::ptrdiff_t>(n), std::greater<>());
    double earliest = 0;
    for (std::size_t i = 0; i < keep; ++i)
        earliest += scratch_[i];
    if (blockCount_ == kBlocks) {
        blockHead_ = (blockHead_ + 1) % kBlocks;
        --blockCount_;
    }
    blocks_[(blockHead_ + blockCount_) % kBlocks] = {meanSeconds / static_cast<double>(n),
                                                      earliest / static_cast<double>(keep)};
    ++blockCount_;
    fitRate();
}

void FrameClock::fitRate() noexcept {
    const std::size_t n = blockCount_;
    const double nominal = settings_.sampleRate;
    // Two blocks fit a line exactly: they leave no scatter to judge by, and count - 2 would divide
    // by zero.
    if (n < 3) {
        rate_ = nominal;
        return;
    }
    auto block = [&](std::size_t i) -> const Point& { return blocks_[(blockHead_ + i) % kBlocks]; };
    const Moments m = momentsOf(n, block, [](std::size_t) { return true; });
    if (m.variance <= 0) return;
    // Frames per second off the nominal rate, and how surely: the blocks'
    // scatter around their line. An offset the scatter could make counts
    // for little, a clear one in full.
    const double slope = m.covariance / m.variance;
    double scatter = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r =
            block(i).frames - m.meanFrames - slope * (block(i).seconds - m.meanSeconds);
        scatter += r * r;
    }
    // The slope's variance: the scatter's over the sum of squares.
    const double slopeVariance = scatter / (m.count - 2) / (m.variance * m.count);
    const double doubt = settings_.rateSignificance * settings_.rateSignificance * slopeVariance;
    // A doubt of a quarter of the squared slope keeps 0.75 of the slope; a doubt as large as the
    // square or larger gives the nominal rate.
    const double share = slope != 0 ? std::max(0.0, 1 - doubt / (slope * slope)) : 0;
    const double limit = nominal * settings_.maxRateDeviation;
    rate_ = std::clamp(nominal + share * slope, nominal - limit, nominal + limit);
}

void FrameClock::move(const Point& at) noexcept {
    // Has to be taken before the line changes: the distance of the new point from the old line.
    const double frames = at.frames - lineAt(at.seconds);
    ++locks_;
    suspect_ = false;
    xrunChecks_ = 0;
    lateRun_ = 0;
    // The rate holds across the move: its points move with the frames.
    for (std::size_t i = 0; i < blockCount_; ++i)
        blocks_[(blockHead_ + i) % kBlocks].frames += frames;
    blockSlotCount_ = 0;
    blockStart_ = at.seconds;
    // With no slots left, the relockFrames tests in observe() rest until kFewestForFit slots have
    // closed again.
    slotCount_ = 0;
    slotHead_ = 0;
    slotStart_ = at.seconds;
    slotBest_ = at;
    lineSeconds_ = at.seconds;
    lineFrames_ = at.frames;
    lineRate_ = rate_;
}

void FrameClock::publish(const Reading& reading, double seconds) noexcept {
    // Pairs the reading's time with the line's frame there, not the reading's own, which keeps
    // this callback's lateness out of the mapping. The rate is in frames per nanosecond: 48000 a
    // second becomes 0.000048.
    mapping_ = {reading.time, static_cast<double>(originFrame_) + lineAt(seconds),
                lineRate_ * 1e-9};
}

}  // namespace trelvo
