/*
 * Parses the command line and dispatches to a command function. cliMain drops the program name and
 * supplies the process environment and standard streams to runCli. runCli reads global options up
 * to the first word without a leading '-', resolves the program paths, installs the message
 * catalog and looks the command up in kCommands. Help and version requests give 0 and usage errors
 * 2; otherwise the command's own status is returned.
 */
#include "cli/CliMain.h"

#include <iostream>
#include <optional>
#include <string_view>

#include "catalog/Catalog.h"
#include "cli/CliCommands.h"

namespace trelvo::cli {

namespace {

// Goes to `out` when asked for and to `err` after a usage error. Nothing ties it to kCommands, so
// a change to either must be carried over by hand.
constexpr std::string_view kUsage =
    "usage: trelvo-cli [--progdir DIR] COMMAND [ARGS...]\n"
    "\n"
    "Trelvo's headless front end.\n"
    "\n"
    "Commands:\n"
    "  catalog     print the built-in English message texts as a catalog file\n"
    "              (the template for translations)\n"
    "  settings    print the effective environment and window settings\n"
    "  instruments print the instruments of System/Instruments/ as JSON\n"
    "  sysex FILE  print as JSON what loading a raw SysEx file (.syx) gives\n"
    "  dump FILE   print as JSON the project a .trelvo file loads or a MIDI file imports as\n"
    "  convert IN OUT\n"
    "              load or import IN and save OUT as .trelvo, .mid or .midi\n"
    "  edit IN OUT [SCRIPT]\n"
    "              load or import IN, run the edit commands of SCRIPT (standard\n"
    "              input when absent or -) and save OUT by its extension\n"
    "  ports       print the MIDI clusters the routing service offers, one per line\n"
    "  play FILE [--port N=CLUSTER]... [--input N=CLUSTER]... [--from TICK] [--loop]\n"
    "            [--seconds S] [--sync]\n"
    "              play a project or MIDI file to the output ports; the inputs play\n"
    "              through to the active track's port\n"
    "  record OUT [--project FILE] [--input N=CLUSTER]... [--port N=CLUSTER]...\n"
    "             [--track T] [--seconds S] [--sync]\n"
    "              record the inputs into track T while the project plays, then save OUT\n"
    "  render FILE OUT.wav [--soundfont SF2] [--from TICK] [--to TICK] [--rate HZ]\n"
    "              [--metronome]\n"
    "              play a project or MIDI file through the built-in synth into a WAV\n"
    "              file, faster than real time\n"
    "  help        print this text\n"
    "\n"
    "Options:\n"
    "  --progdir DIR   the folder that holds the program's System/ folder\n"
    "                  (default: $TRELVO_PROGDIR, else found next to the program)\n"
    "  --midi jack|internal\n"
    "                  the MIDI routing backend (default: $TRELVO_MIDI, else JACK\n"
    "                  when a JACK server runs, else the in-process router)\n"
    "  --version       print the version\n";

struct Command {
    std::string_view name;
    int (*run)(CliContext&);
};

// A new command needs its declaration in CliCommands.h, an entry here and a line in kUsage. "help"
// has no entry because runCli answers it before the lookup.
constexpr Command kCommands[] = {
    {"catalog", runCatalogCommand},
    {"settings", runSettingsCommand},
    {"instruments", runInstrumentsCommand},
    {"sysex", runSysExCommand},
    {"dump", runDumpCommand},
    {"convert", runConvertCommand},
    {"edit", runEditCommand},
    {"ports", runPortsCommand},
    {"play", runPlayCommand},
    {"record", runRecordCommand},
    {"render", runRenderCommand},
};

}  // namespace

int runCli(const std::vector<std::string>& words, const EnvironmentLookup& environment,
           std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> progdir;
    std::string midiBackend;
    std::size_t next = 0;
    // Global options must come before the command; later words stay untouched for the command to
    // read. When an option is repeated, the last value wins.
    for (; next < words.size(); ++next) {
        std::string_view word = words[next];
        if (word == "--progdir") {
            if (next + 1 >= words.size()) {
                err << "trelvo-cli: --progdir needs a folder\n";
                return 2;
            }
            // This increment takes the value and the loop's own increment then steps past it. The
            // value is accepted as it stands, even if it begins with '-'.
            progdir = words[++next];
        } else if (word.starts_with("--progdir=")) {
            progdir = std::string(word.substr(std::string_view("--progdir=").size()));
        } else if (word == "--midi") {
            if (next + 1 >= words.size()) {
                err << "trelvo-cli: --midi needs jack or internal\n";
                return 2;
            }
            midiBackend = words[++next];
        } else if (word.starts_with("--midi=")) {
            midiBackend = std::string(word.substr(std::string_view("--midi=").size()));
        } else if (word == "--help" || word == "-h") {
            // Returns at once, so later words are not examined and no paths or catalog are loaded.
            out << kUsage;
            return 0;
        } else if (word == "--version") {
            out << "trelvo-cli " << TRELVO_VERSION << "\n";
            return 0;
        } else if (word.starts_with("-")) {
            // Comes after the known options, since this prefix would match them too. A lone "-"
            // also ends up here.
            err << "trelvo-cli: unknown option '" << word << "'\n" << kUsage;
            return 2;
        } else {
            break;
        }
    }
    // Options without a command are a usage error, unlike an explicit request for help.
    if (next >= words.size()) {
        err << kUsage;
        return 2;
    }
    const std::string_view name = words[next];
    if (name == "help") {
        out << kUsage;
        return 0;
    }

    // Resolved after the options because --progdir takes part; progdir stays empty when the option
    // was not given.
    ProgramPaths paths =
        ProgramPaths::fromEnvironment(progdir, environment, ProgramPaths::runningExecutable());
    // A named local, so that it lives until the command has returned. It must be built before
    // `paths` is moved into the context below.
    ScopedCatalog catalog(loadUserCatalog(paths, environment));
    // The initialisers follow the field order of CliContext. `in` is left out and stays null,
    // which stands for std::cin. The words after the command become args: with "--midi jack dump
    // a.mid", next is 2 and args holds "a.mid".
    CliContext context{
        std::move(paths),
        environment,
        std::vector<std::string>(words.begin() + static_cast<long>(next) + 1, words.end()),
        out,
        err,
        midiBackend};
    for (const Command& command : kCommands) {
        if (command.name == name) return command.run(context);
    }
    err << "trelvo-cli: unknown command '" << name << "' (see trelvo-cli --help)\n";
    return 2;
}

int cliMain(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and starting at argv + 1 would put the start
    // of the range past its end.
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = runCli(words, processEnvironment(), std::cout, std::cerr);
    std::cout.flush();
    return status;
}

}  // namespace trelvo::cli
