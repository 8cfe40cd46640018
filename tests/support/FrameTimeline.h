#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/JackCaptureClient.h"

namespace trelvo::test {

// Where the server's frames lay in real time, from a client's record of its
// periods. Between missed cycles the dummy driver counts its frames at the
// nominal rate against the clock; where it missed one, the frames fall
// behind real time by what was lost, and every frame after lies that much
// earlier on the clock. Each period's lateness (its callback's time in
// frames minus its first frame) is only ever larger than the true offset by
// the wake-up delay, so the smallest latenesses between two reported xruns
// give that stretch's offset, and a period belongs to the stretch after an
// xrun once its lateness is nearer that stretch's offset than the one before.
//
// shiftAt(frame) is how many frames the clock ran ahead of the counter by
// the period holding `frame`, since the first period: a landed frame plus
// its shift lies on one straight line with the frames before the xrun.
class FrameTimeline {
public:
    struct Stretch {
        std::int64_t firstFrame = 0;  // unwrapped, from the first period's frame
        double offset = 0;            // lateness of its earliest callbacks, in frames
    };

    FrameTimeline(const std::vector<JackCaptureClient::Cycle>& cycles, double sampleRate)
        : sampleRate_(sampleRate) {
        if (cycles.empty()) return;
        origin_ = cycles.front().frame;
        originNs_ = cycles.front().wallNs;
        period_ = cycles.front().frames;
        std::vector<double> lateness;
        std::vector<std::int64_t> frames;
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            const auto& cycle = cycles[i];
            const std::int64_t frame = unwrap(cycle.frame);
            // Periods the client never saw.
            if (i > 0 && cycle.frame != cycles[i - 1].frame + cycles[i - 1].frames)
                disturbances_.push_back({frames.back() + cycles[i - 1].frames, frame});
            // A period the client itself overran: what it sent then went late.
            if (cycle.stalled) disturbances_.push_back({frame + cycle.frames, frame + cycle.frames});
            frames.push_back(frame);
            lateness.push_back(static_cast<double>(cycle.wallNs - cycles.front().wallNs) *
                                   sampleRate / 1e9 -
                               static_cast<double>(frame));
        }
        // One bin per count of xruns reported; its offset: the mean of its
        // earliest fifth (a lone earliest callback wanders with the wake-up
        // delays' floor).
        std::vector<std::size_t> binStart;
        for (std::size_t i = 0; i < cycles.size(); ++i)
            if (i == 0 || cycles[i].xruns != cycles[i - 1].xruns) binStart.push_back(i);
        std::vector<double> binOffset;
        for (std::size_t b = 0; b < binStart.size(); ++b) {
            const std::size_t end = b + 1 < binStart.size() ? binStart[b + 1] : cycles.size();
            std::vector<double> bin(lateness.begin() + static_cast<std::ptrdiff_t>(binStart[b]),
                                    lateness.begin() + static_cast<std::ptrdiff_t>(end));
            const std::size_t keep = std::max<std::size_t>(1, bin.size() / 5);
            std::partial_sort(bin.begin(), bin.begin() + static_cast<std::ptrdiff_t>(keep), bin.end());
            double sum = 0;
            for (std::size_t i = 0; i < keep; ++i)
                sum += bin[i];
            binOffset.push_back(sum / static_cast<double>(keep));
        }
        // The xrun is reported after the periods it moved: move each
        // stretch's start back over the periods that already lie near it.
        for (std::size_t b = 0; b < binStart.size(); ++b) {
            std::size_t first = binStart[b];
            if (b > 0) {
                const double halfway = (binOffset[b - 1] + binOffset[b]) / 2;
                const bool later = binOffset[b] > binOffset[b - 1];
                while (first > binStart[b - 1] + 1 &&
                       (later ? lateness[first - 1] > halfway : lateness[first - 1] < halfway)) {
                    --first;
                }
            }
            if (b > 0) disturbances_.push_back({frames[first], frames[first]});
            // An xrun that moved nothing (a client was late, the driver was
            // not): the same stretch goes on. Moves smaller than the router's
            // own band are not told apart from the wake-ups' wander.
            const double same = std::max(kSameOffset, static_cast<double>(period_) / 512);
            if (b > 0 && std::abs(binOffset[b] - stretches_.back().offset) < same) continue;
            stretches_.push_back({frames[first], binOffset[b]});
        }
    }

    // Whether `frame` lies in the period before a missed cycle or an xrun's
    // move of the frames, in the frames missed, or up to `periods` periods
    // after: where messages due in the missed time land, late.
    bool touched(std::uint32_t frame, int periods) const {
        const std::int64_t unwrapped = unwrap(frame);
        for (const Disturbance& at : disturbances_) {
            if (unwrapped >= at.from - period_ &&
                unwrapped < at.to + std::int64_t{periods} * period_)
                return true;
        }
        return false;
    }

    // How many times the frames were moved or periods missed.
    std::size_t disturbances() const { return disturbances_.size(); }

    const std::vector<Stretch>& stretches() const { return stretches_; }

    // The stretch of the period holding `frame` (before the first period: the first).
    std::size_t stretchOf(std::uint32_t frame) const {
        const std::int64_t unwrapped = unwrap(frame);
        std::size_t index = 0;
        while (index + 1 < stretches_.size() && stretches_[index + 1].firstFrame <= unwrapped)
            ++index;
        return index;
    }

    double shiftAt(std::uint32_t frame) const {
        if (stretches_.empty()) return 0;
        return stretches_[stretchOf(frame)].offset - stretches_.front().offset;
    }

    // When `frame` began on the clock the callbacks read (nanoseconds), by
    // the earliest callbacks of its stretch, at the nominal rate.
    std::int64_t clockNsOf(std::uint32_t frame) const {
        const double offset = stretches_.empty() ? 0 : stretches_[stretchOf(frame)].offset;
        return originNs_ +
               std::llround((static_cast<double>(unwrap(frame)) + offset) * 1e9 / sampleRate_);
    }

    // Frames from the start of its stretch (the xrun before it) to `frame`.
    std::int64_t framesIntoStretch(std::uint32_t frame) const {
        if (stretches_.empty()) return 0;
        return unwrap(frame) - stretches_[stretchOf(frame)].firstFrame;
    }

private:
    // Frames of wake-up noise between the smallest latenesses of two bins.
    static constexpr double kSameOffset = 3.0;

    std::int64_t unwrap(std::uint32_t frame) const {
        return static_cast<std::int32_t>(frame - origin_);
    }

    std::uint32_t origin_ = 0;
    std::int64_t originNs_ = 0;
    std::int64_t period_ = 0;
    double sampleRate_;
    std::vector<Stretch> stretches_;
    struct Disturbance {
        std::int64_t from = 0;  // unwrapped: the first frame missed (or moved)
        std::int64_t to = 0;    // the first frame seen after
    };
    std::vector<Disturbance> disturbances_;
};

}  // namespace trelvo::test
