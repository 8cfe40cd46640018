// The port chunks: OPRT (output ports with their instrument slots) and IPRT
// (input port names). Both list the ports from index 0 up to the first one
// without a name.
#include <cstdint>

#include "catalog/Catalog.h"
#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "midi/ClusterAssignment.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// Slot n owns the 0x20 tags from 0x1000 + 0x20 * n, and the offsets below pick a field in it. The
// first channel of slot 3 is 0x1000 + 0x60 + 0x10 = 0x1070.
constexpr std::uint16_t kFirstSlotTag = 0x1000;
constexpr std::uint16_t kSlotTagStep = 0x20;
constexpr std::uint16_t kSlotName = 0x02;
constexpr std::uint16_t kSlotFirstChannel = 0x10;

// Output and input names alike; without a way to list clusters there is no
// MIDI service to compare with.
void checkCluster(ProjectLoad& load, std::string_view name) {
    // The flag lives in the load, which both port chunks share, so the message appears at most
    // once however many names are unknown.
    if (load.portMismatchFound || !load.options.listClusters || name.empty()) return;
    // The clusters are listed only when the first name needs them, then kept in the load for later
    // names.
    if (!load.clusters) load.clusters = load.options.listClusters();
    if (clusterExists(name, *load.clusters)) return;
    load.portMismatchFound = true;
    load.project.requester().showMessage(catalogText(226));
}

// Slot fields: first channel 0..15, or 16 for a slot not in use; anything
// else a damaged file brings counts as not in use.
std::int8_t slotFirstChannel(std::uint32_t value) {
    // 16 itself passes, while -1 or 17 becomes 16.
    const std::int8_t channel = lowSigned8(value);
    return channel >= 0 && channel <= kUnusedInstrumentSlot ? channel : kUnusedInstrumentSlot;
}

void readSlotRecord(OutputPort& port, const TagRecord& record) {
    // A smaller tag would make the offset negative and the slot number below meaningless.
    if (record.tag < kFirstSlotTag) return;
    const int offset = record.tag - kFirstSlotTag;
    // Tag 0x1070 gives offset 0x70, so slot 3 with 0x10 left over, the first channel.
    const auto slot = static_cast<std::size_t>(offset / kSlotTagStep);
    if (slot >= kInstrumentSlots) return;
    switch (offset % kSlotTagStep) {
        case kSlotName:
            port.instrumentSlots[slot].instrument.assign(record.text());
            break;
        case kSlotFirstChannel:
            port.instrumentSlots[slot].firstChannel = slotFirstChannel(record.value);
            break;
        default:
            break;
    }
}

}  // namespace

// A name record opens the next port, and the records after it belong to that port until another
// name comes. The index starts at -1 so that the first name opens port 0.
void readOutputPortChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    PortTable& ports = load.project.ports;
    int index = -1;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        if (record->tag == 0x0002) {
            // One name too many ends the reading, so the records behind it can't land on the last
            // port or past the table.
            if (++index == kOutputPorts) return;
            checkCluster(load, record->text());
            ports.output(index).clusterName.assign(record->text());
            continue;
        }
        // Records ahead of the first name have no port to go to.
        if (index < 0) continue;
        OutputPort& port = ports.output(index);
        switch (record->tag) {
            case 0x0010:
                port.thru = unsigned16(record->value);
                break;
            case 0x0020:
                port.latency = signed16(record->value);
                break;
            default:
                readSlotRecord(port, *record);
                break;
        }
    }
}

void writeOutputPortChunk(const Project& project, TagRecordWriter& out) {
    for (int index = 0; index < kOutputPorts; ++index) {
        const OutputPort& port = project.ports.output(index);
        // The reader numbers ports by counting names, so a port written after a gap would come
        // back at a lower index.
        if (port.clusterName.empty()) return;
        // The name has to come first, since it is what moves the reader on to this port.
        out.writeString(0x0002, port.clusterName.view());
        out.write16(0x0010, port.thru.load());
        out.write16(0x0020, widened(port.latency.load()));
        // Every slot is written, including those not in use, whose first channel goes out as 16.
        for (std::size_t slot = 0; slot < kInstrumentSlots; ++slot) {
            const auto tag = static_cast<std::uint16_t>(kFirstSlotTag + kSlotTagStep * slot);
            const InstrumentSlot& s = port.instrumentSlots[slot];
            out.writeString(static_cast<std::uint16_t>(tag + kSlotName), s.instrument.view());
            out.write16(static_cast<std::uint16_t>(tag + kSlotFirstChannel),
                        widened(s.firstChannel));
        }
    }
}

// Input ports carry nothing but a name, so the index can move on right after each one; no later
// record refers back to it.
void readInputPortChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    int index = 0;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        if (record->tag != 0x0002) continue;
        if (index == kInputPorts) return;
        checkCluster(load, record->text());
        load.project.ports.input(index++).clusterName.assign(record->text());
    }
}

void writeInputPortChunk(const Project& project, TagRecordWriter& out) {
    for (int index = 0; index < kInputPorts; ++index) {
        const InputPort& port = project.ports.input(index);
        // Stops at the first gap for the same reason as the output ports: the reader gives out
        // indexes in the order of the names.
        if (port.clusterName.empty()) return;
        out.writeString(0x0002, port.clusterName.view());
    }
}

}  // namespace trelvo
