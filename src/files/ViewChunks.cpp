// The project's view and transport settings: MGUI (arrange view), EGUI
// (editor view), LOOP, METR (metronome), SMPT (SMPTE and external sync) and
// KORV (the sampler project link). Fields the file does not bring keep the
// values they had, so the views and the metronome survive a load.
#include <cstdint>

#include "files/ProjectChunks.h"
#include "files/RecordValues.h"
#include "model/PortTable.h"
#include "project/Project.h"

namespace trelvo {

// Each record overwrites its field directly in the project, without a reset first, so a tag that
// comes twice leaves its last value and an unknown tag is skipped. The tags and widths have to
// match writeArrangeViewChunk.
void readArrangeViewChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    ArrangeViewState& view = load.project.view;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0000:
                // Goes through the signed helper, as the counterpart of widened() in the writer;
                // the heights, zoom and widths below use the unsigned one.
                view.firstVisibleTrack = signed16(v);
                break;
            case 0x0010:
                view.trackHeight = unsigned16(v);
                break;
            case 0x0021:
                // A tick takes the whole 32-bit value, where the other fields of this chunk use 16
                // bits; the writer uses write32 for this tag to match.
                view.arrangeLeftTick = static_cast<Tick>(v);
                break;
            case 0x0030:
                view.arrangeZoom = unsigned16(v);
                break;
            case 0x0040:
                view.nameColumnWidth = unsigned16(v);
                break;
            case 0x0050:
                view.followSwitch = unsigned16(v);
                break;
            default:
                break;
        }
    }
}

// All six fields are written each time, whatever their values, so reading the chunk back replaces
// the whole arrange view and leaves nothing from the project before.
void writeArrangeViewChunk(const Project& project, TagRecordWriter& out) {
    const ArrangeViewState& view = project.view;
    out.write16(0x0000, widened(view.firstVisibleTrack));
    out.write16(0x0010, view.trackHeight);
    out.write32(0x0021, static_cast<std::uint32_t>(view.arrangeLeftTick));
    out.write16(0x0030, view.arrangeZoom);
    out.write16(0x0040, view.nameColumnWidth);
    out.write16(0x0050, view.followSwitch);
}

// Works like the arrange view reader, but on the editor's own state. The tag numbers are local to
// a chunk: 0x0010 is the editor mode here and the track height there, so a tag has no meaning
// without its chunk.
void readEditorViewChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    EditorViewState& view = load.project.editorView;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0010:
                view.editorMode = lowSigned8(v);
                break;
            case 0x0020:
                view.lowestWhiteKey = signed16(v);
                break;
            case 0x0030:
                view.rowHeight = unsigned16(v);
                break;
            case 0x0040:
                view.firstLane = unsigned16(v);
                break;
            case 0x0050:
                view.laneHeight = unsigned16(v);
                break;
            case 0x0061:
                view.leftTick = static_cast<Tick>(v);
                break;
            case 0x0070:
                view.zoom = unsigned16(v);
                break;
            case 0x0080:
                // EditorWindow passes this value to quantizeCommand, so loading a project also
                // changes the grid that the editor's quantize commands work with.
                view.gridExponent = lowUnsigned8(v);
                break;
            case 0x0090:
                view.lengthIndex = lowSigned8(v);
                break;
            default:
                break;
        }
    }
}

// The signed fields (mode, lowest key, length index) go through widened(), the unsigned ones
// directly. A field that changes its signedness has to change here and in readEditorViewChunk
// together.
void writeEditorViewChunk(const Project& project, TagRecordWriter& out) {
    const EditorViewState& view = project.editorView;
    out.write16(0x0010, widened(view.editorMode));
    out.write16(0x0020, widened(view.lowestWhiteKey));
    out.write16(0x0030, view.rowHeight);
    out.write16(0x0040, view.firstLane);
    out.write16(0x0050, view.laneHeight);
    out.write32(0x0061, static_cast<std::uint32_t>(view.leftTick));
    out.write16(0x0070, view.zoom);
    out.write16(0x0080, view.gridExponent);
    out.write16(0x0090, widened(view.lengthIndex));
}

// Start and end arrive as separate records and are stored as they come, without being compared, so
// their order in the chunk does not matter.
void readLoopChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    LoopRange& loop = load.project.loop;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0001:
                loop.start = static_cast<Tick>(v);
                break;
            case 0x0011:
                loop.end = static_cast<Tick>(v);
                break;
            case 0x0020:
                loop.enabled = unsigned16(v);
                break;
            default:
                break;
        }
    }
}

void writeLoopChunk(const Project& project, TagRecordWriter& out) {
    out.write32(0x0001, static_cast<std::uint32_t>(project.loop.start));
    out.write32(0x0011, static_cast<std::uint32_t>(project.loop.end));
    out.write16(0x0020, project.loop.enabled);
}

