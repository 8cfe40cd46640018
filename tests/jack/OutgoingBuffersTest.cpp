/*
 * Tests the two buffers for outgoing MIDI: a queue of fixed-size items filled by several threads,
 * and a ring of byte messages of varying length with a stamp on each. Both refuse a push when full
 * and keep what they hold, so the writer has to try again after the reader has made room. The
 * queue gives up a place with each pop, whereas the ring's reader first walks the records and then
 * releases them in a separate step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "platform/jack/BoundedMpscQueue.h"
#include "platform/jack/SysExRing.h"

namespace trelvo {
namespace {

TEST(BoundedMpscQueueTest, FullRefusesUntilAPopMakesRoom) {
    BoundedMpscQueue<int> queue(3);  // rounded up to 4
    ASSERT_EQ(queue.capacity(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(queue.push(i));
    // The refused 4 must leave no trace: after one pop it is pushed again, and the loop below
    // expects 1, 2, 3, 4 with a single 4 at the end.
    EXPECT_FALSE(queue.push(4));
    int value = -1;
    ASSERT_TRUE(queue.pop(value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(queue.push(4));
    for (int expected = 1; expected <= 4; ++expected) {
        ASSERT_TRUE(queue.pop(value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(queue.pop(value));
    EXPECT_TRUE(queue.empty());
}

// The queue keeps the order within one producer and promises none between producers, so serials
// are checked for each producer separately.
TEST(BoundedMpscQueueTest, ConcurrentProducersLoseNothingAndKeepTheirOwnOrder) {
    struct Item {
        int producer;
        int serial;
    };
    constexpr int kProducers = 4;
    constexpr int kEach = 20000;
    // 80000 items pass through 64 places, so the places are reused over and over and producers can
    // meet a full queue.
    BoundedMpscQueue<Item> queue(64);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i) {
                while (!queue.push({p, i}))
                    std::this_thread::yield();
            }
        });
    }
    std::vector<int> next(kProducers, 0);
    int received = 0;
    bool inOrder = true;
    while (received < kProducers * kEach) {
        Item item{};
        if (!queue.pop(item)) {
            std::this_thread::yield();
            continue;
        }
        // next holds the serial due from each producer. If 7 comes when 6 is due, one was lost or
        // overtaken, and inOrder stays false to the end.
        inOrder = inOrder && item.serial == next[static_cast<std::size_t>(item.producer)];
        next[static_cast<std::size_t>(item.producer)] = item.serial + 1;
        ++received;
    }
    // With the producers finished nothing more can be pushed, so the check for empty is final.
    for (auto& producer : producers)
        producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(queue.empty());
}

// Bytes counting up from the seed and wrapping past 255: size 4 and seed 254 give 254, 255, 0, 1.
// Shifted or mixed-up records then show in the comparison.
std::vector<std::uint8_t> message(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i);
    return bytes;
}

// Each record is stamped and filled from its running number, so the reader can work out what to
// expect from its own count. About 11100 bytes of messages go through a ring made with 256.
TEST(SysExRingTest, RecordsComeBackWholeAcrossManyWraps) {
    SysExRing ring(256);
    std::uint32_t written = 0;
    std::uint32_t read = 0;
    const auto readOne = [&] {
        std::uint64_t position = ring.oldest();
        SysExRing::Record record;
        // next() moves position past the record it returns, so the same variable then tells
        // releaseUpTo() how far to free.
        if (!ring.next(position, record)) return false;
        EXPECT_EQ(record.stamp.frame, read);
        EXPECT_EQ(record.stamp.generation, 7u);
        EXPECT_EQ(record.stamp.now, read % 2 == 0);
        EXPECT_EQ(std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end()),
                  message(record.bytes.size(), static_cast<std::uint8_t>(read)));
        // Released after the comparison, because the room is then open to the next push.
        ring.releaseUpTo(position);
        ++read;
        return true;
    };
    // Sizes that leave every kind of remainder at the end of the ring.
    const std::size_t sizes[] = {5, 17, 40, 1, 63, 100, 33};
    for (std::size_t round = 0; round < 300; ++round) {
        const auto bytes =
            message(sizes[round % std::size(sizes)], static_cast<std::uint8_t>(written));
        // A refused push must mean that there is something to read; the assertion ends the test if
        // a ring without records refuses.
        while (!ring.push({written, 7, written % 2 == 0}, bytes))
            ASSERT_TRUE(readOne());
        ++written;
        // Reads in two rounds of three, so the backlog grows until pushes are refused and the loop
        // above has to make room.
        if (round % 3 != 0) readOne();
    }
    while (readOne()) {
    }
    EXPECT_EQ(read, written);
    EXPECT_TRUE(ring.empty());
}

TEST(SysExRingTest, WalkingLeavesRecordsUntilReleasedAndRefusesWhatCantFit) {
    SysExRing ring(128);
    EXPECT_FALSE(ring.push({}, message(ring.maxMessage() + 1, 0)));
    ASSERT_TRUE(ring.push({1, 0, false}, message(10, 1)));
    ASSERT_TRUE(ring.push({2, 0, false}, message(10, 2)));
    ASSERT_TRUE(ring.push({3, 0, false}, message(ring.maxMessage(), 3)));
    EXPECT_FALSE(ring.push({4, 0, false}, message(1, 4)));  // full

    std::uint64_t position = ring.oldest();
    SysExRing::Record record;
    // Walking advances the local position and frees nothing, as the refused push after the loop
    // shows.
    for (std::uint32_t frame = 1; frame <= 3; ++frame) {
        ASSERT_TRUE(ring.next(position, record));
        EXPECT_EQ(record.stamp.frame, frame);
    }
    EXPECT_FALSE(ring.next(position, record));
    EXPECT_FALSE(ring.push({4, 0, false}, message(1, 4)));  // walked, not released

    // One release up to the walked position frees all three records together.
    ring.releaseUpTo(position);
    EXPECT_TRUE(ring.empty());
    // Once empty, the longest message fits wherever the ring stands: here
    // with padding up to the ring's end before it.
    for (std::uint32_t frame = 5; frame <= 6; ++frame) {
        // Two short records, pushed and released, move the point where the next one starts while
        // leaving the ring empty.
        ASSERT_TRUE(ring.push({frame, 0, false}, message(10, 5)));
        position = ring.oldest();
        ASSERT_TRUE(ring.next(position, record));
        ring.releaseUpTo(position);
    }
    ASSERT_TRUE(ring.push({7, 0, false}, message(ring.maxMessage(), 7)));
    position = ring.oldest();
    // The reader must step over the padding by itself and deliver record 7 in one piece.
    ASSERT_TRUE(ring.next(position, record));
    EXPECT_EQ(record.stamp.frame, 7u);
    EXPECT_EQ(std::vector<std::uint8_t>(record.bytes.begin(), record.bytes.end()),
              message(ring.maxMessage(), 7));
}

}  // namespace
}  // namespace trelvo
