/*
 * Checks edits to the fixed tables of output and input ports, where the list ends at the first
 * port without a cluster name. Adding fills that port, and removing moves the later ones up, so
 * their order is kept. Slot channels are stored from 0 but shown from 1, with values outside the
 * range held at its ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/PortListEdits.h"

namespace trelvo {
namespace {

TEST(PortListEditsTest, AddFillsTheFirstFreePortWithDefaultSlots) {
    PortTable ports;
    ports.output(0).clusterName = Name("a");
    ports.output(2).clusterName = Name("c");  // a gap: the list ends before it
    // Leftovers on an unnamed port, which the added port must not inherit.
    ports.output(1).instrumentSlots[0] = {Name("Synth"), 5};
    ports.output(1).latency = 30;
    EXPECT_EQ(outputPortCount(ports), 1);
    EXPECT_EQ(addOutputPort(ports, "b"), 1);
    EXPECT_EQ(ports.output(1).instrumentSlots[0].instrument.view(), "???");
    EXPECT_EQ(ports.output(1).instrumentSlots[0].firstChannel, 0);
    // Filling port 1 joins it to port 2, so the count goes from 1 to 3.
    EXPECT_EQ(outputPortCount(ports), 3);
    EXPECT_EQ(addOutputPort(ports, ""), -1);

    for (int port = 3; port < kOutputPorts; ++port) EXPECT_EQ(addOutputPort(ports, "x"), port);
    EXPECT_EQ(addOutputPort(ports, "one too many"), -1);
    EXPECT_EQ(addInputPort(ports, "in.keys"), 0);
    EXPECT_EQ(inputPortCount(ports), 1);
}

TEST(PortListEditsTest, RemoveMovesTheLaterPortsUpAndEmptiesTheLast) {
    PortTable ports;
    for (int port = 0; port < kOutputPorts; ++port) {
        // Name and latency both carry the old index, so a port tells where it came from after the
        // move.
        ports.output(port).clusterName = Name(std::to_string(port));
        ports.output(port).latency = static_cast<std::int16_t>(port);
    }
    ports.output(2).instrumentSlots[1] = {Name("Synth"), 9};
    EXPECT_TRUE(removeOutputPort(ports, 1));
    EXPECT_EQ(ports.output(1).clusterName.view(), "2");
    EXPECT_EQ(ports.output(1).latency.load(), 2);
    EXPECT_EQ(ports.output(1).instrumentSlots[1].instrument.view(), "Synth");
    EXPECT_EQ(ports.output(14).clusterName.view(), "15");
    EXPECT_TRUE(ports.output(15).clusterName.empty());
    EXPECT_EQ(ports.output(15).latency.load(), 0);
    EXPECT_FALSE(removeOutputPort(ports, 16));
    EXPECT_FALSE(removeOutputPort(ports, -1));

    ports.input(0).clusterName = Name("in.a");
    ports.input(1).clusterName = Name("in.b");
    EXPECT_TRUE(removeInputPort(ports, 0));
    EXPECT_EQ(ports.input(0).clusterName.view(), "in.b");
    EXPECT_TRUE(ports.input(1).clusterName.empty());
}

TEST(PortListEditsTest, SlotChannelsAreShownFromOneWithSeventeenUnused) {
    struct Case {
        int shown;
        int stored;
        int shownBack;
    };
    // Shown 40 is held at 17 and stored as 16; shown -3 is held at 1 and stored as 0.
    for (const Case& c : {Case{1, 0, 1}, Case{16, 15, 16}, Case{17, 16, 17}, Case{0, 0, 1},
                          Case{40, 16, 17}, Case{-3, 0, 1}}) {
        InstrumentSlot slot;
        setSlotChannelShown(slot, c.shown);
        EXPECT_EQ(slot.firstChannel, c.stored) << c.shown;
        EXPECT_EQ(slotChannelShown(slot), c.shownBack) << c.shown;
    }
    // Built directly, this slot bypasses the limits in setSlotChannelShown, so reading has to
    // apply them too; -7 plus one would show as -6.
    InstrumentSlot damaged{Name("x"), -7};  // from a damaged file
    EXPECT_EQ(slotChannelShown(damaged), 1);
}

}  // namespace
}  // namespace trelvo
