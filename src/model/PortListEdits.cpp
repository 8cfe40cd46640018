/*
 * Edits the port lists inside the fixed-size port table: counting and adding go by the cluster
 * name, empty meaning free, while removal shifts the later ports down to close the gap.
 */
#include "model/PortListEdits.h"

#include <algorithm>

namespace trelvo {

int outputPortCount(const PortTable& ports) {
    int count = 0;
    while (count < kOutputPorts && !ports.output(count).clusterName.empty()) ++count;
    return count;
}

int inputPortCount(const PortTable& ports) {
    int count = 0;
    while (count < kInputPorts && !ports.input(count).clusterName.empty()) ++count;
    return count;
}

int addOutputPort(PortTable& ports, std::string_view cluster) {
    if (cluster.empty()) return -1;
    // The lowest free index is taken, even below named ports: with 0 and 2 named the count is 1,
    // and filling 1 makes it 3.
    for (int port = 0; port < kOutputPorts; ++port) {
        OutputPort& free = ports.output(port);
        if (!free.clusterName.empty()) continue;
        free.clusterName.assign(cluster);
        // A port emptied by clearPortNames still holds its former slots; thru and latency are left
        // as they are.
        free.instrumentSlots = defaultInstrumentSlots();
        return port;
    }
    return -1;
}

int addInputPort(PortTable& ports, std::string_view cluster) {
    if (cluster.empty()) return -1;
    for (int port = 0; port < kInputPorts; ++port) {
        InputPort& free = ports.input(port);
        if (!free.clusterName.empty()) continue;
        free.clusterName.assign(cluster);
        return port;
    }
    return -1;
}

bool removeOutputPort(PortTable& ports, int port) {
    if (port < 0 || port >= kOutputPorts) return false;
    // Ascending order reads each port before it is overwritten; without the reset afterwards, the
    // last port would remain as a duplicate.
    for (int later = port; later + 1 < kOutputPorts; ++later)
        ports.output(later) = ports.output(later + 1);
    resetOutputPort(ports.output(kOutputPorts - 1));
    return true;
}

bool removeInputPort(PortTable& ports, int port) {
    if (port < 0 || port >= kInputPorts) return false;
    for (int later = port; later + 1 < kInputPorts; ++later)
        ports.input(later) = ports.input(later + 1);
    resetInputPort(ports.input(kInputPorts - 1));
    return true;
}

int slotChannelShown(const InstrumentSlot& slot) {
    return std::clamp<int>(slot.firstChannel, 0, kUnusedInstrumentSlot) + 1;
}

void setSlotChannelShown(InstrumentSlot& slot, int shown) {
    // Clamping precedes the narrowing cast, so 300 becomes 17 and is stored as 16 instead of
    // wrapping.
    slot.firstChannel = static_cast<std::int8_t>(std::clamp(shown, 1, kUnusedInstrumentSlot + 1) - 1);
}

}  // namespace trelvo