// A value that is out of range is treated differently by field: a bad port leaves the old port in
// place, while a bad channel replaces the old one with 0.
void readMetronomeChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Metronome& metronome = load.project.metronome;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0000:
                // The click port indexes the port table: a damaged one is passed over.
                if (lowUnsigned8(v) < kOutputPorts) metronome.clickPort = lowUnsigned8(v);
                break;
            case 0x0010: {
                // A channel above 15 clicks on the first channel anyway.
                const std::uint8_t channel = lowUnsigned8(v);
                // Channels count from 0: 15 is kept, 16 becomes 0.
                metronome.clickChannel = channel < 16 ? channel : std::uint8_t{0};
                break;
            }
            case 0x0020:
                metronome.mainKey = lowSigned8(v);
                break;
            case 0x0030:
                metronome.sideKey = lowSigned8(v);
                break;
            case 0x0040:
                metronome.mainVelocity = lowSigned8(v);
                break;
            // The side velocity's tag lies after those of the grid and the two switches, although
            // it belongs with the main velocity. Records are matched by tag, so its place in the
            // order has no effect.
            case 0x0080:
                metronome.sideVelocity = lowSigned8(v);
                break;
            case 0x0050:
                metronome.clickGrid = unsigned16(v);
                break;
            case 0x0060:
                metronome.clickWhileRecording = unsigned16(v);
                break;
            case 0x0070:
                metronome.clickWhilePlaying = unsigned16(v);
                break;
            default:
                break;
        }
    }
}

// Each field is loaded by itself, so the chunk is not one snapshot of the metronome: a change made
// during the writing can show in the later records and be absent from the earlier ones.
void writeMetronomeChunk(const Project& project, TagRecordWriter& out) {
    const Metronome& metronome = project.metronome;
    out.write16(0x0000, metronome.clickPort.load());
    out.write16(0x0010, metronome.clickChannel.load());
    out.write16(0x0020, widened(metronome.mainKey.load()));
    out.write16(0x0030, widened(metronome.sideKey.load()));
    out.write16(0x0040, widened(metronome.mainVelocity.load()));
    out.write16(0x0080, widened(metronome.sideVelocity.load()));
    out.write16(0x0050, metronome.clickGrid.load());
    out.write16(0x0060, metronome.clickWhileRecording.load());
    out.write16(0x0070, metronome.clickWhilePlaying.load());
}

void readSmpteChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Project& project = load.project;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        const std::uint32_t v = record->value;
        switch (record->tag) {
            case 0x0001:
                project.smpteStart = v;
                break;
            case 0x0010:
                project.frameRateIndex = lowUnsigned8(v);
                break;
            case 0x0020:
                // A zero leaves the connection as it is, so this chunk can switch the sync on but
                // not off. The break leaves the switch alone, not the loop, and the records after
                // it are still read.
                if (unsigned16(v) == 0) break;
                // The caller's hook, when there is one, gets the project and takes over the
                // connecting. Without it just the flag is set, which is enough for writeSmpteChunk
                // to save the setting again.
                if (load.options.setSyncConnection) {
                    load.options.setSyncConnection(project, true);
                } else {
                    project.sync.connected = 1;
                }
                break;
            default:
                break;
        }
    }
}

void writeSmpteChunk(const Project& project, TagRecordWriter& out) {
    out.write32(0x0001, project.smpteStart);
    out.write16(0x0010, project.frameRateIndex);
    // Any connected state other than 0 is stored as 1, which is all the reader distinguishes.
    out.write16(0x0020, project.sync.connected != 0 ? 1 : 0);
}

// The path is stored while the records are read, but the sampler project is opened after the loop,
// so a chunk with several paths opens the last one, once.
void readSamplerLinkChunk(ProjectLoad& load, std::span<const std::uint8_t> data) {
    Project& project = load.project;
    // Tells a path this chunk brought from one the project already had; without it, a chunk with
    // no path record would open the old link again.
    bool linked = false;
    TagRecordReader records(data);
    while (auto record = records.next()) {
        if (record->tag != 0x0012) continue;
        project.samplerProjectPath.assign(record->text());
        linked = true;
    }
    // An empty path in the file still replaces the stored one, but there is nothing to open then.
    if (linked && !project.samplerProjectPath.empty() && load.options.openSamplerProject) {
        load.options.openSamplerProject(project.samplerProjectPath.view());
    }
}

// The record is written for an empty path too; read back, it clears a link left from the project
// before.
void writeSamplerLinkChunk(const Project& project, TagRecordWriter& out) {
    out.writeString(0x0012, project.samplerProjectPath.view());
}

}  // namespace trelvo
