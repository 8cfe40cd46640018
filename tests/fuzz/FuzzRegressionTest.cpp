#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "support/TemporaryFolder.h"

// Every input a fuzzer found a fault with stays in fuzz/regressions/TARGET/
// and runs here through the same target, in every build (the sanitizer
// builds catch what the fault was); so do the seeds the program writes.

namespace trelvo {
namespace {

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

TEST(FuzzRegressionTest, EveryTargetWritesSeedsAndReadsThem) {
    for (const fuzz::FuzzTarget& target : fuzz::fuzzTargets()) {
        SCOPED_TRACE(target.name);
        test::TemporaryFolder folder;
        target.writeSeeds(folder.path());
        const std::vector<std::filesystem::path> seeds = filesIn(folder.path());
        EXPECT_FALSE(seeds.empty());
        for (const auto& seed : seeds) {
            const std::vector<std::uint8_t> bytes = bytesOf(seed);
            EXPECT_FALSE(bytes.empty()) << seed;
            target.run(bytes);
        }
        target.run({});
    }
}

TEST(FuzzRegressionTest, InputsThatFoundFaultsStayHarmless) {
    const std::filesystem::path root = TRELVO_FUZZ_REGRESSIONS;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (!entry.is_directory()) continue;
        const std::string name = entry.path().filename().string();
        // A folder must name a target, or its cases would silently not run.
        const fuzz::FuzzTarget* target = fuzz::findFuzzTarget(name);
        ASSERT_NE(target, nullptr) << name;
        for (const auto& file : filesIn(entry.path())) {
            SCOPED_TRACE(file.string());
            target->run(bytesOf(file));
        }
    }
}

}  // namespace
}  // namespace trelvo
