#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/jack/FrameMapping.h"

namespace trelvo {

// The process callback's line from times on the router's clock to the
// server's frames.
//
// Each period brings a reading: its first frame and the time the callback
// began. A callback never begins before its period did, only later, by a
// wake-up delay that is small most of the time and now and then large (the
// thread waited for a core). So the line lies along the earliest readings,
// not through the middle of them: the readings are grouped into slots of
// `slotSeconds` (a period, if longer), each slot keeps its earliest reading,
// and the line is a least-squares fit through the earliest `keptShare` of
// the slots of the last `windowSeconds`. Averaging over that many slots
// keeps the line within a fraction of a frame of the server's at any
// period, and the readings' heavy tail of late wake-ups never reaches it.
//
// The rate: the clock the router reads and the one the server counts frames
// by need not run at the same rate (a sound card's crystal is off by some
// parts per million). The window's fit leans towards a long-term rate, learnt
// over minutes from blocks of `blockSeconds`, its own rate counting for
// little over less than `rateSeconds`. The long-term rate leaves the nominal
// one by as much as the blocks show clearly (`rateSignificance` standard
// errors), so the wake-up delays' slow wander is not mistaken for a rate.
//
// Periods the callback never saw (the server skipped them) leave the
// readings on the same line: the frame counter and the clock both moved on.
// When the server's frames really move against the clock (a driver that
// fell behind and starts afresh), the line moves with them:
//   - two readings in a row earlier than the line by more than
//     `relockFrames` (impossible on the line) move it up to them; a single
//     one is left out as an outlier;
//   - after the server reported an xrun, the earliest of the next
//     `xrunReadings` readings tells whether the frames fell behind: later
//     than the line by more than `xrunRelockFrames` (or a 512th of the
//     period, if more), it moves the line down to it;
//   - without an xrun reported, `lateReadings` readings in a row later than
//     the line by more than `relockFrames` move it down to the earliest.
// Either way the long-term rate is kept.
//
// Nothing here allocates or blocks: it runs inside the realtime callback.
class FrameClock {
public:
    struct Settings {
        double sampleRate = 48000;    // frames per second, nominal
        double windowSeconds = 30;    // of the line's fit
        double slotSeconds = 1.0 / 32;
        double keptShare = 0.2;       // of the slots, the earliest
        double blockSeconds = 4;      // of the long-term rate's points
        double rateSeconds = 30;      // the window's own rate counts for little over less
        double rateSignificance = 2;  // the long-term rate's offset, in its standard errors
        double maxRateDeviation = 1e-3;  // the rate stays within this of the nominal one
        double relockFrames = 8;
        double xrunRelockFrames = 4;
        int xrunReadings = 8;
        int lateReadings = 16;
    };

    // One period: its first frame and the time its callback began.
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
    void xrunReported() noexcept;

    // The line for the period of the latest reading.
    const FrameMapping& mapping() const noexcept { return mapping_; }
    // How often the line was set: the first time and each move.
    std::uint64_t locks() const noexcept { return locks_; }
    // Single readings left out as lying too early for the line.
    std::uint64_t outliers() const noexcept { return outliers_; }

private:
    // Seconds and frames from the first reading.
    struct Point {
        double seconds = 0;
        double frames = 0;
    };
    static constexpr std::size_t kSlots = 1024;  // 30 s of 1/32 s, with room
    static constexpr std::size_t kBlocks = 256;  // 17 minutes of 4 s

    // How early a point lies against a line of `rate` through the origin:
    // of two points, the larger is the earlier.
    static double lead(const Point& p, double rate) noexcept { return p.frames - rate * p.seconds; }
    double lineAt(double seconds) const noexcept {
        return lineFrames_ + lineRate_ * (seconds - lineSeconds_);
    }
    void closeSlot(double now) noexcept;
    void fitLine() noexcept;
    void closeBlock() noexcept;
    void fitRate() noexcept;
    // The frames moved against the clock: the line moves to `at`.
    void move(const Point& at) noexcept;
    void publish(const Reading& reading, double seconds) noexcept;

    Settings settings_;
    bool started_ = false;
    std::uint64_t locks_ = 0;
    std::uint64_t outliers_ = 0;
    FrameMapping mapping_;
    std::uint32_t lastFrame_ = 0;
    std::int64_t unwrapped_ = 0;  // frames since the first reading
    std::int64_t originTime_ = 0;
    std::uint32_t originFrame_ = 0;

    // The line: frames at `lineSeconds_`, and its rate.
    double lineSeconds_ = 0;
    double lineFrames_ = 0;
    double lineRate_ = 0;
    double rate_ = 0;  // long-term

    // The open slot and its earliest reading.
    double slotStart_ = 0;
    Point slotBest_;
    // Closed slots, oldest first: a ring.
    std::array<Point, kSlots> slots_{};
    std::size_t slotHead_ = 0;
    std::size_t slotCount_ = 0;
    std::array<double, kSlots> scratch_{};
    std::array<bool, kSlots> kept_{};

    // The long-term rate's points: a block's mean time and its earliest
    // slots' frames less the nominal rate's; the open block's slots.
    double blockStart_ = 0;
    std::array<Point, kSlots> blockSlots_{};
    std::size_t blockSlotCount_ = 0;
    std::array<Point, kBlocks> blocks_{};
    std::size_t blockHead_ = 0;
    std::size_t blockCount_ = 0;

    // An early reading waiting for a second one to agree.
    bool suspect_ = false;
    double suspectOff_ = 0;
    Point suspectAt_;
    // Readings in a row later than the line by more than relockFrames, and
    // the earliest of them.
    int lateRun_ = 0;
    double lateBestOff_ = 0;
    Point lateBestAt_;
    // After an xrun: readings left to look at, and the earliest so far.
    int xrunChecks_ = 0;
    double xrunBestOff_ = 0;
    Point xrunBestAt_;
};

}  // namespace trelvo
