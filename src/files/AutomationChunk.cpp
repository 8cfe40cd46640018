// The AUTO chunk: every curve that has points, by port, channel and type.
#include <cstdint>

#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "project/Project.h"

namespace trelvo {

namespace {

// Marks that no type record has come yet; the range check on the type then keeps points out.
constexpr int kNoType = 255;

}  // namespace

// Type, port and channel are running values: each holds until a record replaces it, so one set of
// them serves all the points that follow. Unknown tags are passed over.
void readAutomationChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Automation& automation = load.project.automation;
    int type = kNoType;
    int port = 0;
    int channel = 0;
    AutomationPoint* point = nullptr;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0000:
                type = lowUnsigned8(v);
                break;
            case 0x0010:
                port = lowUnsigned8(v);
                break;
            case 0x0020:
                channel = lowUnsigned8(v);
                break;
            case 0x0101:
                // A point off the curves (no type yet, numbers out of range) or
                // one without memory is left out, and so is its value.
                point = nullptr;
                // Only the upper ends need checking, as the three numbers are read as unsigned
                // bytes. The point starts with value 0 and keeps it if no value record follows.
                if (port < kOutputPorts && channel < kAutomationChannels && type < kAutomationTypes)
                    point =
                        automation.addAutomationPoint(port, channel, type, static_cast<Tick>(v), 0);
                break;
            case 0x0110:
                if (point != nullptr) point->setValue(lowSigned8(v));
                break;
            default:
                break;
        }
    }
}

// Writes the three curve numbers once ahead of each curve's points, matching the running values
// the reader keeps. Curves without points leave no records at all.
void writeAutomationChunk(const Project& project, TagRecordWriter& out) {
    for (int port = 0; port < kOutputPorts; ++port) {
        for (int channel = 0; channel < kAutomationChannels; ++channel) {
            for (int type = 0; type < kAutomationTypes; ++type) {
                const AutomationCurve* curve = project.automation.curve(port, channel, type);
                if (curve == nullptr || curve->empty()) continue;
                out.write16(0x0000, widened(type));
                out.write16(0x0010, widened(port));
                out.write16(0x0020, widened(channel));
                for (const AutomationPoint* p = curve->first(); p != nullptr; p = p->next()) {
                    // The position must precede the value, because the reader creates the point on
                    // 0x0101 and applies 0x0110 to the point it created last.
                    out.write32(0x0101, static_cast<std::uint32_t>(p->position()));
                    out.write16(0x0110, widened(p->value()));
                }
            }
        }
    }
}

}  // namespace trelvo
