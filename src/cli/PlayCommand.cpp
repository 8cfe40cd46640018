/*
 * Runs the commands that list the clusters and play a song. Playing parses its options before a
 * MidiSession is made, so a usage error opens no MIDI service. The order after that matters:
 * router, song, port links, start position, programs and mix, sync, threads, and only then
 * playback, as later steps work on what earlier ones set up. The session's run then blocks until
 * the song, the time or an interrupt ends it.
 */
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/MidiSession.h"
#include "model/Markers.h"
#include "project/Project.h"

namespace trelvo::cli {

namespace {

constexpr std::string_view kPlayUsage =
    "usage: trelvo-cli play FILE [--port N=CLUSTER]... [--input N=CLUSTER]... [--from TICK]\n"
    "                           [--loop] [--seconds S] [--sync]\n";

struct PlayOptions {
    std::string file;
    SessionOptions session;
    Tick from = 0;
    bool loop = false;
};

std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args,
                                            std::ostream& err) {
    PlayOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        std::string_view value;
        // The shared options go first; No leaves i where it was, so the same word is then tried
        // against play's own options.
        const OptionTaken taken = takeSessionOption(args, i, options.session, err);
        if (taken == OptionTaken::Bad) return std::nullopt;
        if (taken == OptionTaken::Yes) continue;
        if (word == "--loop") {
            options.loop = true;
        } else if (isOption(word, "--from")) {
            if (!takeOptionValue(args, i, "--from", value) || !parseNumber(value, options.from) ||
                options.from < 0) {
                err << "trelvo-cli: --from needs a tick of 0 or more\n";
                return std::nullopt;
            }
        } else if (word.starts_with("-") || !options.file.empty()) {
            // A second file name lands here too, as does an unknown word with a leading dash.
            err << "trelvo-cli: unexpected '" << word << "'\n" << kPlayUsage;
            return std::nullopt;
        } else {
            options.file = std::string(word);
        }
    }
    if (options.file.empty()) {
        err << kPlayUsage;
        return std::nullopt;
    }
    return options;
}

}  // namespace

int runPortsCommand(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "usage: trelvo-cli ports\n";
        return 2;
    }
    MidiSession session(context);
    if (!session.openMidi()) return 1;
    for (const std::string& cluster : session.clusters())
        context.out << cluster << "\n";
    return 0;
}

// Exit status 0 when the song was played (to its end, for the time asked,
// or until interrupted), 1 when the file or the MIDI service could not be
// opened, 2 for a usage error.
int runPlayCommand(CliContext& context) {
    const std::optional<PlayOptions> options = parsePlayOptions(context.args, context.err);
    if (!options) return 2;
    MidiSession session(context);
    if (!session.openMidi() || !session.openSong(options->file)) return 1;
    Project& project = session.project();
    session.linkPorts(options->session.ports, options->session.inputs);
    // Only ever switches the loop on: without --loop the project's own setting stands.
    if (options->loop) project.loop.enabled = 1;
    project.songPosition.store(options->from);
    setPositionMarkers(project);
    session.sendProgramsAndMix();
    const bool sync = options->session.sync;
    if (sync) session.connectSync();
    if (!session.startThreads()) return 1;

    const ClockTime deadline = session.deadlineAfter(options->session.seconds);
    startPlayback(project, session.links(), false);
    // With sync, another program may stop and start the song again: only the
    // end of the song, the time or Ctrl-C end the command.
    session.run(deadline, [&] {
        // While playing, finished() decides. A stopped player ends the command only without
        // --sync; with it, the loop waits on for a restart.
        const bool playing = project.playerRunning();
        return (playing && session.player().finished()) || (!playing && !sync);
    });
    session.stop(session.interrupted());
    return 0;
}

}  // namespace trelvo::cli
