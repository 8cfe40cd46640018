/*
 * Checks loading and saving .syx files through a scripted file requester, with real files in a
 * temporary folder and a MIDI output that records what is sent. A load splits the file into
 * messages and appends them to the current group; a save joins the chosen messages into one file
 * and then sends them to the group's port. Answers are queued before the call that uses them, and
 * the tests afterwards compare the requests made, the texts shown, the file contents and the bytes
 * sent. The last test replaces the text catalog to tie the texts to their numbers.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalog/Catalog.h"
#include "files/FileRequests.h"
#include "files/SysExFileCommands.h"
#include "platform/ui/ScriptedFileRequester.h"
#include "support/TemporaryFolder.h"
#include "support/TestProject.h"
#include "sysex/SysExTestSupport.h"

namespace trelvo {
namespace {

using test::asText;
using test::Bytes;
using test::namesOf;
using Sent = test::RecordingMidiOutput::Sent;

// The comparison is exact, case included, and looks at the text from the last dot alone:
// "folder.d/dump" yields ".d/dump", which isn't ".syx", so the extension is added. The long path
// would need 1021 + 4 = 1025 bytes, so the cut to 1023 keeps just ".s" of it.
TEST(EnsureExtension, AppendsUnlessTheTextFromTheLastDotIsTheExtension) {
    const struct {
        const char* path;
        const char* result;
    } cases[] = {
        {"dump.syx", "dump.syx"},         {"dump", "dump.syx"},
        {"dump.SYX", "dump.SYX.syx"},     {"dump.syx.mid", "dump.syx.mid.syx"},
        {"bank.mid.syx", "bank.mid.syx"}, {"folder.d/dump", "folder.d/dump.syx"},
        {"dump.", "dump..syx"},           {"", ".syx"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ensureExtension(c.path, ".syx").view(), c.result) << c.path;
    // Kept to a path field: 1023 bytes.
    EXPECT_EQ(ensureExtension(std::string(1021, 'p'), ".syx").view(),
              std::string(1021, 'p') + ".s");
}

// The current group "Drums" on port 3 with three messages; the file requester
// answers from a script.
class SysExFileCommands : public testing::Test {
protected:
    SysExFileCommands() {
        group = library().addSysExGroup("Drums");
        group->outputPort = 3;
        library().setCurrentGroup(group);
    }
    SysExLibrary& library() { return song.project.sysex; }
    // The messages differ in length (3, 4 and 2 bytes), so a wrong boundary or order shows up in
    // the joined file.
    void addThreeMessages() {
        test::addMessage(library(), *group, "a", {0xF0, 0x01, 0xF7});
        test::addMessage(library(), *group, "b", {0xF0, 0x02, 0x03, 0xF7});
        test::addMessage(library(), *group, "c", {0xF0, 0xF7});
    }
    bool save(const std::vector<const SysExMessage*>& messages) {
        return saveSyxFile(song.project, files, "SysEx/", messages);
    }

    test::TestProject song;
    ScriptedFileRequester files;
    test::TemporaryFolder folder;
    // Owned by the library inside the project; the fixture just keeps the pointer.
    SysExGroup* group = nullptr;
};

TEST_F(SysExFileCommands, LoadAsksForASysExFileAndAppendsToTheCurrentGroup) {
    const auto path = folder.write("bank.syx", asText({0xF0, 0x41, 0xF7, 0xF0, 0x42, 0xF7}));
    files.queueAnswer(path.string());
    const SyxLoadResult result = loadSyxFile(song.project, files, "SysEx/");
    EXPECT_EQ(result.appended, 2u);
    EXPECT_EQ(namesOf(*group), (std::vector<std::string>{"bank.syx 1", "bank.syx 2"}));
    EXPECT_EQ(files.requests(),
              (std::vector<FileRequest>{
                  {"Load SysEx File", "SysEx/", {".sysex", ".syx"}, FileRequestMode::Load}}));
}

TEST_F(SysExFileCommands, LoadDoesNothingOnCancelOrWithoutCurrentGroup) {
    // With no answer queued the requester acts as if cancelled, yet the request itself is
    // recorded.
    EXPECT_FALSE(loadSyxFile(song.project, files, "").opened);
    EXPECT_EQ(files.requests().size(), 1u);
    // An answer is waiting this time, so the unchanged request count proves that the group is
    // checked before the user is asked.
    library().setCurrentGroup(nullptr);
    files.queueAnswer(folder.write("x.syx", asText({0xF0, 0xF7})).string());
    EXPECT_FALSE(loadSyxFile(song.project, files, "").opened);
    EXPECT_EQ(files.requests().size(), 1u) << "no group to load into: no request";
    EXPECT_EQ(group->messageCount, 0u);
}

TEST_F(SysExFileCommands, SaveWritesTheMessagesBackToBackAndSendsEach) {
    addThreeMessages();
    // The answer has no extension; the bytes are read back from "out.syx", so the save added it.
    files.queueAnswer((folder / "out").string());
    EXPECT_TRUE(save(test::messagesOf(*group)));
    EXPECT_EQ(folder.read("out.syx"),
              asText({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0x03, 0xF7, 0xF0, 0xF7}));
    EXPECT_EQ(song.midi.sent(),
              (std::vector<Sent>{
                  {3, {0xF0, 0x01, 0xF7}}, {3, {0xF0, 0x02, 0x03, 0xF7}}, {3, {0xF0, 0xF7}}}));
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].title, "Save SysEx File");
    EXPECT_EQ(files.requests()[0].mode, FileRequestMode::Save);
    // No such file existed, so there was no overwrite question either.
    EXPECT_TRUE(song.requester.calls().empty());
}

TEST_F(SysExFileCommands, SaveToAPortWithoutLinkStillWrites) {
    addThreeMessages();
    song.midi.setLinked(3, false);
    files.queueAnswer((folder / "out.syx").string());
    EXPECT_TRUE(save({group->lastMessage}));
    EXPECT_EQ(folder.read("out.syx"), asText({0xF0, 0xF7}));
    EXPECT_TRUE(song.midi.sent().empty());
}

TEST_F(SysExFileCommands, SaveWithNothingSelectedAsksForNoFile) {
    addThreeMessages();
    // The empty selection is refused before the file requester opens.
    EXPECT_FALSE(save({}));
    EXPECT_TRUE(files.requests().empty());
    EXPECT_EQ(song.requester.messages(),
              (std::vector<std::string>{"At least one SysEx message must be selected for saving"}));
}

TEST_F(SysExFileCommands, AnExistingFileIsReplacedOnlyOnOverwrite) {
    addThreeMessages();
    folder.write("out.syx", "previous");
    // The existing file is "out.syx" but the answer is "out": the check for an existing file has
    // to use the name after the extension is added, or the file would be replaced without a
    // question.
    files.queueAnswer((folder / "out").string());
    song.requester.queueAnswer(0);  // Cancel
    EXPECT_FALSE(save({group->firstMessage}));
    EXPECT_EQ(folder.read("out.syx"), "previous");
    EXPECT_TRUE(song.midi.sent().empty());

    files.queueAnswer((folder / "out.syx").string());
    song.requester.queueAnswer(1);  // Overwrite
    EXPECT_TRUE(save({group->firstMessage}));
    EXPECT_EQ(folder.read("out.syx"), asText({0xF0, 0x01, 0xF7}));
    const RequesterCall question{RequesterCall::Kind::Question,
                                 "File with this name already exists", "Overwrite|Cancel", 0};
    ASSERT_EQ(song.requester.calls().size(), 2u);
    EXPECT_EQ(song.requester.calls()[0], question);
}

TEST_F(SysExFileCommands, AFailedSaveSaysSoKeepsThePreviousFileAndSendsNothing) {
    addThreeMessages();
    // Too long for the writer's temporary name beside it.
    const std::string name = std::string(247, 'x') + ".syx";
    // The name has 247 + 4 = 251 bytes. That fits the usual limit of 255 for a file name, but
    // leaves four bytes for whatever a temporary name adds. The write fails after the user agreed
    // to overwrite, so the old content must survive until the new file is complete.
    folder.write(name, "previous");
    files.queueAnswer((folder / name).string());
    song.requester.queueAnswer(1);  // Overwrite
    EXPECT_FALSE(save(test::messagesOf(*group)));
    EXPECT_EQ(folder.read(name), "previous");
    // Sending comes after a successful write, so a failed one leaves the MIDI output silent.
    EXPECT_TRUE(song.midi.sent().empty());
    EXPECT_EQ(song.requester.messages(), (std::vector<std::string>{"Could not save file"}));
}

// Every text comes from its catalog number: with a catalog that answers "#N"
// for each, the texts shown are the numbers expected.
TEST_F(SysExFileCommands, TextsComeFromTheirCatalogNumbers) {
    std::map<int, std::string> texts;
    for (int n : {182, 188, 189, 210, 211, 268, 269, 285, 286})
        texts[n] = std::string("#").append(std::to_string(n));  // GCC 12 warns falsely on "#" + ...
    ScopedCatalog catalog(Catalog("test", texts));
    addThreeMessages();

    // Nothing is selected, which gives #269 and no file request. The load of "bad.syx" then gives
    // #268, and the cancelled save over it the question #188 with the buttons #189.
    save({});
    folder.write("bad.syx", "x");
    files.queueAnswer((folder / "bad.syx").string());
    loadSyxFile(song.project, files, "");
    files.queueAnswer((folder / "bad.syx").string());
    song.requester.queueAnswer(0);
    save({group->firstMessage});
    // The save adds ".syx" and so aims at a 254-byte name that doesn't exist yet; no question
    // comes up and the write itself fails with #182.
    folder.write(std::string(250, 'y'), "");
    files.queueAnswer((folder / std::string(250, 'y')).string());
    save({group->firstMessage});

    // Recording must be on for messages to be kept. The wrong first byte and the failed allocation
    // are both noted on receipt but shown when the messages are taken, as #210 and #211.
    library().setRecordSysEx(true, song.requester);
    library().receiveSysEx(Bytes{0x41});
    {
        auto noMemory = AllocationFailureScope::failAll();
        library().receiveSysEx(Bytes{0xF0, 0xF7});
    }
    library().takeReceivedSysEx(song.requester);

    std::vector<std::string> shown;
    // Plain messages have no buttons; a question gets them appended after a space, as in "#188
    // #189".
    for (const RequesterCall& call : song.requester.calls())
        shown.push_back(call.text + (call.buttons.empty() ? "" : " " + call.buttons));
    EXPECT_EQ(shown,
              (std::vector<std::string>{"#269", "#268", "#188 #189", "#182", "#210", "#211"}));
    ASSERT_EQ(files.requests().size(), 3u);
    EXPECT_EQ(files.requests()[0].title, "#285");
    EXPECT_EQ(files.requests()[1].title, "#286");
}

}  // namespace
}  // namespace trelvo
