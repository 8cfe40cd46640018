// The MIXR chunk: the mixer channels that have a strip, that is every port
// and channel some track in use plays on with a fixed channel.
#include <array>
#include <cstdint>

#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "project/Project.h"

namespace trelvo {

void readMixerChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Mixer& mixer = load.project.mixer;
    int port = 0;
    int channel = 0;
    int knob = 0;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        if (record->tag == 0x0000) {
            port = lowSigned8(v);
            continue;
        }
        if (record->tag == 0x0010) {
            channel = lowSigned8(v);
            continue;
        }
        if (record->tag == 0x0200) {
            knob = unsigned16(v);
            continue;
        }
        // A port or channel that names no mixer channel takes its records with it.
        if (port < 0 || port >= kOutputPorts || channel < 0 || channel >= kMixerChannels) continue;
        MixerChannel& target = mixer.channel(port, channel);
        const bool knobInRange = knob >= 0 && knob < kMixerKnobs;
        const auto k = static_cast<std::size_t>(knob);
        switch (record->tag) {
            case 0x0100:
                target.panorama.store(lowSigned8(v), std::memory_order_relaxed);
                break;
            case 0x0110:
                target.volume.store(lowSigned8(v), std::memory_order_relaxed);
                break;
            case 0x0120:
                target.mute.store(unsigned16(v), std::memory_order_relaxed);
                break;
            case 0x0210:
                // -1 (and anything else outside 0..127) is no controller.
                if (knobInRange)
                    target.knobControllers[k].store(
                        isController(lowSigned8(v)) ? lowUnsigned8(v) : kNoController,
                        std::memory_order_relaxed);
                break;
            case 0x0220:
                if (knobInRange)
                    target.knobValues[k].store(lowSigned8(v), std::memory_order_relaxed);
                break;
            default:
                break;
        }
    }
}

// The strips are taken from the tracks rather than from the strip list, which
// is only as fresh as its last rebuild; the order is the same: port, then
// channel.
void writeMixerChunk(const Project& project, TagRecordWriter& out) {
    std::array<std::array<bool, kMixerChannels>, kOutputPorts> used{};
    for (int track = 0; track < project.trackCount; ++track) {
        const Track& t = project.track(track);
        if (t.port.load() < kOutputPorts && t.hasFixedChannel())
            used[t.port.load()][t.channel.load()] = true;
    }
    for (int port = 0; port < kOutputPorts; ++port) {
        for (int channel = 0; channel < kMixerChannels; ++channel) {
            if (!used[static_cast<std::size_t>(port)][static_cast<std::size_t>(channel)]) continue;
            const MixerChannel& c = project.mixer.channel(port, channel);
            out.write16(0x0000, widened(port));
            out.write16(0x0010, widened(channel));
            out.write16(0x0100, widened(c.panorama.load(std::memory_order_relaxed)));
            out.write16(0x0110, widened(c.volume.load(std::memory_order_relaxed)));
            out.write16(0x0120, c.mute.load(std::memory_order_relaxed));
            for (int knob = 0; knob < kMixerKnobs; ++knob) {
                const auto k = static_cast<std::size_t>(knob);
                // A knob left without a controller is written (as -1) only
                // where a load would otherwise give it its default one.
                const bool hasController = c.knobHasController(knob);
                if (!hasController && kDefaultKnobControllers[k] == kNoController) continue;
                out.write16(0x0200, widened(knob));
                out.write16(0x0210, hasController
                                        ? c.knobControllers[k].load(std::memory_order_relaxed)
                                        : widened(-1));
                out.write16(0x0220, widened(c.knobValues[k].load(std::memory_order_relaxed)));
            }
        }
    }
}

}  // namespace trelvo
