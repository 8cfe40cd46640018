#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "midi/MidiNode.h"
#include "midi/PlayerFixture.h"
#include "platform/virtual/InProcessRouter.h"

namespace trelvo::test {

// PlayerFixture's song with a keyboard: what it plays comes in on input
// link 0 through the in-process router, on the fixture's fake clock. What
// the program sends is recorded by the song's MIDI output as before.
class InputFixture : public PlayerFixture {
protected:
    static constexpr std::size_t kSysExBufferBytes = 4096;

    InputFixture() { node.openInputLink(0, "keys"); }

    // Arrives now unless a time is given.
    void play(const Bytes& bytes, ClockTime arrival = kSendNow) {
        ASSERT_TRUE(router.sendToCluster("keys", std::span(bytes), arrival));
    }

    // The bytes of everything sent on a port, in order.
    std::vector<Bytes> sentOn(int port) const {
        std::vector<Bytes> list;
        for (const Message& m : messages(port))
            list.push_back(m.bytes);
        return list;
    }

    InProcessRouter router{clock};
    MidiNode node{&router, project.songPosition, kSysExBufferBytes};
};

}  // namespace trelvo::test
