/*
 * Turns what a command altered in the project into changes that can be undone and redone, for
 * three parts: song values with markers, mixer and automation. In each part capture() copies the
 * current state into before_, and takeChange() reads the project again, compares, and moves both
 * sides into a HistoryChange. So capture() has to run before the command and takeChange() after
 * it. Song values are kept as two full states with flags for what to apply, while mixer and
 * automation keep just the channels or curves that differ. Undo and redo write one side back, then
 * notify the observer.
 */
#include "project/ValueChanges.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/Markers.h"
#include "model/TimeConversion.h"
#include "platform/memory/Allocation.h"
#include "project/AutomationCommands.h"
#include "project/Project.h"

namespace trelvo {

// --- Song values and markers -------------------------------------------------

namespace {

// What applyMarkers needs to build a marker again. Links are left out, since the place in the
// vector gives the order, and so are tempo times and bar numbers, which are computed anew after a
// restore.
struct MarkerValue {
    std::uint32_t position = 0;
    MarkerType type = MarkerType::Tempo;
    std::uint16_t value = 0;
    std::uint16_t beats = 0;
    Name text;
    bool operator==(const MarkerValue&) const = default;
};

// One output port's share of the song state. It is filled by position, here and in
// SongValuesChange, so the member order matters.
struct PortValues {
    std::array<InstrumentSlot, kInstrumentSlots> slots{};
    std::uint16_t thru = 0;
    std::int16_t latency = 0;
    bool operator==(const PortValues& other) const {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // Two slots count as equal when their instrument and first channel match; one
            // differing slot makes the ports unequal.
            if (!(slots[i].instrument == other.slots[i].instrument) ||
                slots[i].firstChannel != other.slots[i].firstChannel)
                return false;
        }
        return thru == other.thru && latency == other.latency;
    }
};

// Filled by position in songStateOf, where neighbours of the same type would swap unnoticed: a
// reordering here has to be repeated there.
struct MetronomeValues {
    std::uint8_t clickPort = 0;
    std::uint8_t clickChannel = 0;
    std::int8_t mainKey = 0;
    std::int8_t mainVelocity = 0;
    std::int8_t sideKey = 0;
    std::int8_t sideVelocity = 0;
    std::uint16_t clickGrid = 0;
    std::uint16_t clickWhileRecording = 0;
    std::uint16_t clickWhilePlaying = 0;
    bool operator==(const MetronomeValues&) const = default;
};

}  // namespace

struct SongValuesCapture::State {
    Name name;
    PathText samplerProject;
    Tick loopStart = 0;
    Tick loopEnd = 0;
    std::uint16_t loopEnabled = 0;
    SongTime smpteStart = 0;
    std::uint8_t frameRateIndex = 0;
    MetronomeValues metronome;
    std::array<PortValues, kOutputPorts> ports{};
    std::vector<MarkerValue> markers;

    // Leaves the markers out, because they are compared separately and only when the capture asked
    // for them. A new value member has to be added here, in songStateOf and in applyValues, or its
    // edits go unnoticed or are not put back.
    bool sameValues(const State& o) const {
        return name == o.name && samplerProject == o.samplerProject && loopStart == o.loopStart && loopEnd == o.loopEnd &&
               loopEnabled == o.loopEnabled && smpteStart == o.smpteStart &&
               frameRateIndex == o.frameRateIndex && metronome == o.metronome && ports == o.ports;
    }
};

