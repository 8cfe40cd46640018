/*
 * Parses the options shared by commands that play and runs their MIDI session from opening to
 * teardown. The session is built in steps: openMidi makes the router the services work on,
 * openSong and linkPorts fill the project and its links, and startThreads brings up the player,
 * the interrupt watch and the position line. After that, run loops over waitOnce, which sleeps on
 * the player's position signal, and stop ends playback and drains the router. waitOnce and stop
 * use what startThreads makes, so they must not come before it.
 */
#include "cli/MidiSession.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <ostream>

#include "files/SongFiles.h"
#include "midi/PortLinks.h"
#include "midi/MidiNode.h"
#include "midi/PortSends.h"
#include "midi/SyncConnection.h"
#include "model/Markers.h"
#include "model/PositionText.h"
#include "platform/midi/RouterChoice.h"
#include "platform/midi/SyncChoice.h"
#include "platform/synth/SynthRouter.h"
#include "project/MixerCommands.h"
#include "settings/EnvironmentConfig.h"
#include "settings/SettingLimits.h"

namespace trelvo::cli {

namespace {

constexpr auto kDrainTime = std::chrono::seconds(1);
constexpr auto kPollTime = std::chrono::milliseconds(50);

bool anyNamed(const PortTable& ports) {
    for (int port = 0; port < kOutputPorts; ++port)
        if (!ports.output(port).clusterName.empty()) return true;
    for (int port = 0; port < kInputPorts; ++port)
        if (!ports.input(port).clusterName.empty()) return true;
    return false;
}

}  // namespace

bool parsePortChoice(std::string_view text, PortChoice& choice) {
    const auto equals = text.find('=');
    // Only the first '=' splits, so "3=A=B" gives port 3 and cluster "A=B"; "=A" and "3=" are
    // refused because one half is empty.
    if (equals == std::string_view::npos || equals == 0 || equals + 1 >= text.size()) return false;
    const std::string_view number = text.substr(0, equals);
    if (!parseNumber(number, choice.port)) return false;
    if (choice.port < 0 || choice.port >= kOutputPorts) return false;
    choice.cluster = std::string(text.substr(equals + 1));
    return true;
}

bool isOption(std::string_view word, std::string_view name) {
    return word.starts_with(name) && (word.size() == name.size() || word[name.size()] == '=');
}

bool takeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
                     std::string_view& value) {
    const std::string_view word = args[i];
    // "--port=3=Synth" gives "3=Synth" and leaves i alone; "--port 3=Synth" moves i onto the
    // value, so the caller's own ++i goes on behind it. The value is a view into args and must not
    // outlive them.
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
        value = word.substr(name.size() + 1);
        return true;
    }
    if (word != name || i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

OptionTaken takeSessionOption(const std::vector<std::string>& args, std::size_t& i,
                              SessionOptions& options, std::ostream& err) {
    const std::string_view word = args[i];
    std::string_view value;
    if (word == "--sync") {
        options.sync = true;
        return OptionTaken::Yes;
    }
    if (isOption(word, "--port") || isOption(word, "--input")) {
        const bool input = isOption(word, "--input");
        const std::string_view name = input ? "--input" : "--port";
        PortChoice choice;
        if (!takeOptionValue(args, i, name, value) || !parsePortChoice(value, choice)) {
            err << "trelvo-cli: " << name << " needs N=CLUSTER with N from 0 to 15\n";
            return OptionTaken::Bad;
        }
        (input ? options.inputs : options.ports).push_back(std::move(choice));
        return OptionTaken::Yes;
    }
    if (isOption(word, "--seconds")) {
        double seconds = 0;
        // Tests for "not above 0" rather than "0 or less", so that NaN, which from_chars accepts,
        // is refused too.
        if (!takeOptionValue(args, i, "--seconds", value) || !parseNumber(value, seconds) ||
            !(seconds > 0)) {
            err << "trelvo-cli: --seconds needs a number above 0\n";
            return OptionTaken::Bad;
        }
        options.seconds = seconds;
        return OptionTaken::Yes;
    }
    return OptionTaken::No;
}

// Without this newline the next output would land on the line that show was rewriting.
PositionLine::~PositionLine() {
    if (shown_ && written_) out_ << "\n" << std::flush;
}

void PositionLine::show(const Project& project) {
    if (!shown_) return;
    const std::string text = barPositionText(project, project.songPosition.load());
    if (text == last_) return;
    // The carriage return goes back to the start of the line, and the three blanks wipe the tail
    // of a slightly longer earlier text.
    out_ << "\r" << text << "   " << std::flush;
    last_ = text;
    written_ = true;
}

MidiSession::MidiSession(CliContext& context)
    : context_(context),
      requester_(context.err),
      project_(requester_, observer_),
      services_(project_, clock_) {
    readEnvironmentConfig(settings_, context.paths);
}

MidiSession::~MidiSession() {
    // Reverse order of starting: nothing may read the song once it goes.
    line_.reset();
    // The signal handler holds a pointer to the player's signal, so the watch must go before the
    // services shut down.
    interrupts_.reset();
    services_.shutDown();
}

bool MidiSession::openMidi() {
    std::string note;
    router_ = openMidiRouter(context_.midiBackend, context_.environment, clock_, note);
    // A note can come with a router or without one, so it is printed before the null check.
    if (!note.empty()) context_.err << "trelvo-cli: " << note << "\n";
    if (!router_) return false;
    // The built-in synth is one more cluster, started when a port links to it.
    router_ = offerBuiltInSynth(std::move(router_), settings_.soundfont,
                                [this](const std::string& why) {
                                    context_.err << "trelvo-cli: " << why
                                                 << "; playing on without it\n";
                                });
    services_.openMidi(*router_, sysexReceiveBufferBytes(settings_));
    return true;
}

bool MidiSession::openSong(const std::string& file) {
    // The links open in linkPorts, where --port and --input replace names.
    ProjectLoadOptions load;
    load.listClusters = [this] { return services_.clusters(); };
    if (trelvo::openSong(project_, file, load)) return true;
    context_.err << "trelvo-cli: cannot read '" << file << "' as a project or a MIDI file\n";
    return false;
}

void MidiSession::linkPorts(const std::vector<PortChoice>& outputs,
                            const std::vector<PortChoice>& inputs) {
    // One name anywhere, from the song or an option, turns the start-up scan off for all ports:
    // --port 0=Synth on a song without names is enough to skip scanClusters.
    const bool named = anyNamed(project_.ports) || !outputs.empty() || !inputs.empty();
    // Choices are applied in order, so the last one given for a port wins.
    for (const PortChoice& choice : outputs)
        project_.ports.output(choice.port).clusterName = Name(choice.cluster);
    for (const PortChoice& choice : inputs)
        project_.ports.input(choice.port).clusterName = Name(choice.cluster);
    if (named) {
        openPortLinks(project_, *services_.node());
    } else {
        scanClusters(project_, *services_.node());
    }
}

void MidiSession::sendProgramsAndMix() {
    for (int track = 0; track < project_.trackCount; ++track)
        sendTrackProgram(project_, track);
    sendMix(project_);
}

bool MidiSession::startThreads() {
    // Without the player there is no session, while a failed thru task only costs the forwarding
    // of input, so that is reported and the start goes on.
    if (!services_.startPlayer(settings_.player_priority)) {
        context_.err << "trelvo-cli: could not start the player\n";
        return false;
    }
    if (!services_.startThru(settings_.thru_priority))
        context_.err << "trelvo-cli: could not start the thru task; input is not forwarded\n";
    // Comes after startPlayer because it needs the player's signal. waitOnce sleeps on the same
    // one, so Ctrl-C ends the wait at once instead of after kPollTime.
    interrupts_ = std::make_unique<InterruptWatch>(services_.player()->positionSignal());
    // isatty speaks only for standard output, so the address check keeps the line out of any other
    // stream the context carries.
    const bool onTerminal = &context_.out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    line_ = std::make_unique<PositionLine>(context_.out, onTerminal);
    return true;
}

bool MidiSession::connectSync() {
    SyncChoice choice = openSyncService(*router_);
    const SyncServiceOpening opening = choice.opening;
    reportSyncServiceOpening(requester_, opening);
    services_.attachSync(opening == SyncServiceOpening::Opened ? std::move(choice.service) : nullptr);
    services_.sync()->connectSync();
    return services_.sync()->connected();
}

void MidiSession::waitOnce() {
    PlayerThread& player = *services_.player();
    // Returns on the signal or after 50 ms, which limits how late run notices its deadline while
    // the player is silent.
    player.positionSignal().waitFor(kPollTime);
    showPlayerTimeError(player, requester_);
    if (services_.sync() != nullptr) services_.sync()->serveSyncPort(services_.links());
    line_->show(project_);
}

void MidiSession::stop(bool allOff) {
    stopPlayback(project_, services_.links());
    if (allOff) allNotesOff(project_);
    line_->show(project_);
    // Draining comes last so that it covers what stopPlayback and allNotesOff sent.
    router_->drain(kDrainTime);
}

bool MidiSession::interrupted() const {
    // The watch exists only from startThreads on; before that the answer is false.
    return interrupts_ && interrupts_->interrupted();
}

ClockTime MidiSession::deadlineAfter(std::optional<double> seconds) {
    // Without --seconds the deadline is the latest time there is, so the clock never ends run's
    // loop.
    if (!seconds) return ClockTime::max();
    return clock_.now() +
           std::chrono::duration_cast<ClockDuration>(std::chrono::duration<double>(*seconds));
}

}  // namespace trelvo::cli
