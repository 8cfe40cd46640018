/*
 * Puts the ports and the note state table back to their starting state. The two are reset apart,
 * so what was last sent on a channel survives a port reset, and ports keep their setup when the
 * note states are cleared.
 */
#include "model/PortTable.h"

namespace trelvo {

void resetOutputPort(OutputPort& port) {
    port = OutputPort{};
}

void resetInputPort(InputPort& port) {
    port = InputPort{};
}

PortTable::PortTable() = default;

void PortTable::resetPorts() {
    for (OutputPort& port : outputs_)
        resetOutputPort(port);
    for (InputPort& port : inputs_)
        resetInputPort(port);
}

void PortTable::clearPortNames() {
    for (OutputPort& port : outputs_)
        port.clusterName.clear();
    for (InputPort& port : inputs_)
        port.clusterName.clear();
}

void PortTable::resetLatencies() {
    for (OutputPort& port : outputs_)
        port.latency = 0;
}

void PortTable::clearNoteStates() {
    for (auto& channels : noteStates_) {
        for (ChannelNoteState& state : channels) {
            for (auto& key : state.keys)
                key.store(0, std::memory_order_relaxed);
            // -1 rather than 0, since 0 is itself a valid bank and program number.
            state.bankMsb.store(-1, std::memory_order_relaxed);
            state.bankLsb.store(-1, std::memory_order_relaxed);
            state.program.store(-1, std::memory_order_relaxed);
        }
    }
}

}  // namespace trelvo
