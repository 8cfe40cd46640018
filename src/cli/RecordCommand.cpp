/*
 * Records a take into a new or loaded song and writes that song to OUT. The command line is first
 * parsed into one options record, so a usage error ends the command before MIDI is opened. The
 * command then drives a MidiSession step by step: open MIDI, get the song, choose the track, link
 * the ports, send programs and mix, start the threads, record, stop and save. These steps work on
 * the Project that the session hands out.
 */
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/MidiSession.h"
#include "files/SongFiles.h"
#include "model/EventList.h"
#include "model/Tracks.h"
#include "project/Project.h"
#include "project/ProjectReset.h"

namespace trelvo::cli {

namespace {

constexpr std::string_view kRecordUsage =
    "usage: trelvo-cli record OUT [--project FILE] [--input N=CLUSTER]... [--port N=CLUSTER]...\n"
    "                             [--track T] [--seconds S] [--sync]\n";

// An empty `project` means that a new song is recorded into, and `track` counts from 0.
struct RecordOptions {
    std::string out;
    std::optional<std::string> project;
    SessionOptions session;
    int track = 0;
};

std::optional<RecordOptions> parseRecordOptions(const std::vector<std::string>& args,
                                                std::ostream& err) {
    RecordOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        std::string_view value;
        // The options shared with other session commands are tried first; what is left is handled
        // below. Bad ends the parse without a message from here.
        const OptionTaken taken = takeSessionOption(args, i, options.session, err);
        if (taken == OptionTaken::Bad) return std::nullopt;
        if (taken == OptionTaken::Yes) continue;
        if (isOption(word, "--project")) {
            if (!takeOptionValue(args, i, "--project", value) || value.empty()) {
                err << "trelvo-cli: --project needs a file\n";
                return std::nullopt;
            }
            // Copied into a string, so the options own their text and don't depend on the view.
            options.project = std::string(value);
        } else if (isOption(word, "--track")) {
            // The number is parsed straight into the options and range-checked after that, which
            // is fine because a failure discards the whole record.
            if (!takeOptionValue(args, i, "--track", value) || !parseNumber(value, options.track) ||
                options.track < 0 || options.track >= kMaxTracks) {
                err << "trelvo-cli: --track needs a track from 0 to " << kMaxTracks - 1 << "\n";
                return std::nullopt;
            }
        } else if (word.starts_with("-") || !options.out.empty()) {
            err << "trelvo-cli: unexpected '" << word << "'\n" << kRecordUsage;
            return std::nullopt;
        } else {
            options.out = std::string(word);
        }
    }
    if (options.out.empty()) {
        err << kRecordUsage;
        return std::nullopt;
    }
    // Checked while parsing, so that a name with no known format is refused before anything is
    // played, not after the take.
    if (songFormatOf(options.out, false) == SongFormat::Unknown) {
        err << "trelvo-cli: OUT must end in .trelvo, .mid or .midi\n";
        return std::nullopt;
    }
    return options;
}

// Walks the whole list, so the cost grows with the number of events.
std::size_t eventCount(const Sequence& sequence) {
    std::size_t count = 0;
    for (EventWalker walker(sequence.source().events); !walker.done(); walker.advance())
        ++count;
    return count;
}

}  // namespace

// Exit status 0 when the take was recorded and OUT written, 1 when the
// project, the MIDI service or OUT failed, 2 for a usage error.
int runRecordCommand(CliContext& context) {
    const std::optional<RecordOptions> options = parseRecordOptions(context.args, context.err);
    if (!options) return 2;
    MidiSession session(context);
    if (!session.openMidi()) return 1;
    Project& project = session.project();
    if (options->project) {
        if (!session.openSong(*options->project)) return 1;
    } else {
        newProject(project);
    }
    // A track beyond those in use is added, as the Track menu would.
    while (project.trackCount <= options->track && project.trackCount < kMaxTracks)
        addTrack(project);
    // The loop above ends with trackCount greater than the chosen track: for --track 6 there are
    // at least 7 tracks, so index 6 exists here.
    setActiveTrack(project, options->track);
    session.linkPorts(options->session.ports, options->session.inputs);
    session.sendProgramsAndMix();
    const bool sync = options->session.sync;
    if (sync) session.connectSync();
    if (!session.startThreads()) return 1;

    startRecording(project, session.links());
    // Without --sync the condition becomes true once the player has stopped. With --sync it stays
    // false, so a stopped player doesn't end the run.
    session.run(session.deadlineAfter(options->session.seconds),
                [&] { return !project.playerRunning() && !sync; });
    session.stop(session.interrupted());

    const Sequence* take = project.activeSequence;
    // An empty take changes only the message: OUT is still written below, and the status depends
    // on that write.
    if (take != nullptr && take->track == options->track) {
        context.err << "trelvo-cli: recorded " << eventCount(*take) << " events into track "
                    << options->track << " from tick " << take->start << "\n";
    } else {
        context.err << "trelvo-cli: nothing was recorded\n";
    }
    if (!writeSong(project, options->out)) {
        context.err << "trelvo-cli: cannot write '" << options->out << "'\n";
        return 1;
    }
    return 0;
}

}  // namespace trelvo::cli