namespace {

using SongState = SongValuesCapture::State;

// Reads the markers even for a capture that does without them; the markers_ flag takes effect
// later, when states are compared.
SongState songStateOf(const Project& project) {
    SongState state;
    state.name = project.name;
    state.samplerProject = project.samplerProjectPath;
    state.loopStart = project.loop.start;
    state.loopEnd = project.loop.end;
    state.loopEnabled = project.loop.enabled;
    state.smpteStart = project.smpteStart;
    state.frameRateIndex = project.frameRateIndex;
    const Metronome& m = project.metronome;
    state.metronome = {m.clickPort,  m.clickChannel, m.mainKey,
                       m.mainVelocity, m.sideKey,  m.sideVelocity,
                       m.clickGrid,  m.clickWhileRecording, m.clickWhilePlaying};
    for (int port = 0; port < kOutputPorts; ++port) {
        const OutputPort& output = project.ports.output(port);
        state.ports[static_cast<std::size_t>(port)] = {output.instrumentSlots, output.thru,
                                                       output.latency};
    }
    // Copied field by field in list order, so the state does not depend on marker objects that a
    // command or applyMarkers may free.
    for (const Marker* marker = project.markers.head(); marker != nullptr; marker = marker->next)
        state.markers.push_back(
            {marker->position, marker->type, marker->value, marker->beats, marker->text});
    return state;
}

// Writes every value of the state, not just those that differ. The markers are left to
// applyMarkers, and what is derived from the SMPTE start is left to the caller.
void applyValues(Project& project, const SongState& state) {
    project.name = state.name;
    project.samplerProjectPath = state.samplerProject;
    project.loop.start = state.loopStart;
    project.loop.end = state.loopEnd;
    project.loop.enabled = state.loopEnabled;
    project.smpteStart = state.smpteStart;
    project.frameRateIndex = state.frameRateIndex;
    Metronome& m = project.metronome;
    const MetronomeValues& v = state.metronome;
    m.clickPort = v.clickPort;
    m.clickChannel = v.clickChannel;
    m.mainKey = v.mainKey;
    m.mainVelocity = v.mainVelocity;
    m.sideKey = v.sideKey;
    m.sideVelocity = v.sideVelocity;
    m.clickGrid = v.clickGrid;
    m.clickWhileRecording = v.clickWhileRecording;
    m.clickWhilePlaying = v.clickWhilePlaying;
    for (int port = 0; port < kOutputPorts; ++port) {
        OutputPort& output = project.ports.output(port);
        const PortValues& values = state.ports[static_cast<std::size_t>(port)];
        output.instrumentSlots = values.slots;
        output.thru = values.thru;
        output.latency = values.latency;
    }
}

// The markers as the list held them, in its order (which may differ from
// position order only while a Shift drag runs, never between commands).
void applyMarkers(Project& project, const std::vector<MarkerValue>& markers) {
    // The old list goes first, as the new markers are linked into an empty one.
    freeMarkers(project);
    // The predecessor for the next link; null for the first marker, which has none. It moves on
    // only after a successful link: if the second of three markers cannot be created, the third is
    // linked after the first.
    Marker* last = nullptr;
    for (const MarkerValue& value : markers) {
        // release() gives up the smart pointer's ownership, so from linkAfter on the marker
        // belongs to the list.
        Marker* marker = tryCreate<Marker>().release();
        if (marker == nullptr) continue;  // a shortage loses the marker, not the list
        marker->position = value.position;
        marker->type = value.type;
        marker->value = value.value;
        marker->beats = value.beats;
        marker->text = value.text;
        project.markers.linkAfter(last, marker);
        last = marker;
    }
    // These run once the whole list is linked, because they derive data from all the markers
    // together. The current markers have to be set anew as well, since the marker objects used
    // before were freed above.
    computeTempoTimes(project);
    computeBarNumbers(project);
    setCurrentMarkers(project, project.editPosition);
    setPositionMarkers(project);
}

class SongValuesChange final : public HistoryChange {
public:
    // The flags say which parts differ, as takeChange found them. The body reads before_ and
    // after_, not the parameters, which have been moved from by then.
    SongValuesChange(SongState before, SongState after, bool values, bool markers)
        : before_(std::move(before)), after_(std::move(after)), values_(values),
          markers_(markers) {
        // With thru and latency set to 0 on both sides, the comparison sees the instrument slots
        // alone. A port where only latency went from 0 to 10 leaves slots_ false, and the player
        // may keep running.
        for (std::size_t port = 0; port < before_.ports.size(); ++port)
            slots_ = slots_ || !(PortValues{before_.ports[port].slots, 0, 0} ==
                                 PortValues{after_.ports[port].slots, 0, 0});
        // Tied to values_, because without it applyValues does not run and the SMPTE start stays
        // as it is.
        smpte_ = values_ && before_.smpteStart != after_.smpteStart;
    }

