/*
 * These tests check the defaults of the port table and how far each reset reaches. Most of them
 * first move the fields away from their defaults, call one reset, then look both at what it should
 * restore and at what it must leave alone. Port settings and note states are separate: resetPorts
 * does not touch the note states, and clearNoteStates is what returns those to zero keys and -1
 * for banks and program.
 */
#include <gtest/gtest.h>

#include "model/PortTable.h"

namespace trelvo {
namespace {

void expectDefaultOutput(const OutputPort& port) {
    EXPECT_TRUE(port.clusterName.empty());
    EXPECT_EQ(port.thru.load(), 1);
    EXPECT_EQ(port.latency.load(), 0);
    // Slot 0 starts at channel 0; the others hold 16, one past the last channel, which marks them
    // unused. The array has to cover kInstrumentSlots entries, or the loop reads past its end.
    const int firstChannels[] = {0, 16, 16, 16};
    for (int s = 0; s < kInstrumentSlots; ++s) {
        const InstrumentSlot& slot = port.instrumentSlots[static_cast<std::size_t>(s)];
        EXPECT_EQ(slot.instrument, "???") << "slot " << s;
        EXPECT_EQ(slot.firstChannel, firstChannels[s]) << "slot " << s;
    }
}

// Gives each port values that differ from the defaults, so a reset that misses a field is noticed.
// Instrument slots 1 and 3 and the note states are not changed here.
void changeEverything(PortTable& table) {
    for (int p = 0; p < kOutputPorts; ++p) {
        OutputPort& port = table.output(p);
        port.clusterName.assign("out.synth");
        port.thru = 0;
        port.latency = -20;
        port.instrumentSlots[0] = {Name("Piano.instrument"), 3};
        port.instrumentSlots[2] = {Name("Drums.instrument"), 9};
        table.input(p).clusterName.assign("in.keys");
    }
}

TEST(PortTableTest, NewTableHoldsEveryPortsDefaultsAndNothingSent) {
    const PortTable table;
    for (int p = 0; p < kOutputPorts; ++p) {
        SCOPED_TRACE(p);
        expectDefaultOutput(table.output(p));
        EXPECT_TRUE(table.input(p).clusterName.empty());
        for (int c = 0; c < 16; ++c) {
            const ChannelNoteState& state = table.noteState(p, c);
            EXPECT_EQ(state.keys[0].load() + state.keys[127].load(), 0);
            EXPECT_EQ(state.bankMsb.load(), -1);
            EXPECT_EQ(state.bankLsb.load(), -1);
            EXPECT_EQ(state.program.load(), -1);
        }
    }
}

TEST(PortTableTest, ResetPortsRestoresEveryPortButLeavesTheNoteStates) {
    PortTable table;
    changeEverything(table);
    // A recorded program has to survive resetPorts, as it tells what was last sent and is not a
    // port setting.
    table.noteState(4, 2).program = 7;
    table.resetPorts();
    for (int p = 0; p < kOutputPorts; ++p) {
        SCOPED_TRACE(p);
        expectDefaultOutput(table.output(p));
        EXPECT_TRUE(table.input(p).clusterName.empty());
    }
    EXPECT_EQ(table.noteState(4, 2).program.load(), 7);
}

TEST(PortTableTest, ResetOutputPortTouchesOnlyThatPort) {
    PortTable table;
    changeEverything(table);
    resetOutputPort(table.output(3));
    expectDefaultOutput(table.output(3));
    // The neighbours on both sides are checked, so a reset that ran one port too far either way
    // would fail.
    EXPECT_EQ(table.output(2).clusterName, "out.synth");
    EXPECT_EQ(table.output(4).latency.load(), -20);
}

TEST(PortTableTest, ResetLatenciesAndClearPortNamesChangeOneFieldEach) {
    PortTable table;
    changeEverything(table);
    table.resetLatencies();
    for (int p = 0; p < kOutputPorts; ++p) {
        EXPECT_EQ(table.output(p).latency.load(), 0);
        EXPECT_EQ(table.output(p).clusterName, "out.synth");
    }
    // Runs on the same table, so thru at 0 and slot 2 at channel 9 must have survived both calls.
    table.clearPortNames();
    for (int p = 0; p < kOutputPorts; ++p) {
        EXPECT_TRUE(table.output(p).clusterName.empty());
        EXPECT_TRUE(table.input(p).clusterName.empty());
        EXPECT_EQ(table.output(p).thru.load(), 0);
        EXPECT_EQ(table.output(p).instrumentSlots[2].firstChannel, 9);
    }
}

TEST(PortTableTest, ClearNoteStatesSilencesEveryKeyAndForgetsEveryProgram) {
    PortTable table;
    for (int p = 0; p < kOutputPorts; ++p) {
        for (int c = 0; c < 16; ++c) {
            ChannelNoteState& state = table.noteState(p, c);
            for (auto& key : state.keys)
                key = 100;
            // None of these values is the cleared value -1, so each field has to be written by the
            // clear to pass.
            state.bankMsb = 1;
            state.bankLsb = 2;
            state.program = 3;
        }
    }
    table.clearNoteStates();
    for (int p = 0; p < kOutputPorts; ++p) {
        for (int c = 0; c < 16; ++c) {
            const ChannelNoteState& state = table.noteState(p, c);
            // ASSERT ends the test at the first wrong key; otherwise one missed loop could report
            // a failure for each key of each channel and port.
            for (const auto& key : state.keys)
                ASSERT_EQ(key.load(), 0) << p << "/" << c;
            EXPECT_EQ(state.bankMsb.load(), -1);
            EXPECT_EQ(state.bankLsb.load(), -1);
            EXPECT_EQ(state.program.load(), -1);
        }
    }
}

}  // namespace
}  // namespace trelvo
