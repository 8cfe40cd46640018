/*
 * Sends a port's output either to the wrapped router or to the synth's stream, by a flag per port
 * that send() reads. openOutput() starts the synth if needed, publishes its stream and only then
 * raises the flag, so a sender that sees the flag also finds the stream. closeOutput() goes the
 * other way: it silences the port through send() while the flag still stands, then lowers it.
 */
#include "platform/synth/SynthRouter.h"

#include <thread>

#include "platform/midi/SynthCluster.h"

namespace trelvo {

namespace {

constexpr auto kDrainPoll = std::chrono::milliseconds(5);
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kAllNotesOff = 123;
constexpr std::uint8_t kSustain = 64;

bool validPort(int port) {
    return port >= 0 && port < kRouterPorts;
}

SynthAudioOpener openerFor(const MidiRouter& inner) {
    if (inner.backendName() == "jack") return openJackSynthAudio;
    return openDesktopSynthAudio;
}

}  // namespace

SynthRouter::SynthRouter(std::unique_ptr<MidiRouter> inner, SynthSetup setup, Report report)
    : SynthRouter(std::move(inner), std::move(setup), std::move(report), SynthAudioOpener{}) {}

// inner_ is declared before opener_, so it already holds the router when openerFor() reads it; the
// parameter is empty by then.
SynthRouter::SynthRouter(std::unique_ptr<MidiRouter> inner, SynthSetup setup, Report report,
                         SynthAudioOpener opener)
    : inner_(std::move(inner)),
      setup_(std::move(setup)),
      report_(std::move(report)),
      opener_(opener ? std::move(opener) : openerFor(*inner_)) {
    // One block per port, so a valid port number is also a valid channel block for the stream.
    setup_.channelBlocks = kRouterPorts;
}

SynthRouter::~SynthRouter() {
    for (int port = 0; port < kRouterPorts; ++port)
        closeOutput(port);
    // The synth was opened with the clock of inner_, so it goes while inner_ still lives.
    audio_.reset();
}

std::vector<std::string> SynthRouter::clusters() {
    std::vector<std::string> list = inner_->clusters();
    list.emplace_back(kSynthCluster);
    return list;
}

bool SynthRouter::synthPort(int port) const {
    return validPort(port) &&
           toSynth_[static_cast<std::size_t>(port)].load(std::memory_order_acquire);
}

// A failed start leaves audio_ empty, so the next link to join tries again.
bool SynthRouter::startSynth() {
    if (audio_) return true;
    std::string failure;
    audio_ = opener_(setup_, inner_->clock(), failure);
    if (!audio_) {
        if (!reported_ && report_) report_("the built-in synth can't play: " + failure);
        reported_ = true;
        return false;
    }
    stream_.store(&audio_->stream(), std::memory_order_release);
    return true;
}

bool SynthRouter::openOutput(int port, std::string_view cluster) {
    if (!validPort(port)) return false;
    if (cluster != kSynthCluster) {
        // Silences the port if it played the synth and lowers its flag, so that send() turns to
        // inner_.
        closeOutput(port);
        return inner_->openOutput(port, cluster);
    }
    // inner_ gives up the port first; if the synth then can't start, the port is open on neither
    // side.
    inner_->closeOutput(port);
    if (!startSynth()) return false;
    toSynth_[static_cast<std::size_t>(port)].store(true, std::memory_order_release);
    return true;
}

void SynthRouter::closeOutput(int port) {
    if (!synthPort(port)) {
        if (validPort(port)) inner_->closeOutput(port);
        return;
    }
    // What the link leaves sounding stops with it.
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // Channel 3 gets B3 40 00, then B3 7B 00: the pedal is lifted too, since notes it holds
        // would outlast the all-notes-off.
        const auto status = static_cast<std::uint8_t>(kControlChange | channel);
        const std::uint8_t sustainOff[] = {status, kSustain, 0};
        const std::uint8_t notesOff[] = {status, kAllNotesOff, 0};
        send(port, kSendNow, sustainOff);
        send(port, kSendNow, notesOff);
    }
    toSynth_[static_cast<std::size_t>(port)].store(false, std::memory_order_release);
}

bool SynthRouter::outputOpen(int port) const {
    return synthPort(port) || inner_->outputOpen(port);
}

bool SynthRouter::send(int port, ClockTime due, std::span<const std::uint8_t> message) {
    if (!synthPort(port)) return inner_->send(port, due, message);
    SynthStream* stream = stream_.load(std::memory_order_acquire);
    return stream != nullptr && stream->push(port, due, message);
}

void SynthRouter::drain(ClockDuration timeout) {
    // Taken before inner_ drains, so both share one timeout: of 200 ms, if inner_ uses 150, the
    // synth gets about 50.
    const ClockTime start = inner_->clock().now();
    inner_->drain(timeout);
    SynthStream* stream = stream_.load(std::memory_order_acquire);
    if (stream == nullptr) return;
    while (!stream->caughtUp() && inner_->clock().now() - start < timeout)
        std::this_thread::sleep_for(kDrainPoll);
}

std::unique_ptr<MidiRouter> offerBuiltInSynth(std::unique_ptr<MidiRouter> router,
                                              const std::string& soundFont,
                                              SynthRouter::Report report) {
    if (soundFont.empty()) return router;
    SynthSetup setup;
    setup.soundFont = soundFont;
    return std::make_unique<SynthRouter>(std::move(router), setup, std::move(report));
}

}  // namespace trelvo