    void undo(Project& project) override { apply(project, before_); }
    void redo(Project& project) override { apply(project, after_); }
    std::size_t bytes() const override {
        // Both marker vectors are counted even when markers_ is false, as songStateOf fills them
        // in either case.
        return sizeof(*this) + (before_.markers.size() + after_.markers.size()) * sizeof(MarkerValue);
    }
    // The player reads the markers unlocked (and their times, which the
    // SMPTE start moves), and the ports' instrument slots change only while
    // it is stopped; the rest are atomics it rereads.
    bool needsStoppedPlayer() const override { return markers_ || slots_ || smpte_; }

private:
    // Values go before markers, because the tempo times are counted from the SMPTE start and would
    // otherwise be computed from the old one.
    void apply(Project& project, const SongState& state) {
        if (values_) applyValues(project, state);
        if (markers_) {
            // This already recomputes the tempo times, so the SMPTE branch is needed only when the
            // markers stay untouched.
            applyMarkers(project, state.markers);
        } else if (smpte_) {
            computeTempoTimes(project);  // the tempo markers' times count from the start
        }
        ModelObserver& observer = project.observer();
        // Sent after everything is in place, so that views reading the project find the restored
        // state. The calls do not depend on which flags are set.
        observer.updateTitle();
        observer.updateTransportSwitches();
        observer.redrawMarkerLanes();
        observer.redrawBarRuler();
        observer.redrawArrange();
        observer.redrawPositionDisplays();
        observer.redrawInfoTrackSection();
        observer.redrawInfoSongSection();
        observer.songValuesRestored();
    }

    SongState before_;
    SongState after_;
    bool values_;
    bool markers_;
    // Both are worked out once in the constructor. slots_ serves needsStoppedPlayer alone; smpte_
    // also decides whether apply recomputes the tempo times.
    bool slots_ = false;
    bool smpte_ = false;
};

}  // namespace

// Defaulted here and not in the header, because unique_ptr can delete a State only where the type
// is complete.
SongValuesCapture::SongValuesCapture() = default;
SongValuesCapture::~SongValuesCapture() = default;

// A second call replaces the state captured before, and the markers choice with it.
void SongValuesCapture::capture(const Project& project, bool markers) {
    before_ = std::make_unique<State>(songStateOf(project));
    markers_ = markers;
}

// Works like takeChange but leaves the captured state in place, so it can be asked repeatedly.
// Without a capture the answer is false.
bool SongValuesCapture::changedFrom(const Project& project) const {
    if (!before_) return false;
    const SongState now = songStateOf(project);
    return !now.sameValues(*before_) || (markers_ && now.markers != before_->markers);
}

// The captured state is used up only when a change is returned. If nothing differs, before_ stays,
// and a later call compares with the same state again.
std::unique_ptr<HistoryChange> SongValuesCapture::takeChange(const Project& project) {
    if (!before_) return nullptr;
    SongState after = songStateOf(project);
    // Both flags have to be settled before the states are moved into the change below.
    const bool values = !after.sameValues(*before_);
    // Vector comparison goes by order too: the same markers in another order count as a change.
    const bool markers = markers_ && after.markers != before_->markers;
    if (!values && !markers) return nullptr;
    auto change = std::make_unique<SongValuesChange>(std::move(*before_), std::move(after), values,
                                                     markers);
    // The State was moved from and holds nothing usable, so it is dropped; the next takeChange
    // returns null until capture() runs again.
    before_.reset();
    return change;
}

// --- Mixer -------------------------------------------------------------------

namespace {

// Plain copies of a channel's atomics, which cannot be copied or compared as a whole themselves.
struct ChannelValues {
    std::array<std::uint8_t, kMixerKnobs> controllers{};
    std::array<std::int8_t, kMixerKnobs> knobs{};
    std::int8_t panorama = 0;
    std::int8_t volume = 0;
    std::uint16_t mute = 0;
    bool operator==(const ChannelValues&) const = default;
};

// Cells are laid out port by port: a channel sits at port * kMixerChannels + channel. Were there
// 16 channels to a port, port 2, channel 5 would be cell 37.
constexpr int kMixerCells = kOutputPorts * kMixerChannels;

ChannelValues valuesOf(const MixerChannel& channel) {
    ChannelValues values;
    for (std::size_t k = 0; k < kMixerKnobs; ++k) {
        values.controllers[k] = channel.knobControllers[k].load();
        values.knobs[k] = channel.knobValues[k].load();
    }
    values.panorama = channel.panorama.load();
    values.volume = channel.volume.load();
    values.mute = channel.mute.load();
    return values;
}

// Both sides of one channel that differs. The port and channel are stored because the vector skips
// unchanged channels, so an index says nothing about the place.
struct ChannelChange {
    int port = 0;
    int channel = 0;
    ChannelValues before;
    ChannelValues after;
};

// Mixer values may go back while the song plays: every field is atomic and
// the player only reads them.
class MixerChange final : public HistoryChange {
public:
    explicit MixerChange(std::vector<ChannelChange> changes) : changes_(std::move(changes)) {}

