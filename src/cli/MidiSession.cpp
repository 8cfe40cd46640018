#include "cli/MidiSession.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <iostream>
#include <ostream>

#include "files/SongFiles.h"
#include "midi/PortLinks.h"
#include "midi/PortSends.h"
#include "mixer/MixerCommands.h"
#include "model/Markers.h"
#include "model/PositionText.h"
#include "platform/jack/JackTransportSync.h"
#include "platform/midi/RouterChoice.h"
#include "settings/EnvironmentConfig.h"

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
    if (equals == std::string_view::npos || equals == 0 || equals + 1 >= text.size()) return false;
    const std::string_view number = text.substr(0, equals);
    if (!parseNumber(number, choice.port)) return false;
    if (choice.port < 0 || choice.port >= kOutputPorts) return false;
    choice.cluster = std::string(text.substr(equals + 1));
    return true;
}

bool takeOptionValue(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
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

OptionTaken takeSessionOption(const std::vector<std::string>& args, std::size_t& i,
                              SessionOptions& options, std::ostream& err) {
    const std::string_view word = args[i];
    std::string_view value;
    if (word == "--sync") {
        options.sync = true;
        return OptionTaken::Yes;
    }
    if (word.starts_with("--port") || word.starts_with("--input")) {
        const bool input = word.starts_with("--input");
        const std::string_view name = input ? "--input" : "--port";
        PortChoice choice;
        if (!takeOptionValue(args, i, name, value) || !parsePortChoice(value, choice)) {
            err << "trelvo-cli: " << name << " needs N=CLUSTER with N from 0 to 15\n";
            return OptionTaken::Bad;
        }
        (input ? options.inputs : options.ports).push_back(std::move(choice));
        return OptionTaken::Yes;
    }
    if (word.starts_with("--seconds")) {
        double seconds = 0;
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

PositionLine::~PositionLine() {
    if (shown_ && written_) out_ << "\n" << std::flush;
}

void PositionLine::show(const Project& project) {
    if (!shown_) return;
    const std::string text = barPositionText(project, project.songPosition.load());
    if (text == last_) return;
    out_ << "\r" << text << "   " << std::flush;
    last_ = text;
    written_ = true;
}

MidiSession::MidiSession(CliContext& context)
    : context_(context), requester_(context.err), project_(requester_, observer_) {
    readEnvironmentConfig(settings_, context.paths);
}

MidiSession::~MidiSession() {
    // Reverse order of starting: nothing may read the song once it goes.
    line_.reset();
    interrupts_.reset();
    if (thru_) thru_->quit();
    if (player_) player_->quit();
    if (sync_) sync_->disconnectSync();
    if (node_) closeMidiServices(project_, *node_);
}

bool MidiSession::openMidi() {
    std::string note;
    router_ = openMidiRouter(context_.midiBackend, context_.environment, clock_, note);
    if (!note.empty()) context_.err << "trelvo-cli: " << note << "\n";
    if (!router_) return false;
    node_ = std::make_unique<MidiNode>(router_.get(), project_.songPosition,
                                       std::size_t{settings_.sysex_buffer_size} * 1024);
    project_.setMidiOutput(*node_);
    openMidiServices(project_, *node_);
    return true;
}

bool MidiSession::openSong(const std::string& file) {
    const std::vector<std::string> clusters = node_->clusters();
    ProjectLoadOptions load;
    load.clusters = std::span<const std::string>(clusters);
    if (trelvo::openSong(project_, file, load)) return true;
    context_.err << "trelvo-cli: cannot read '" << file << "' as a project or a MIDI file\n";
    return false;
}

void MidiSession::linkPorts(const std::vector<PortChoice>& outputs,
                            const std::vector<PortChoice>& inputs) {
    const bool named = anyNamed(project_.ports) || !outputs.empty() || !inputs.empty();
    for (const PortChoice& choice : outputs)
        project_.ports.output(choice.port).clusterName = Name(choice.cluster);
    for (const PortChoice& choice : inputs)
        project_.ports.input(choice.port).clusterName = Name(choice.cluster);
    if (named) {
        openPortLinks(project_, *node_);
    } else {
        scanClusters(project_, *node_);
    }
}

void MidiSession::sendProgramsAndMix() {
    for (int track = 0; track < project_.trackCount; ++track)
        sendTrackProgram(project_, track);
    sendMix(project_);
}

bool MidiSession::startThreads() {
    player_ = std::make_unique<PlayerThread>(project_, clock_, settings_.player_priority);
    if (!player_->running()) {
        context_.err << "trelvo-cli: could not start the player\n";
        return false;
    }
    player_->setInputNode(node_.get());
    thru_ = std::make_unique<ThruTask>(project_, *node_);
    if (!thru_->start(settings_.thru_priority))
        context_.err << "trelvo-cli: could not start the thru task; input is not forwarded\n";
    links_ = std::make_unique<TransportLinks>(
        TransportLinks{*player_, sync_ ? static_cast<SyncAnnouncer&>(*sync_) : noSync_});
    interrupts_ = std::make_unique<InterruptWatch>(player_->positionSignal());
    const bool onTerminal = &context_.out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    line_ = std::make_unique<PositionLine>(context_.out, onTerminal);
    return true;
}

bool MidiSession::connectSync() {
    syncService_ = std::make_unique<JackTransportSync>();
    const SyncServiceOpening opening = syncService_->open();
    reportSyncServiceOpening(requester_, opening);
    sync_ = std::make_unique<SyncConnection>(
        project_, opening == SyncServiceOpening::Opened ? syncService_.get() : nullptr);
    sync_->connectSync();
    return sync_->connected();
}

void MidiSession::waitOnce() {
    player_->positionSignal().waitFor(kPollTime);
    showPlayerTimeError(*player_, requester_);
    if (sync_) sync_->serveSyncPort(*links_);
    line_->show(project_);
}

void MidiSession::stop(bool allOff) {
    stopPlayback(project_, *links_);
    if (allOff) allNotesOff(project_);
    line_->show(project_);
    router_->drain(kDrainTime);
}

bool MidiSession::interrupted() const {
    return interrupts_ && interrupts_->interrupted();
}

ClockTime MidiSession::deadlineAfter(std::optional<double> seconds) {
    if (!seconds) return ClockTime::max();
    return clock_.now() +
           std::chrono::duration_cast<ClockDuration>(std::chrono::duration<double>(*seconds));
}

}  // namespace trelvo::cli
