#pragma once

#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "midi/MidiNode.h"
#include "platform/clock/FakeClock.h"
#include "platform/files/ProgramPaths.h"
#include "platform/virtual/InProcessRouter.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"

namespace trelvo::test {

// A project on the in-process router, the way the program runs it: a MIDI
// node the project sends through, and a synth cluster that records what
// reaches it. Instruments are read from a private System folder.
struct StudioProject {
    using Bytes = std::vector<std::uint8_t>;

    StudioProject() {
        song.project.setMidiOutput(node);
        router.addReceiver("synth", [this](ClockTime, std::span<const std::uint8_t> bytes) {
            const std::lock_guard lock(mutex);
            synthHeard.emplace_back(bytes.begin(), bytes.end());
        });
    }

    // Writes System/Instruments/<name> and reads the folder again.
    void installInstrument(const std::string& name, const std::string& text) {
        folder.write("prog/System/Instruments/" + name, text);
        song.project.instruments.loadInstruments(paths);
    }
    // Names output port 0 after the synth cluster and links it.
    void linkSynth(int port = 0) {
        song.project.ports.output(port).clusterName = Name("synth");
        node.openOutputLink(port, "synth");
    }
    std::vector<Bytes> heard() {
        const std::lock_guard lock(mutex);
        return synthHeard;
    }
    void forget() {
        const std::lock_guard lock(mutex);
        synthHeard.clear();
    }

    TemporaryFolder folder;
    ProgramPaths paths{folder / "prog", folder / "user",
                       [](const std::filesystem::path&) { return true; }};
    FakeClock clock;
    InProcessRouter router{clock};
    TestProject song;
    Project& project = song.project;
    MidiNode node{&router, song.project.songPosition, 1024};
    std::mutex mutex;
    std::vector<Bytes> synthHeard;
};

}  // namespace trelvo::test