    void undo(Project& project) override { apply(project, true); }
    void redo(Project& project) override { apply(project, false); }
    std::size_t bytes() const override { return sizeof(*this) + changes_.size() * sizeof(ChannelChange); }
    bool needsStoppedPlayer() const override { return false; }

private:
    // Undo and redo share this path and differ only in the side they take. A channel occurs once
    // in changes_, so the order of the entries does not affect the result.
    void apply(Project& project, bool toBefore) {
        for (const ChannelChange& change : changes_) {
            MixerChannel& channel = project.mixer.channel(change.port, change.channel);
            const ChannelValues& values = toBefore ? change.before : change.after;
            for (std::size_t k = 0; k < kMixerKnobs; ++k) {
                channel.knobControllers[k].store(values.controllers[k]);
                channel.knobValues[k].store(values.knobs[k]);
            }
            channel.panorama.store(values.panorama);
            channel.volume.store(values.volume);
            channel.mute.store(values.mute);
            // Marked after the stores, so that whoever reacts to the mark finds the restored
            // values.
            channel.markChanged(0xFF);
            // Storing alone does not reach the MIDI devices, so the same values are also sent out.
            sendChannelValues(project, change.port, change.channel, values);
        }
        project.observer().mixerValuesRestored();
        project.observer().redrawInfoTrackSection();
    }

    // What the mixer window sends when the values change: the knobs with a
    // controller, then volume and panorama.
    static void sendChannelValues(Project& project, int port, int channel,
                                  const ChannelValues& values) {
        MidiOutput& out = project.midiOutput();
        // A MIDI control change status byte: 0xB0 with the channel in the low four bits, so
        // channel 9 gives 0xB9. The channel has to stay within 0 to 15, or it would alter the
        // upper bits.
        const auto status = static_cast<std::uint8_t>(0xB0 | channel);
        for (std::size_t k = 0; k < kMixerKnobs; ++k) {
            if (!isController(values.controllers[k])) continue;
            out.sendShort(port, status, values.controllers[k],
                          static_cast<std::uint8_t>(values.knobs[k]));
        }
        // Volume and panorama go out for every channel in the change, even where only a knob
        // differed. The mute is stored but has no message here.
        out.sendShort(port, status, kVolumeController, static_cast<std::uint8_t>(values.volume));
        out.sendShort(port, status, kPanoramaController,
                      static_cast<std::uint8_t>(values.panorama));
    }

    std::vector<ChannelChange> changes_;
};

}  // namespace

struct MixerCapture::State {
    std::array<ChannelValues, kMixerCells> channels{};
};

MixerCapture::MixerCapture() = default;
MixerCapture::~MixerCapture() = default;

// Uses the same cell formula as takeChange; the two have to stay alike, or channels would be
// compared with the wrong partner.
void MixerCapture::capture(const Project& project) {
    before_ = std::make_unique<State>();
    for (int port = 0; port < kOutputPorts; ++port)
        for (int channel = 0; channel < kMixerChannels; ++channel)
            before_->channels[static_cast<std::size_t>(port * kMixerChannels + channel)] =
                valuesOf(project.mixer.channel(port, channel));
}

// Returns null without a capture or when no channel differs. Unlike the song capture, the captured
// state is dropped in both outcomes of the comparison.
std::unique_ptr<HistoryChange> MixerCapture::takeChange(const Project& project) {
    if (!before_) return nullptr;
    std::vector<ChannelChange> changes;
    for (int port = 0; port < kOutputPorts; ++port) {
        for (int channel = 0; channel < kMixerChannels; ++channel) {
            const ChannelValues now = valuesOf(project.mixer.channel(port, channel));
            // A reference into before_, so the state may be reset only after the loops; push_back
            // copies the values out.
            const ChannelValues& was =
                before_->channels[static_cast<std::size_t>(port * kMixerChannels + channel)];
            if (!(now == was)) changes.push_back({port, channel, was, now});
        }
    }
    before_.reset();
    if (changes.empty()) return nullptr;
    return std::make_unique<MixerChange>(std::move(changes));
}

