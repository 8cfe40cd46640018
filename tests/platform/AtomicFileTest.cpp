/*
 * Checks that an atomic file write either replaces the target completely or leaves the old
 * contents in place, with no stray file beside it. The tests work on real files in a temporary
 * folder and provoke failures through bad paths, an abandoned writer and a process file size
 * limit. After most outcomes they read the target again and count the folder's entries, which is
 * how a leftover temporary file would show.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>

#include "platform/files/AtomicFile.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

namespace fs = std::filesystem;
using test::readTextFile;
using test::TemporaryFolder;
using test::writeTextFile;

// Counts direct entries only and does not descend, so a subfolder counts as one whatever it holds.
std::size_t entriesIn(const fs::path& folder) {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++count;
    return count;
}

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNothingElse) {
    TemporaryFolder folder;
    const fs::path target = folder / "windows.config";
    writeTextFile(target, "old\n");
    ASSERT_TRUE(writeFileAtomically(target, "new contents\n").ok());
    EXPECT_EQ(readTextFile(target), "new contents\n");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(AtomicFileTest, AMissingFolderFailsAndIsNotMade) {
    TemporaryFolder folder;
    const IoStatus status = writeFileAtomically(folder / "typo/dir/x.trelvo", "x");
    EXPECT_EQ(status.errorNumber, ENOENT);
    EXPECT_FALSE(fs::exists(folder / "typo"));
}

TEST(AtomicFileTest, TheFileGetsAnOrdinaryMode) {
    TemporaryFolder folder;
    const fs::path target = folder / "environment.config";
    // The mask belongs to the whole process, so it is pinned for the call and then put back. With
    // 022 the usual creation mode 0666 becomes 0644, whatever mask the test was started with.
    mode_t mask = ::umask(022);
    ASSERT_TRUE(writeFileAtomically(target, "x").ok());
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(AtomicFileTest, AbandonedWriterKeepsTheOldFile) {
    TemporaryFolder folder;
    const fs::path target = folder / "song.trelvo";
    writeTextFile(target, "the old song");
    {
        // The block ends with the text only partly written, so the writer is destroyed before the
        // folder is examined.
        AtomicFileWriter writer(target);
        ASSERT_TRUE(writer.write("half a ").ok());
    }
    EXPECT_EQ(readTextFile(target), "the old song");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(AtomicFileTest, FailuresAreReportedWithTheSystemText) {
    TemporaryFolder folder;
    writeTextFile(folder / "plain", "a file, not a folder");
    // The parent in this path is a regular file, so nothing can be created below it.
    IoStatus underFile = writeFileAtomically(folder / "plain/x.config", "x");
    EXPECT_FALSE(underFile.ok());
    EXPECT_FALSE(underFile.message().empty());

    fs::create_directories(folder / "folder");
    writeTextFile(folder / "folder/keep", "k");
    // Here the target itself is a folder with a file in it, and that file has to survive the
    // failed write.
    IoStatus overFolder = writeFileAtomically(folder / "folder", "x");
    EXPECT_FALSE(overFolder.ok());
    EXPECT_EQ(readTextFile(folder / "folder/keep"), "k");
    EXPECT_EQ(entriesIn(folder.path()), 2u);  // no temporary file left behind
}

// A file size limit makes write() fail part-way, as a full disk does.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // The default action of SIGXFSZ ends the process; with the signal ignored, write() returns
        // EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit goes back first, so the old signal handling never returns while the low limit is
    // still in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int);
};

TEST(AtomicFileTest, AWriteThatFailsPartWayKeepsThePreviousFile) {
    TemporaryFolder folder;
    const fs::path target = folder / "song.trelvo";
    writeTextFile(target, "the old song");
    IoStatus status;
    {
        // The text is 65536 bytes against a limit of 4096, so it cannot be written whole. The
        // block lifts the limit before the checks below.
        FileSizeLimit limit(4096);
        status = writeFileAtomically(target, std::string(64 * 1024, 'x'));
    }
    EXPECT_EQ(status.errorNumber, EFBIG);
    EXPECT_EQ(readTextFile(target), "the old song");
    EXPECT_EQ(entriesIn(folder.path()), 1u);
}

TEST(IoStatusTest, MessageIsTheSystemText) {
    EXPECT_EQ(IoStatus{}.message(), "");
    EXPECT_EQ(IoStatus{ENOSPC}.message(), "No space left on device");
}

}  // namespace
}  // namespace trelvo
