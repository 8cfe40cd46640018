/*
 * Renders a song file to a WAV file through the built-in synth, with no MIDI device involved.
 * Options are checked first, then the settings fill in what the command line left out. The
 * renderer is created before the song is loaded, because creating it replaces the project's MIDI
 * output, and the ports are linked only after loading. OUT is opened last, so a bad SoundFont or
 * song is reported before the output file is touched.
 */
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliCommands.h"
#include "cli/MidiSession.h"
#include "files/SongFiles.h"
#include "cli/SongRender.h"
#include "model/ModelObserver.h"
#include "model/PositionText.h"
#include "project/Project.h"
#include "platform/synth/WavWriter.h"
#include "platform/ui/ConsoleRequester.h"
#include "settings/EnvironmentConfig.h"

namespace trelvo::cli {

namespace {

constexpr std::string_view kRenderUsage =
    "usage: trelvo-cli render FILE OUT.wav [--soundfont SF2] [--from TICK] [--to TICK]\n"
    "                         [--rate HZ] [--metronome]\n";

// Both limits are themselves accepted as a --rate.
constexpr int kLowestRate = 8000;
constexpr int kHighestRate = 192000;

// An empty `soundFont` falls back to the one in the environment settings.
struct RenderOptions {
    std::string in;
    std::string out;
    std::optional<std::string> soundFont;
    RenderRange range;
    int rate = 48000;
};

// `i` is the caller's loop index, passed by reference: a tick given as a separate word has to be
// stepped over, or the loop would take it for a file name.
bool takeTick(const std::vector<std::string>& args, std::size_t& i, std::string_view name,
              Tick& tick, std::ostream& err) {
    std::string_view value;
    if (!takeOptionValue(args, i, name, value) || !parseNumber(value, tick) || tick < 0) {
        err << "trelvo-cli render: " << name << " needs a tick of 0 or more\n";
        return false;
    }
    return true;
}

std::optional<RenderOptions> parseRenderOptions(const std::vector<std::string>& args,
                                                std::ostream& err) {
    RenderOptions options;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view word = args[i];
        std::string_view value;
        if (word == "--metronome") {
            options.range.metronome = true;
        } else if (word.starts_with("--soundfont")) {
            if (!takeOptionValue(args, i, "--soundfont", value) || value.empty()) {
                err << "trelvo-cli render: --soundfont needs a .sf2 file\n";
                return std::nullopt;
            }
            options.soundFont = std::string(value);
        } else if (word.starts_with("--from")) {
            if (!takeTick(args, i, "--from", options.range.from, err)) return std::nullopt;
        } else if (word.starts_with("--to")) {
            // Parsed into a local first, so `range.to` stays empty, meaning the end of the song,
            // unless a valid tick was given.
            Tick to = 0;
            if (!takeTick(args, i, "--to", to, err)) return std::nullopt;
            options.range.to = to;
        } else if (word.starts_with("--rate")) {
            if (!takeOptionValue(args, i, "--rate", value) || !parseNumber(value, options.rate) ||
                options.rate < kLowestRate || options.rate > kHighestRate) {
                err << "trelvo-cli render: --rate needs a sample rate from " << kLowestRate
                    << " to " << kHighestRate << " Hz\n";
                return std::nullopt;
            }
        } else if (word.starts_with("-") && word.size() > 1) {
            err << "trelvo-cli render: unexpected '" << word << "'\n" << kRenderUsage;
            return std::nullopt;
        } else {
            // A lone "-" also lands here as a plain file name, since the option test above asks
            // for more than one character.
            files.emplace_back(word);
        }
    }
    // Exactly two names, in order: the song first, then the WAV file.
    if (files.size() != 2) {
        err << kRenderUsage;
        return std::nullopt;
    }
    options.in = files[0];
    options.out = files[1];
    // Tested after the loop, so the order of --from and --to on the command line doesn't matter.
    // Equal ticks are refused too: --from 960 needs --to 961 or more.
    if (options.range.to && *options.range.to <= options.range.from) {
        err << "trelvo-cli render: --to must lie after --from\n";
        return std::nullopt;
    }
    return options;
}

}  // namespace

// Exit status 0 when OUT was written, 1 when the song or the SoundFont could
// not be read or OUT not written (nothing is left of it then), 2 for a usage
// error. Messages go to standard error, as convert's do.
int runRenderCommand(CliContext& context) {
    const std::optional<RenderOptions> options = parseRenderOptions(context.args, context.err);
    if (!options) return 2;
    // The comparison is case-sensitive, so "song.WAV" is refused, and so is a file named just
    // ".wav", which has no extension in std::filesystem's terms.
    if (std::filesystem::path(options->out).extension() != ".wav") {
        context.err << "trelvo-cli render: \"" << options->out << "\" needs the extension .wav\n";
        return 2;
    }
    EnvironmentSettings settings;
    readEnvironmentConfig(settings, context.paths);

    ConsoleRequester requester(context.err);
    SilentObserver observer;
    Project project(requester, observer);
    SynthSetup setup;
    setup.soundFont = options->soundFont.value_or(settings.soundfont);
    setup.sampleRate = options->rate;
    std::string failure;
    // Declared after the project so that it is destroyed first: its destructor still closes the
    // MIDI services of that project. The buffer setting is widened to size_t before the
    // multiplication; a setting of 8 gives 8192 bytes.
    std::unique_ptr<SongRenderer> renderer = SongRenderer::create(
        project, setup, std::size_t{settings.sysex_buffer_size} * 1024, failure);
    if (!renderer) {
        context.err << "trelvo-cli render: " << failure << "\n";
        return 1;
    }
    // Every port plays to the synth: the song's port names are not checked
    // against any MIDI setup.
    if (!openSong(project, options->in)) {
        context.err << "trelvo-cli render: cannot read \"" << options->in << "\"\n";
        return 1;
    }
    // Has to follow openSong, as it sends the programs and the mix of the tracks the project holds
    // at this moment.
    renderer->linkEveryPort();

    WavWriter out;
    if (!out.open(options->out, options->rate, failure)) {
        context.err << "trelvo-cli render: cannot write \"" << options->out << "\": " << failure
                    << "\n";
        return 1;
    }
    // isatty only tells about the process's standard output, so the stream must also be std::cout
    // itself; a caller that passes another stream gets no terminal handling.
    const bool onTerminal = &context.out == &std::cout && ::isatty(STDOUT_FILENO) == 1;
    PositionLine line(context.out, onTerminal);
    // The callback ignores the tick it is given, because the position line is shown from the
    // project.
    const bool rendered = renderer->render(options->range, out, [&](Tick) { line.show(project); });
    // finish() is reached only after a complete render, and its failure counts as a failed write
    // as well.
    if (!rendered || !out.finish()) {
        context.err << "trelvo-cli render: cannot write \"" << options->out << "\"\n";
        return 1;
    }
    return 0;
}

}  // namespace trelvo::cli
