/*
 * Tests the script language and the edit command around it, from splitting text into words up to
 * running the real program. The first tests call the parser directly; the next ones feed complete
 * scripts through runEdit and check the message, the line number and that no song is written. The
 * last ones vary where the script comes from: a file, a stream in the context, or a shell
 * redirection. Two failure codes are kept apart: 2 for wrong words or a wrong script line, 1 for
 * something that cannot be read.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/EditScript.h"
#include "cli/EditTestScript.h"
#include "support/SongBuilder.h"

namespace trelvo {
namespace {

using test::runEdit;
using test::saveSong;
using test::TemporaryFolder;

// Keeps just the word texts, so that a parsed script can be compared with nested lists; line
// numbers and the quoted flag have to be checked separately.
std::vector<std::vector<std::string>> wordsOf(const cli::ParsedScript& parsed) {
    std::vector<std::vector<std::string>> lines;
    for (const auto& line : parsed.lines) {
        lines.emplace_back();
        for (const auto& word : line.words)
            lines.back().push_back(word.text);
    }
    return lines;
}

TEST(EditScriptTest, WordsQuotesEscapesAndComments) {
    const auto parsed = cli::parseEditScript(
        "# heading\n"
        "\n"
        "  mark\t0  1   # trailing comment\r\n"
        "rename \"a \\\"b\\\" #c\\\\\\n\\t\\x41\\101\\0z\" \"\"\n"
        "song-name x#y\n");
    // The message is dereferenced just when the assertion fails, which is when an error exists.
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    using Lines = std::vector<std::vector<std::string>>;
    // Inside quotes # is plain text, but in x#y it starts a comment even in the middle of a word.
    // \x41 and \101 both give A. The length 15 is needed because the text holds a zero byte before
    // the z. An empty pair of quotes still counts as a word.
    EXPECT_EQ(wordsOf(parsed), (Lines{{"mark", "0", "1"},
                                      {"rename", std::string("a \"b\" #c\\\n\tAA\0z", 15), ""},
                                      {"song-name", "x"}}));
    ASSERT_EQ(parsed.lines.size(), 3u);
    // The heading and the blank line produce no entry but are counted, so the first parsed line is
    // number 3.
    EXPECT_EQ(parsed.lines[0].number, 3);
    EXPECT_EQ(parsed.lines[1].number, 4);
    // The flag has consequences later on: a quoted "mark" is not taken as a command, and a quoted
    // "3" not as a number.
    EXPECT_TRUE(parsed.lines[1].words[1].quoted);
    EXPECT_FALSE(parsed.lines[0].words[1].quoted);
}

TEST(EditScriptTest, MalformedLinesStopWithTheirNumber) {
    // In order: no closing quote, an unknown escape, a quote inside a word, text right after a
    // closing quote, \x without digits, an octal value of 511 that does not fit a byte, and a
    // backslash with nothing after it on the line.
    const char* const cases[] = {
        "rename \"open",  "rename \"bad \\q\"", "rename ab\"c\"",  "rename \"a\"b",
        "rename \"\\x\"", "rename \"\\777\"",   "rename \"ends\\",
    };
    for (const char* line : cases) {
        const auto parsed = cli::parseEditScript(std::string("mark 0 0\n\n") + line + "\nmark 0 0");
        ASSERT_TRUE(parsed.error) << line;
        EXPECT_EQ(parsed.error->line, 3) << line;
    }
}

// Everything the script can get wrong stops the run before OUT is written.
TEST(EditScriptTest, BadLinesStopWithTheLineNumberAndWriteNothing) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project& project) {
        test::addSequence(project, 0, 0, 1024, {test::controller(0, 7, 10)});
    });
    struct Case {
        const char* line;
        const char* reason;
    };
    // Both kinds of mistake belong here: lines that are wrong in themselves, and lines that are
    // well formed but do not fit the song, which has one track with one sequence and nothing open
    // in the editor.
    const Case cases[] = {
        {"frobnicate", "unknown command 'frobnicate'"},
        {"\"mark\" 0 0", "unknown command 'mark'"},
        {"mark 0", "usage: mark T S"},
        {"mark 0 0 0", "usage: mark T S"},
        {"mark 0 x", "S must be a whole number, not \"x\""},
        {"transpose \"3\"", "N must be a whole number"},
        {"transpose 25", "N must lie in -24..24, not 25"},
        {"track-set 0 colour 3", "FIELD must be one of name, port"},
        {"track-set 0 channel 17", "VALUE must lie in 0..16"},
        {"marker-add tempo 0 300", "BPM must lie in 40..240"},
        {"note-quantize 0 6 swing", "the last word may only be triplet"},
        {"rename \"unclosed", "the text has no closing quote"},
        {"mark 1 0", "track 1 is not in use (tracks 0..0 are)"},
        {"mark 0 1", "track 0 has no sequence 1 (it has 1)"},
        {"note-delete", "no sequence is open in the editor"},
        {"note-create 0 60 2", "no sequence is open in the editor"},
        {"marker-remove tempo 100", "there is no tempo marker at 100"},
        {"marker-remove text 0", "a marker at 0 cannot be removed"},
        {"loop 512 512 1", "the loop must end after it starts"},
        {"note-quantize 0 3", "GRID must be 8, 7, 6, 5, 4 or 0"},
    };
    for (const Case& c : cases) {
        // A valid command goes first, so a bad third line has to discard a change that was already
        // made.
        const auto edited = runEdit(folder, in, std::string("song-name \"x\"\n\n") + c.line + "\n");
        EXPECT_EQ(edited.status, 2) << c.line;
        // The text after the reason is left open, so an entry may give just the beginning of the
        // message, as the FIELD and VALUE ones do.
        EXPECT_NE(edited.err.find(std::string("line 3: ") + c.reason), std::string::npos)
            << c.line << "\n"
            << edited.err;
        EXPECT_FALSE(edited.song) << c.line;
    }
}

TEST(EditScriptTest, WrongWordsAndUnreadableFiles) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project&) {});
    std::string out, err;
    // Two misuses give 2: a missing OUT, and an OUT whose ending is not that of a song.
    EXPECT_EQ(test::runWords({"edit", in.string()}, out, err), 2);
    EXPECT_EQ(test::runWords({"edit", in.string(), (folder / "out.txt").string(), "-"}, out, err),
              2);
    EXPECT_EQ(test::runWords({"edit", in.string(), (folder / "out.mid").string(),
                              (folder / "missing.txt").string()},
                             out, err),
              1);
    // A folder named as the script is no script either.
    EXPECT_EQ(
        test::runWords({"edit", in.string(), (folder / "out.mid").string(), folder.path().string()},
                       out, err),
        1);
    // An empty script holds no command that could fail, so the missing song is what causes the 1.
    const auto script = folder.write("empty.txt", "");
    EXPECT_EQ(test::runWords({"edit", (folder / "missing.mid").string(),
                              (folder / "out.mid").string(), script.string()},
                             out, err),
              1);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.mid"));
}

// Without SCRIPT, and with "-", the script comes from standard input.
TEST(EditScriptTest, ReadsTheScriptFromStandardInput) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project&) {});
    for (const std::vector<std::string>& tail :
         {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
        const auto out = folder / "out.trelvo";
        // Made anew in each round, because reading uses the stream up.
        std::istringstream script("song-name \"From input\"\n");
        std::ostringstream printed, shown;
        // runEditCommand is called directly, so the arguments start after the word "edit", unlike
        // those given to runWords.
        std::vector<std::string> args{in.string(), out.string()};
        args.insert(args.end(), tail.begin(), tail.end());
        cli::CliContext context{ProgramPaths(folder.path(), folder.path(), {}),
                                [](std::string_view) -> std::optional<std::string> { return {}; },
                                args, printed, shown};
        context.in = &script;
        ASSERT_EQ(cli::runEditCommand(context), 0) << shown.str();
        std::string dump, err;
        ASSERT_EQ(test::runWords({"dump", out.string()}, dump, err), 0);
        EXPECT_EQ(nlohmann::json::parse(dump)["name"], "From input");
    }
}

TEST(EditScriptTest, UnreadableStandardInputWritesNothing) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project&) {});
    const auto out = folder / "out.trelvo";
    std::istringstream script("song-name \"x\"\n");
    // The stream holds a good script but reports a read error. Without a check for that, it would
    // look like an empty script and OUT would be written.
    script.setstate(std::ios::badbit);
    std::ostringstream printed, shown;
    cli::CliContext context{ProgramPaths(folder.path(), folder.path(), {}),
                            [](std::string_view) -> std::optional<std::string> { return {}; },
                            {in.string(), out.string()},
                            printed,
                            shown};
    context.in = &script;
    EXPECT_EQ(cli::runEditCommand(context), 1);
    EXPECT_NE(shown.str().find("cannot read the script from standard input"), std::string::npos)
        << shown.str();
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Through the real program: the script on standard input, and standard output
// holding only what the script prints.
TEST(EditScriptTest, TheProgramPrintsOnlyWhatTheScriptAsks) {
    TemporaryFolder folder;
    const auto in = saveSong(folder, [](Project& project) {
        test::addSequence(project, 0, 0, 1024, {test::noteOn(0, 60), test::noteOff(100, 60)});
    });
    const auto script =
        folder.write("script.txt", "open 0 0\nnote-mark 0 0\nnote-delete\nprint-undo\n");
    // The command goes through a shell, which handles the redirections: the script arrives on
    // standard input, and standard error is dropped so that it cannot mix with the output.
    const std::string command = std::string(TRELVO_CLI_PATH) + " edit " + in.string() + " " +
                                (folder / "out.mid").string() + " < " + script.string() +
                                " 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string printed;
    char buffer[256];
    // Reads until the program closes its output, before pclose, so the program is not cut off
    // while it is still printing.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        printed.append(buffer, got);
    // pclose returns a wait status and not the exit code, so it has to be taken apart with the
    // macros below.
    const int raw = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    // An exact match: a message from the editing commands on standard output would fail it.
    EXPECT_EQ(printed, "Editor [ Track 1: Track 1 ]     UNDO: Delete, REDO: --\n");
    EXPECT_TRUE(std::filesystem::exists(folder / "out.mid"));
}

}  // namespace
}  // namespace trelvo
