#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/InterruptWatch.h"
#include "cli/SongFiles.h"
#include "midi/MidiNode.h"
#include "midi/PlayerControl.h"
#include "midi/PlayerThread.h"
#include "midi/PortLinks.h"
#include "midi/PortSends.h"
#include "midi/TransportCommands.h"
#include "mixer/MixerCommands.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/PositionText.h"
#include "model/Project.h"
#include "model/TimeConversion.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/midi/RouterChoice.h"
#include "platform/ui/ConsoleRequester.h"
#include "settings/EnvironmentConfig.h"

namespace trelvo::cli {

namespace {

constexpr std::string_view kPlayUsage =
    "usage: trelvo-cli play FILE [--port N=CLUSTER]... [--from TICK] [--loop] [--seconds S]\n";

struct PortChoice {
    int port = 0;
    std::string cluster;
};

struct PlayOptions {
    std::string file;
    std::vector<PortChoice> ports;
    Tick from = 0;
    bool loop = false;
    std::optional<double> seconds;
};

template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// "N=CLUSTER" with N an output port 0..15 and a cluster name.
bool parsePortChoice(std::string_view text, PortChoice& choice) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || equals + 1 >= text.size()) return false;
    if (!parseNumber(text.substr(0, equals), choice.port)) return false;
    if (choice.port < 0 || choice.port >= kOutputPorts) return false;
    choice.cluster = std::string(text.substr(equals + 1));
    return true;
}

// The option's value: the next word, or the text after '=' in "--name=value".
bool takeValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
               std::string_view& value) {
    const std::string_view word = args[i];
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (word != name || i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

std::optional<PlayOptions> parsePlayOptions(const std::vector<std::string>& args,
                                            std::ostream& err) {
    PlayOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        std::string_view value;
        if (word == "--loop") {
            options.loop = true;
        } else if (word.starts_with("--port")) {
            PortChoice choice;
            if (!takeValue(args, i, "--port", value) || !parsePortChoice(value, choice)) {
                err << "trelvo-cli: --port needs N=CLUSTER with N from 0 to 15\n";
                return std::nullopt;
            }
            options.ports.push_back(std::move(choice));
        } else if (word.starts_with("--from")) {
            if (!takeValue(args, i, "--from", value) || !parseNumber(value, options.from) ||
                options.from < 0) {
                err << "trelvo-cli: --from needs a tick of 0 or more\n";
                return std::nullopt;
            }
        } else if (word.starts_with("--seconds")) {
            double seconds = 0;
            if (!takeValue(args, i, "--seconds", value) || !parseNumber(value, seconds) ||
                !(seconds > 0)) {
                err << "trelvo-cli: --seconds needs a number above 0\n";
                return std::nullopt;
            }
            options.seconds = seconds;
        } else if (word.starts_with("-") || !options.file.empty()) {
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

EnvironmentSettings readSettings(const CliContext& context) {
    EnvironmentSettings settings;
    readEnvironmentConfig(settings, context.paths);
    return settings;
}

std::unique_ptr<MidiRouter> openRouter(CliContext& context, Clock& clock) {
    std::string note;
    auto router = openMidiRouter(context.midiBackend, context.environment, clock, note);
    if (!note.empty()) context.err << "trelvo-cli: " << note << "\n";
    return router;
}

// The song position as the transport shows it, rewritten in place.
class PositionLine {
public:
    explicit PositionLine(std::ostream& out, bool shown) : out_(out), shown_(shown) {}
    ~PositionLine() {
        if (shown_ && written_) out_ << "\n" << std::flush;
    }
    PositionLine(const PositionLine&) = delete;
    PositionLine& operator=(const PositionLine&) = delete;

    void show(const Project& project) {
        if (!shown_) return;
        const std::string text = barPositionText(project, project.songPosition.load());
        if (text == last_) return;
        out_ << "\r" << text << "   " << std::flush;
        last_ = text;
        written_ = true;
    }

private:
    std::ostream& out_;
    bool shown_;
    bool written_ = false;
    std::string last_;
};

// The ports the song plays to: the ones named on the command line replace
// the file's; a file that names no output port gets the start-up scan.
void choosePorts(Project& project, MidiNode& node, const std::vector<PortChoice>& choices) {
    bool named = false;
    for (int port = 0; port < kOutputPorts; ++port)
        named = named || !project.ports.output(port).clusterName.empty();
    for (const PortChoice& choice : choices) {
        project.ports.output(choice.port).clusterName = Name(choice.cluster);
        named = true;
    }
    if (named) {
        openPortLinks(project, node);
    } else {
        scanClusters(project, node);
    }
}

}  // namespace

int runPortsCommand(CliContext& context) {
    if (!context.args.empty()) {
        context.err << "usage: trelvo-cli ports\n";
        return 2;
    }
    MonotonicClock clock;
    auto router = openRouter(context, clock);
    if (!router) return 1;
    for (const std::string& cluster : router->clusters())
        context.out << cluster << "\n";
    return 0;
}

// Exit status 0 when the song was played (to its end, for the time asked,
// or until interrupted), 1 when the file or the MIDI service could not be
// opened, 2 for a usage error.
int runPlayCommand(CliContext& context) {
    const std::optional<PlayOptions> options = parsePlayOptions(context.args, context.err);
    if (!options) return 2;
    const EnvironmentSettings settings = readSettings(context);

    MonotonicClock clock;
    auto router = openRouter(context, clock);
    if (!router) return 1;

    ConsoleRequester requester(context.err);
    SilentObserver observer;
    Project project(requester, observer);
    MidiNode node(router.get(), project.songPosition,
                  std::size_t{settings.sysex_buffer_size} * 1024);
    project.setMidiOutput(node);
    openMidiServices(project, node);

    const std::vector<std::string> clusters = node.clusters();
    ProjectLoadOptions load;
    load.clusters = std::span<const std::string>(clusters);
    if (!openSong(project, options->file, load)) {
        context.err << "trelvo-cli: cannot read '" << options->file
                    << "' as a project or a MIDI file\n";
        return 1;
    }
    choosePorts(project, node, options->ports);
    if (options->loop) project.loop.enabled = 1;
    project.songPosition.store(options->from);
    setPositionMarkers(project);
    for (int track = 0; track < project.trackCount; ++track)
        sendTrackProgram(project, track);
    sendMix(project);

    PlayerThread player(project, clock, settings.player_priority);
    if (!player.running()) {
        context.err << "trelvo-cli: could not start the player\n";
        return 1;
    }
    NoSync sync;
    const TransportLinks transport{player, sync};
    InterruptWatch interrupt(player.positionSignal());
    const bool onTerminal = &context.out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    const ClockTime deadline =
        options->seconds ? clock.now() + std::chrono::duration_cast<ClockDuration>(
                                             std::chrono::duration<double>(*options->seconds))
                         : ClockTime::max();
    {
        PositionLine line(context.out, onTerminal);
        startPlayback(project, transport, false);
        while (!interrupt.interrupted() && !player.finished() && clock.now() < deadline) {
            player.positionSignal().waitFor(std::chrono::milliseconds(50));
            showPlayerTimeError(player, requester);
            line.show(project);
        }
        stopPlayback(project, transport);
        if (interrupt.interrupted()) allNotesOff(project);
        line.show(project);
    }
    router->drain(std::chrono::seconds(1));
    player.quit();
    closeMidiServices(project, node);
    return 0;
}

}  // namespace trelvo::cli
