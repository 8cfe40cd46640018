/*
 * Turns a project into one JSON object without changing it. Helpers for the single areas of the
 * project walk its linked lists or index its tables and return an array or object, which
 * projectJson puts under its key. ordered_json keeps keys in insertion order, so the order of the
 * entries written here is the order a reader of the output sees. Finished arrays are moved into
 * their parent rather than copied, so they must not be read afterwards. Texts pass through
 * jsonText because dump() by default throws on a string that is not valid UTF-8.
 */
#include "cli/ProjectJson.h"

#include <map>
#include <utility>

#include "cli/JsonText.h"
#include "model/EventList.h"
#include "project/Project.h"

namespace trelvo::cli {

using json = nlohmann::ordered_json;

namespace {

// Markers come out in list order. Each object has "position" and "type"; the remaining keys depend
// on the type, so a reader has to look at "type" first.
json markersJson(const Project& project) {
    json markers = json::array();
    for (const Marker* m = project.markers.head(); m != nullptr; m = m->next) {
        // The nested braces make an object with one key, not an array; the string-keyed
        // assignments below would throw on an array.
        json marker{{"position", m->position}};
        // The same member, value, is the tempo in one case and the bar in another, which is why it
        // goes out under different keys.
        switch (m->type) {
            case MarkerType::Tempo:
                marker["type"] = "tempo";
                marker["bpm"] = m->value;
                marker["time"] = m->time;
                break;
            case MarkerType::Signature:
                marker["type"] = "signature";
                marker["bar"] = m->value;
                marker["beats"] = m->beats;
                break;
            case MarkerType::Text:
                marker["type"] = "text";
                marker["text"] = jsonText(m->text.view());
                break;
        }
        markers.push_back(std::move(marker));
    }
    return markers;
}

// Works in two passes: the first notes where each sequence lies, the second writes the tracks. An
// alias may refer to a sequence in a later track, so its place could not be known in a single
// pass.
json tracksJson(const Project& project) {
    // Where every original lies, for the aliases that refer to it.
    std::map<const Sequence*, std::pair<int, int>> places;
    // Scans all kMaxTracks tracks, though only trackCount of them are written, so an original
    // beyond the count is still found. The index counts aliases too and therefore matches the
    // position in the "sequences" array: the third sequence of track 1 is stored as {1, 2}.
    for (int t = 0; t < kMaxTracks; ++t) {
        int index = 0;
        for (const Sequence* s = project.track(t).sequences; s != nullptr; s = s->next)
            places[s] = {t, index++};
    }
    json tracks = json::array();
    for (int t = 0; t < project.trackCount; ++t) {
        const Track& track = project.track(t);
        json sequences = json::array();
        for (const Sequence* s = track.sequences; s != nullptr; s = s->next) {
            // The name is read through source(), while start, end, transpose and marked belong to
            // this sequence itself. "alias_of" starts as null, so the key is present for originals
            // as well.
            json sequence{{"name", jsonText(s->source().name.view())},
                          {"start", s->start},
                          {"end", s->end},
                          {"transpose", s->transpose.load()},
                          {"marked", s->marked},
                          {"alias_count", s->aliasCount},
                          {"alias_of", nullptr}};
            // An alias gets [track, index] of its original and no "events" key, so a reader
            // follows that pair to find the notes. If the original is in none of the scanned
            // tracks, "alias_of" stays null.
            if (s->isAlias()) {
                auto place = places.find(s->original);
                if (place != places.end())
                    sequence["alias_of"] = {place->second.first, place->second.second};
            } else {
                json events = json::array();
                // Each event becomes a bare array [position, status, data1, data2] to keep long
                // sequences compact; the order of the four is part of the format. A sequence
                // without events gives an empty array.
                for (EventWalker walk(s->events); !walk.done(); walk.advance()) {
                    const Event& e = walk.event();
                    events.push_back({e.position, e.status, e.data1, e.data2});
                }
                sequence["events"] = std::move(events);
            }
            sequences.push_back(std::move(sequence));
        }
        tracks.push_back({{"name", jsonText(track.name.view())},
                          {"port", track.port.load()},
                          {"channel", track.channel.load()},
                          {"bank_msb", track.bankMsb.load()},
                          {"bank_lsb", track.bankLsb.load()},
                          {"program", track.program.load()},
                          {"shift", track.shift.load()},
                          {"mute", track.mute.load()},
                          {"automation_lane", track.automationLane},
                          {"sequences", std::move(sequences)}});
    }
    return tracks;
}

// A group without messages is still listed, with an empty "messages" array, so array positions
// match the order of the groups in the project.
json sysexJson(const Project& project) {
    json groups = json::array();
    for (const SysExGroup* g = project.sysex.firstGroup(); g != nullptr; g = g->next) {
        json messages = json::array();
        for (const SysExMessage* m = g->firstMessage; m != nullptr; m = m->next) {
            messages.push_back(
                {{"name", jsonText(m->name.view())}, {"bytes", hexBytes(m->bytes())}});
        }
        groups.push_back({{"name", jsonText(g->name.view())},
                          {"port", g->outputPort},
                          {"locked", g->locked},
                          {"messages", std::move(messages)}});
    }
    return groups;
}

// Returns the output ports and hands back the input ports through `inputs`, whose earlier content
// is replaced. Ports with an empty cluster name are written too, so the array index is the port
// number.
json portsJson(const Project& project, json& inputs) {
    json outputs = json::array();
    for (int p = 0; p < kOutputPorts; ++p) {
        const OutputPort& port = project.ports.output(p);
        json slots = json::array();
        for (const InstrumentSlot& slot : port.instrumentSlots) {
            slots.push_back({{"instrument", jsonText(slot.instrument.view())},
                             {"first_channel", slot.firstChannel}});
        }
        outputs.push_back({{"cluster", jsonText(port.clusterName.view())},
                           {"thru", port.thru.load()},
                           {"latency", port.latency.load()},
                           {"slots", std::move(slots)}});
    }
    inputs = json::array();
    for (int p = 0; p < kInputPorts; ++p)
        inputs.push_back(jsonText(project.ports.input(p).clusterName.view()));
    return outputs;
}

// Goes by strips, not by all ports and channels: each strip names a port and channel, and the
// settings are looked up in that mixer channel. The array keeps the strip order.
json mixerJson(const Project& project) {
    json strips = json::array();
    for (int i = 0; i < project.mixer.stripCount(); ++i) {
        const MixerStrip strip = project.mixer.strip(i);
        const MixerChannel& channel = project.mixer.channel(strip.port, strip.channel);
        json knobs = json::array();
        // Controller numbers and values lie in two parallel arrays; the same k must index both to
        // keep a pair together.
        for (int k = 0; k < kMixerKnobs; ++k) {
            knobs.push_back(
                {{"controller", channel.knobControllers[static_cast<std::size_t>(k)].load()},
                 {"value", channel.knobValues[static_cast<std::size_t>(k)].load()}});
        }
        strips.push_back({{"port", strip.port},
                          {"channel", strip.channel},
                          {"volume", channel.volume.load()},
                          {"pan", channel.panorama.load()},
                          {"mute", channel.mute.load()},
                          {"knobs", std::move(knobs)}});
    }
    return strips;
}

// Inactive entries are listed as well; "active" tells them apart.
json transformersJson(const Project& project) {
    json list = json::array();
    for (const TransformerEntry* e = project.transformers.first(); e != nullptr; e = e->next()) {
        list.push_back({{"name", jsonText(e->name().view())},
                        {"original", e->original()},
                        {"destination", e->destination()},
                        {"active", e->active()}});
    }
    return list;
}

// Curves are ordered by port, then channel (0 to 15), then type. Only curves with points are
// written, so the array index says nothing and each entry carries its own port, channel and type.
json automationJson(const Project& project) {
    json curves = json::array();
    for (int p = 0; p < kOutputPorts; ++p) {
        for (int c = 0; c < 16; ++c) {
            for (int type = 0; type < kAutomationTypes; ++type) {
                const AutomationCurve* curve = project.automation.curve(p, c, type);
                // A curve can be absent or present without points; the null test has to come
                // first, since the second test reads through the pointer.
                if (curve == nullptr || curve->first() == nullptr) continue;
                json points = json::array();
                for (const AutomationPoint* point = curve->first(); point != nullptr;
                     point = point->next()) {
                    points.push_back({point->position(), point->value()});
                }
                curves.push_back(
                    {{"port", p}, {"channel", c}, {"type", type}, {"points", std::move(points)}});
            }
        }
    }
    return curves;
}

// The view records by the names of their file fields.
json viewJson(const ArrangeViewState& view) {
    // "firstTrack" is read from firstVisibleTrack, so the keys do not simply follow the member
    // names; renaming a member must leave its key as it is.
    return {{"firstTrack", view.firstVisibleTrack},    {"trackHeight", view.trackHeight},
            {"arrangeLeftTick", view.arrangeLeftTick}, {"arrangeZoom", view.arrangeZoom},
            {"nameColumnWidth", view.nameColumnWidth}, {"followSwitch", view.followSwitch}};
}

json editorViewJson(const EditorViewState& view) {
    return {{"editorMode", view.editorMode},
            {"lowestWhiteKey", view.lowestWhiteKey},
            {"rowHeight", view.rowHeight},
            {"firstLane", view.firstLane},
            {"laneHeight", view.laneHeight},
            {"leftTick", view.leftTick},
            {"zoom", view.zoom},
            {"gridExponent", view.gridExponent},
            {"lengthIndex", view.lengthIndex}};
}

// Port, channel and keys are written as stored, with no shift to counting from 1. The values are
// loaded one after the other, so together they are not a single snapshot if the settings change
// meanwhile.
json metronomeJson(const Metronome& metronome) {
    return {{"port", metronome.clickPort.load()},
            {"channel", metronome.clickChannel.load()},
            {"main_key", metronome.mainKey.load()},
            {"side_key", metronome.sideKey.load()},
            {"main_velocity", metronome.mainVelocity.load()},
            {"side_velocity", metronome.sideVelocity.load()},
            {"grid", metronome.clickGrid.load()},
            {"click_while_recording", metronome.clickWhileRecording.load()},
            {"click_while_playing", metronome.clickWhilePlaying.load()}};
}

}  // namespace

json projectJson(const Project& project) {
    json inputs;
    // This call has to come before the object is built, because it fills `inputs` as well as
    // returning the outputs; until then `inputs` is null.
    json outputs = portsJson(project, inputs);
    // Values are stored under their keys in the order listed, so a new entry shifts the output
    // only from where it is inserted. "loop" is a nested object, again made by the extra pair of
    // braces.
    return json{{"name", jsonText(project.name.view())},
                {"track_count", project.trackCount},
                {"song_length", project.songLength},
                {"active_track", project.activeTrack.load()},
                {"smpte_start", project.smpteStart},
                {"frame_rate", project.frameRateIndex},
                {"loop",
                 {{"start", project.loop.start.load()},
                  {"end", project.loop.end.load()},
                  {"on", project.loop.enabled.load()}}},
                {"markers", markersJson(project)},
                {"tracks", tracksJson(project)},
                {"sysex", sysexJson(project)},
                {"outputs", std::move(outputs)},
                {"inputs", std::move(inputs)},
                {"mixer", mixerJson(project)},
                {"transformers", transformersJson(project)},
                {"automation", automationJson(project)},
                {"metronome", metronomeJson(project.metronome)},
                {"view", viewJson(project.view)},
                {"editor_view", editorViewJson(project.editorView)},
                {"sync_connected", project.sync.connected},
                {"sampler_project", jsonText(project.samplerProjectPath.view())}};
}

}  // namespace trelvo::cli
