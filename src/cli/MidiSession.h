#pragma once

#include <charconv>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/InterruptWatch.h"
#include "midi/MidiServices.h"
#include "midi/PlayerThread.h"
#include "midi/TransportCommands.h"
#include "model/ModelObserver.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/midi/MidiRouter.h"
#include "platform/ui/ConsoleRequester.h"
#include "project/Project.h"
#include "settings/EnvironmentSettings.h"

namespace trelvo::cli {

// "N=CLUSTER": a port 0..15 and the cluster it links to.
struct PortChoice {
    int port = 0;
    std::string cluster;
};
bool parsePortChoice(std::string_view text, PortChoice& choice);

// The word is the option: exactly its name, or its name and "=value"
// ("--ports" is not "--port").
bool isOption(std::string_view word, std::string_view name);

// An option's value: the next word, or the text after '=' in "--name=value";
// `i` moves past what was taken.
bool takeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                     std::string_view& value);

// The whole text as a number.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

// The options every command that plays takes: --port and --input N=CLUSTER,
// --seconds S, --sync.
struct SessionOptions {
    std::vector<PortChoice> ports;
    std::vector<PortChoice> inputs;
    std::optional<double> seconds;
    bool sync = false;
};
enum class OptionTaken { No, Yes, Bad };
// Takes args[i] (and its value) when it is one of them; Bad, reported, when
// its value is not what it needs.
OptionTaken takeSessionOption(const std::vector<std::string>& args, std::size_t& i,
                              SessionOptions& options, std::ostream& err);

// The song position as the transport shows it (bar | beat | sixteenth),
// rewritten in place on a terminal; nothing elsewhere.
class PositionLine {
public:
    PositionLine(std::ostream& out, bool shown) : out_(out), shown_(shown) {}
    ~PositionLine();
    PositionLine(const PositionLine&) = delete;
    PositionLine& operator=(const PositionLine&) = delete;
    void show(const Project& project);

private:
    std::ostream& out_;
    bool shown_;
    bool written_ = false;
    std::string last_;
};

// What a command that plays or records sets up, in the order the program
// starts them: the routing service, a project with the MIDI node as its
// output, the player and thru threads, and (when asked for) external sync;
// torn down in reverse.
class MidiSession {
public:
    explicit MidiSession(CliContext& context);
    ~MidiSession();
    MidiSession(const MidiSession&) = delete;
    MidiSession& operator=(const MidiSession&) = delete;

    // The router and the node; false (reported) when the MIDI service can't
    // be had.
    bool openMidi();
    // The clusters the service lists now.
    std::vector<std::string> clusters() const { return services_.clusters(); }
    // Loads or imports a song, its output names checked against the
    // clusters; false (reported) when it can't be read.
    bool openSong(const std::string& file);
    // The ports: the choices replace the names the song gives; when neither
    // names an output or an input port, the start-up scan fills them. Then
    // the links open.
    void linkPorts(const std::vector<PortChoice>& outputs, const std::vector<PortChoice>& inputs);
    // Every track's program and the mix, as after a load.
    void sendProgramsAndMix();
    // Player and thru threads; false (reported) when the player can't start.
    bool startThreads();
    // Connects to the sync service of the routing service in use (JACK
    // transport on JACK); false (reported) when it can't.
    bool connectSync();

    // Waits up to the deadline, or until interrupted, or until `done` says
    // so; meanwhile serves sync requests, shows the position and reports the
    // player's time errors.
    template <typename Done>
    void run(ClockTime deadline, Done done);

    // Stops, with every note off when interrupted, and lets what was sent
    // leave the program.
    void stop(bool allOff);

    bool interrupted() const;
    ClockTime deadlineAfter(std::optional<double> seconds);

    Project& project() { return project_; }
    MidiRouter& router() { return *router_; }
    MidiNode& node() { return *services_.node(); }
    const TransportLinks& links() const { return services_.links(); }
    PlayerThread& player() { return *services_.player(); }
    const EnvironmentSettings& settings() const { return settings_; }

private:
    void waitOnce();

    CliContext& context_;
    EnvironmentSettings settings_;
    MonotonicClock clock_;
    std::unique_ptr<MidiRouter> router_;
    ConsoleRequester requester_;
    SilentObserver observer_;
    Project project_;
    MidiServices services_;
    std::unique_ptr<InterruptWatch> interrupts_;
    std::unique_ptr<PositionLine> line_;
};

template <typename Done>
void MidiSession::run(ClockTime deadline, Done done) {
    while (!interrupted() && clock_.now() < deadline && !done())
        waitOnce();
}

}  // namespace trelvo::cli
