/*
 * Checks that reading returns a regular file's exact bytes within a size limit, and nullopt for a
 * larger or missing file, a folder or a fifo.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/ReadFile.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

TEST(ReadFileTest, ReadsRegularFilesWithinTheLimitOnly) {
    test::TemporaryFolder folder;
    // The length is given because the zero byte would otherwise end the string after "a".
    const std::string bytes("a\0b\r\n", 5);
    folder.write("plain", bytes);
    std::filesystem::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

    EXPECT_EQ(readRegularFile(folder / "plain"), bytes);
    // The limit is inclusive: five bytes pass a limit of 5 and fail a limit of 4.
    EXPECT_EQ(readRegularFile(folder / "plain", 5), bytes);
    EXPECT_EQ(readRegularFile(folder / "plain", 4), std::nullopt);
    EXPECT_EQ(readRegularFile(folder / "missing"), std::nullopt);
    EXPECT_EQ(readRegularFile(folder / "folder"), std::nullopt);
    EXPECT_EQ(readRegularFile(folder / "fifo"), std::nullopt);  // and does not wait for a writer
}

}  // namespace
}  // namespace trelvo
