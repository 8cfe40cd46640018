/*
 * Feeds raw bytes to the program's file readers and text parsers, aborts when a result breaks a
 * rule, and writes the starting inputs for each of them. A table near the end ties a name to a run
 * function and a seed function, and callers reach both through it. Readers that open a path get
 * the bytes through one shared in-memory file; the text parsers get a view of them. The MIDI,
 * project and SysEx runs reuse one long-lived project, so each must replace or clear what it needs
 * from the last input. Seeds are made with projects of their own.
 */
#include "FuzzTargets.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "InMemoryFile.h"
#include "catalog/CatalogFile.h"
#include "catalog/MessageFormat.h"
#include "cli/EditScript.h"
#include "files/ProjectFile.h"
#include "files/SmfExport.h"
#include "files/SmfImport.h"
#include "files/SyxFile.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentFile.h"
#include "model/AppendEvent.h"
#include "model/Markers.h"
#include "model/ModelObserver.h"
#include "model/SequenceLifecycle.h"
#include "model/TimeConversion.h"
#include "platform/ui/Requester.h"
#include "project/Project.h"
#include "settings/EnvironmentConfig.h"
#include "settings/EnvironmentSettings.h"
#include "settings/WindowPositions.h"
#include "settings/WindowsConfig.h"

namespace trelvo::fuzz {

namespace {

// Nobody answers: messages vanish, questions get the last button.
class QuietRequester final : public Requester {
public:
    void showMessage(std::string_view) override {}
    int askQuestion(std::string_view, std::string_view) override { return 0; }
};

// Borrows the input without copying, so the view is good only while the input lives. The size goes
// along with the pointer, so zero bytes inside the input don't end the text.
std::string_view asText(std::span<const std::uint8_t> input) {
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

// Calls abort itself instead of using assert, so the promises are also tested in builds that
// define NDEBUG. The fuzzer sees the abort as a crash and reports the input.
void check(bool promise) {
    if (!promise) std::abort();
}

// One project for every input: each load or import clears it first, as the
// program's own commands do, and building one per input would cost more
// than reading most inputs.
struct FuzzSong {
    // The requester and the observer must stay declared above the project: members are built in
    // this order, and the project's initializer takes both.
    QuietRequester requester;
    SilentObserver observer;
    Project project{requester, observer};
};

FuzzSong& song() {
    static FuzzSong* shared = new FuzzSong;  // never destroyed: no exit-time order
    return *shared;
}

InMemoryFile& inputFile() {
    // Left undestroyed like the shared song, so the descriptor behind the path stays open until
    // the process ends.
    static InMemoryFile* shared = new InMemoryFile;
    return *shared;
}

void writeFile(const std::filesystem::path& file, std::string_view content) {
    // The stream is a temporary that closes at the end of this statement, so the content has left
    // its buffer before a caller reads the file back.
    std::ofstream(file, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string readFile(const std::filesystem::path& file) {
    // A file that can't be opened gives an empty string, the same as an empty file.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- Songs the program makes, for the seeds ----------------------------------

// A song with what the files carry: tracks on fixed and mixed channels,
// programs and banks, notes, controllers, pitch bends, aliases, markers of
// every type and SysEx.
void buildSeedSong(Project& project) {
    project.name.assign("Seed Song");
    project.trackCount = 3;
    project.track(0).name.assign("Drums");
    project.track(0).channel = 9;
    project.track(0).program = 0;
    project.track(0).bankMsb = 1;
    // Beats lie 256 ticks apart, each note is released 64 ticks after it starts, and the keys
    // cycle through 36, 37 and 38. Beat 4, for example, starts key 37 at 1024 and ends it at 1088.
    // The status bytes 0x99 and 0x89 carry channel 9, the one fixed on the track above.
    for (int beat = 0; beat < 8; ++beat) {
        appendEvent(project, 0, beat * 256, 0x99, 36 + beat % 3, 100);
        appendEvent(project, 0, beat * 256 + 64, 0x89, 36 + beat % 3, 0);
    }
    insertPendingSequence(project, 0);
    project.track(1).name.assign("Keys");
    // With no fixed channel on the track, the channels come from the status bytes: 0xB2, 0x92,
    // 0x82 and 0xD2 are on channel 2, 0xE3 is on channel 3. That makes this the mixed track of the
    // song.
    project.track(1).channel = kNoFixedChannel;
    appendEvent(project, 1, 0, 0xB2, 7, 90);
    appendEvent(project, 1, 10, 0x92, 60, 80);
    appendEvent(project, 1, 20, 0xE3, 0, 64);
    appendEvent(project, 1, 300, 0x82, 60, 0);
    appendEvent(project, 1, 400, 0xD2, 30, 0);
    insertPendingSequence(project, 1);
    addMarker(project, MarkerType::Tempo, 1024, 90, 0);
    addMarker(project, MarkerType::Signature, 2048, 1, 3);
    Marker* text = addMarker(project, MarkerType::Text, 2048, 0, 0);
    if (text != nullptr) text->text.assign("Verse");
    // Both computations come after the last marker, so the tempo and signature changes are in
    // place when they run.
    computeBarNumbers(project);
    computeTempoTimes(project);
    // Two transformers of one controller: the order decides which one acts.
    const struct {
        const char* name;
        std::int8_t destination;
    } transformers[] = {{"Wheel to Expression", 11}, {"Wheel to Breath", 2}};
    for (const auto& t : transformers) {
        // Both entries take controller 1, the modulation wheel, as their original, which is what
        // makes them compete. An entry that can't be added is left out and the seed is still
        // written.
        TransformerEntry* entry = project.transformers.addTransformer(t.name);
        if (entry == nullptr) continue;
        project.transformers.setOriginal(*entry, 1);
        project.transformers.setDestination(*entry, t.destination);
    }
    project.mixer.channel(0, 9).knobControllers[0] = kNoController;
    if (SysExGroup* group = project.sysex.firstGroup()) {
        const std::uint8_t dump[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
        project.sysex.addSysExMessageCopy(*group, "Reset", dump);
    }
}

// Gives each format two seeds, such as new.mid from an untouched project and song.mid from the
// built one. Write is any callable that takes a project and a path, which lets the MIDI and
// project seeds share this.
template <class Write>
void writeSeedSongs(const std::filesystem::path& folder, const char* extension, Write write) {
    QuietRequester requester;
    SilentObserver observer;
    {
        Project empty(requester, observer);
        write(empty, folder / (std::string("new") + extension));
    }
    Project built(requester, observer);
    buildSeedSong(built);
    write(built, folder / (std::string("song") + extension));
}

// --- Standard MIDI Files -------------------------------------------------------

void runSmfImport(std::span<const std::uint8_t> input) {
    // The result is ignored because refusing a damaged file is a proper answer; this run looks
    // only for crashes and sanitizer reports.
    importSmf(song().project, inputFile().hold(input));
}

void seedSmf(const std::filesystem::path& folder) {
    writeSeedSongs(folder, ".mid",
                   [](Project& p, const std::filesystem::path& file) { exportSmf(p, file); });
}

// A folder of the run's own for the files of the round trips, in memory
// where there is a tmpfs: the writers sync their files.
const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path* folder = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "trelvo-fuzz-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so the path has to be made from the pattern
        // after this call. The name is unique, which keeps parallel fuzzer processes out of each
        // other's files.
        check(::mkdtemp(pattern.data()) != nullptr);
        return new std::filesystem::path(pattern);
    }();
    return *folder;
}

// A song that went out once and came back must come back the same from
// every further trip: the second export equals the first.
void runSmfRoundTrip(std::span<const std::uint8_t> input) {
    const std::filesystem::path& folder = scratchFolder();
    Project& project = song().project;
    // Input that is refused, or a song that can't be exported, ends the run quietly. From a.mid
    // onwards the files are the program's own, so a failure to read or write them aborts.
    if (!importSmf(project, inputFile().hold(input))) return;
    if (!exportSmf(project, folder / "a.mid")) return;
    check(importSmf(project, folder / "a.mid"));
    check(exportSmf(project, folder / "b.mid"));
    check(importSmf(project, folder / "b.mid"));
    check(exportSmf(project, folder / "c.mid"));
    // a.mid stays out of the comparison because its song came from foreign input, which the first
    // trip may still change. The songs behind b.mid and c.mid both came from files written by
    // exportSmf.
    check(readFile(folder / "b.mid") == readFile(folder / "c.mid"));
}

// --- Project files ---------------------------------------------------------------

void runProjectLoad(std::span<const std::uint8_t> input) {
    loadProject(song().project, inputFile().hold(input));
}

// Whatever a project file loads as, saved and loaded again, saves the same.
void runProjectRoundTrip(std::span<const std::uint8_t> input) {
    const std::filesystem::path& folder = scratchFolder();
    Project& project = song().project;
    if (!loadProject(project, inputFile().hold(input))) return;
    if (!saveProject(project, folder / "a.trelvo")) return;
    check(loadProject(project, folder / "a.trelvo"));
    check(saveProject(project, folder / "b.trelvo"));
    // Stricter than the MIDI round trip: the very first save must already match the next one, so
    // loading has to settle everything that saving would otherwise write differently.
    check(readFile(folder / "a.trelvo") == readFile(folder / "b.trelvo"));
}

void seedProject(const std::filesystem::path& folder) {
    writeSeedSongs(folder, ".trelvo",
                   [](Project& p, const std::filesystem::path& file) { saveProject(p, file); });
}

// --- Raw SysEx files ----------------------------------------------------------------

void runSyxFile(std::span<const std::uint8_t> input) {
    Project& project = song().project;
    // A group of its own each time, so the library does not grow with the run.
    project.sysex.clearSysExLibrary();
    SysExGroup* group = project.sysex.addSysExGroup("Fuzz");
    if (group == nullptr) return;
    const SyxLoadResult result = readSyxFile(project, *group, inputFile().hold(input));
    // The group was created just above and starts empty, so the count the reader reports must
    // equal all the messages in it.
    check(result.appended == group->messageCount);
}

void seedSyx(const std::filesystem::path& folder) {
    QuietRequester requester;
    SilentObserver observer;
    Project project(requester, observer);
    SysExGroup* group = project.sysex.addSysExGroup("Seeds");
    const std::uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    const std::uint8_t dump[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
    const SysExMessage* messages[] = {project.sysex.addSysExMessageCopy(*group, "Reset", reset),
                                      project.sysex.addSysExMessageCopy(*group, "Dump", dump)};
    writeSyxFile(messages, folder / "two.syx");
    // The span covers only the first message, so the corpus has a file with a single message
    // beside one where a second follows.
    writeSyxFile(std::span(messages, 1), folder / "one.syx");
}

// --- Instrument and controller files -------------------------------------------------

void runInstrumentFile(std::span<const std::uint8_t> input) {
    // A fresh instrument for each input keeps one parse from affecting the next. The parser works
    // on text, so no file is involved.
    Instrument instrument;
    parseInstrumentFile(asText(input), instrument);
}

void runControllerFile(std::span<const std::uint8_t> input) {
    ControllerTable table;
    parseControllerFile(asText(input), table);
}

void copySystemFile(const std::filesystem::path& folder, const char* relative) {
    // The source tree must still be at its build-time place when seeds are written. Only the last
    // part of the path is kept: "Instruments/GM.controller" arrives as GM.controller directly in
    // the folder.
    const std::filesystem::path from =
        std::filesystem::path(TRELVO_SOURCE_DIR) / "System" / relative;
    writeFile(folder / from.filename(), readFile(from));
}

void seedInstrument(const std::filesystem::path& folder) {
    copySystemFile(folder, "Instruments/General MIDI");
}

void seedController(const std::filesystem::path& folder) {
    copySystemFile(folder, "Instruments/GM.controller");
}

// --- Catalog files -----------------------------------------------------------------------

// Every text the reader accepts must be safe to fill in.
void runCatalogFile(std::span<const std::uint8_t> input) {
    const CatalogFileContents contents = parseCatalogFile(asText(input));
    // The arguments mix numbers and text without regard to the placeholders, so %d may meet text
    // and %s a number. The formatted result is dropped; what counts is that filling in finishes
    // cleanly for each accepted entry.
    for (const auto& [number, text] : contents.entries)
        formatMessage(text, {number, "text", 2, 3});
}

// The first lines of the built-in and the German catalog: the whole files
// would make every input as long and the run slow.
std::string firstLines(std::string_view text, int count) {
    // Holds the index of the last newline found. For "a\nb\nc" and a count of 2 it goes to 1, then
    // 3, and the result is "a\nb\n". For "a\nb" the second search gives npos and the whole text is
    // returned.
    std::size_t end = 0;
    for (int line = 0; line < count && end != std::string_view::npos; ++line)
        end = text.find('\n', end == 0 ? 0 : end + 1);
    return std::string(text.substr(0, end == std::string_view::npos ? text.size() : end + 1));
}

void seedCatalog(const std::filesystem::path& folder) {
    writeFile(folder / "builtin.catalog", firstLines(formatBuiltinCatalog(), 60));
    const std::filesystem::path german =
        std::filesystem::path(TRELVO_SOURCE_DIR) / "System/Catalogs/de/Trelvo.catalog";
    writeFile(folder / "de.catalog", firstLines(readFile(german), 60));
}

// --- Configuration files --------------------------------------------------------------------

// What a file gives is written back and read again to the same settings.
void runEnvironmentConfig(std::span<const std::uint8_t> input) {
    EnvironmentSettings settings;
    parseEnvironmentConfig(settings, asText(input));
    const std::string written = formatEnvironmentConfig(settings);
    EnvironmentSettings again;
    parseEnvironmentConfig(again, written);
    // Compares the two written texts, not the input with the first: the input may hold lines or
    // spellings that the writer doesn't reproduce.
    check(formatEnvironmentConfig(again) == written);
}

void seedEnvironment(const std::filesystem::path& folder) {
    writeFile(folder / "environment.config", formatEnvironmentConfig(EnvironmentSettings{}));
}

void runWindowsConfig(std::span<const std::uint8_t> input) {
    WindowPositions positions;
    parseWindowsConfig(positions, asText(input));
    WindowPositions again;
    parseWindowsConfig(again, formatWindowsConfig(positions));
    // Compares the positions themselves, so a value lost in writing shows up even if the text
    // would look the same again.
    check(again == positions);
}

void seedWindows(const std::filesystem::path& folder) {
    writeFile(folder / "windows.config", formatWindowsConfig(WindowPositions{}));
}

// --- Edit scripts ------------------------------------------------------------------------------

void runEditScript(std::span<const std::uint8_t> input) {
    const cli::ParsedScript parsed = cli::parseEditScript(asText(input));
    // Blank and comment lines must not reach the parsed lines, so code that runs a script can take
    // the first word of a line without testing for it.
    for (const cli::ScriptLine& line : parsed.lines)
        check(!line.words.empty());
}

void seedEditScript(const std::filesystem::path& folder) {
    // Touches the syntax in a few lines: whole-line and trailing comments, a quoted word with
    // escapes, a leading tab and a blank line. The doubled backslashes leave \" and \n in the file
    // for the script parser to decode.
    writeFile(folder / "script.txt",
              "# a song of two tracks\n"
              "song-name \"First \\\"Draft\\\"\\n\"\n"
              "track-set 0 channel 3\n"
              "\tmarker-set-tempo 0 96   # slower\n"
              "\n"
              "seq-new 1 0 1024\n");
}

// The names serve as the build-time choice, the seed tool's arguments and its folder names, so a
// rename must reach all three. Targets that read the same format share a seed function.
constexpr FuzzTarget kTargets[] = {
    {"smf_import", runSmfImport, seedSmf},
    {"smf_round_trip", runSmfRoundTrip, seedSmf},
    {"project_load", runProjectLoad, seedProject},
    {"project_round_trip", runProjectRoundTrip, seedProject},
    {"syx_file", runSyxFile, seedSyx},
    {"instrument_file", runInstrumentFile, seedInstrument},
    {"controller_file", runControllerFile, seedController},
    {"catalog_file", runCatalogFile, seedCatalog},
    {"environment_config", runEnvironmentConfig, seedEnvironment},
    {"windows_config", runWindowsConfig, seedWindows},
    {"edit_script", runEditScript, seedEditScript},
};

}  // namespace

std::span<const FuzzTarget> fuzzTargets() {
    return kTargets;
}

// Names must match exactly, including case. The pointer leads into the static table, so it stays
// valid for the whole run and must not be freed.
const FuzzTarget* findFuzzTarget(std::string_view name) {
    for (const FuzzTarget& target : kTargets)
        if (name == target.name) return &target;
    return nullptr;
}

}  // namespace trelvo::fuzz