// --- Automation ----------------------------------------------------------------

namespace {

using Points = std::vector<Automation::PointValue>;
// One list of points for each combination of port, channel and type, empty ones included.
constexpr int kCurves = kOutputPorts * kAutomationChannels * kAutomationTypes;

// A missing curve gives an empty list, the same as a curve without points, so going from one to
// the other does not count as a change.
Points pointsOf(const AutomationCurve* curve) {
    Points points;
    if (curve == nullptr) return points;
    for (const AutomationPoint* p = curve->first(); p != nullptr; p = p->next())
        points.push_back({p->position(), p->value()});
    return points;
}

// One curve that differs, with its full list of points on both sides, since a curve is replaced
// whole. An empty side means that there were no points.
struct CurveChange {
    int port = 0;
    int channel = 0;
    int type = 0;
    Points before;
    Points after;
};

// Curves go back as a paste does, whole in one step, so the player may be
// walking them.
class AutomationChange final : public HistoryChange {
public:
    explicit AutomationChange(std::vector<CurveChange> changes) : changes_(std::move(changes)) {}

    void undo(Project& project) override { apply(project, true); }
    void redo(Project& project) override { apply(project, false); }
    std::size_t bytes() const override {
        std::size_t total = sizeof(*this);
        // The points lie outside the entry, so they are added to its size: 2 points before and 5
        // after add 7 point values.
        for (const CurveChange& c : changes_)
            total += sizeof(CurveChange) +
                     (c.before.size() + c.after.size()) * sizeof(Automation::PointValue);
        return total;
    }
    bool needsStoppedPlayer() const override { return false; }

private:
    // A curve that was empty on the chosen side is replaced with an empty list, which takes back
    // points the command added.
    void apply(Project& project, bool toBefore) {
        for (const CurveChange& c : changes_) {
            project.automation.replaceCurve(c.port, c.channel, c.type,
                                            toBefore ? c.before : c.after);
            requestAutomationRedraw(project, c.port, c.channel);
        }
        // Redraws are requested curve by curve in the loop, but the observer is called once, after
        // the last curve.
        project.observer().redrawFlaggedRows();
    }

    std::vector<CurveChange> changes_;
};

}  // namespace

struct AutomationCapture::State {
    std::vector<Points> curves;  // by port, channel and type
};

AutomationCapture::AutomationCapture() = default;
AutomationCapture::~AutomationCapture() = default;

// The lists are found again by their position alone, so takeChange has to walk port, channel and
// type in this same nesting.
void AutomationCapture::capture(const Project& project) {
    before_ = std::make_unique<State>();
    before_->curves.reserve(kCurves);
    for (int port = 0; port < kOutputPorts; ++port)
        for (int channel = 0; channel < kAutomationChannels; ++channel)
            for (int type = 0; type < kAutomationTypes; ++type)
                before_->curves.push_back(pointsOf(project.automation.curve(port, channel, type)));
}

std::unique_ptr<HistoryChange> AutomationCapture::takeChange(const Project& project) {
    if (!before_) return nullptr;
    std::vector<CurveChange> changes;
    // Steps with the innermost loop, also for unchanged curves, and so equals (port *
    // kAutomationChannels + channel) * kAutomationTypes + type.
    std::size_t index = 0;
    for (int port = 0; port < kOutputPorts; ++port) {
        for (int channel = 0; channel < kAutomationChannels; ++channel) {
            for (int type = 0; type < kAutomationTypes; ++type, ++index) {
                Points now = pointsOf(project.automation.curve(port, channel, type));
                // The lists are moved only after the comparison, which spares copying long curves.
                // This empties the captured list, so the state cannot serve a second comparison
                // and is reset below.
                if (now != before_->curves[index])
                    changes.push_back(
                        {port, channel, type, std::move(before_->curves[index]), std::move(now)});
            }
        }
    }
    before_.reset();
    if (changes.empty()) return nullptr;
    return std::make_unique<AutomationChange>(std::move(changes));
}

}  // namespace trelvo
