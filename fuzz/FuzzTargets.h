#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace trelvo::fuzz {

// One reader of outside input, as the fuzzers and the regression test drive
// it: `run` feeds it one input and aborts on a broken promise (the
// sanitizers catch the rest); `writeSeeds` writes a few inputs the program
// itself makes into a folder, the start of the fuzzer's corpus.
struct FuzzTarget {
    const char* name;
    void (*run)(std::span<const std::uint8_t> input);
    void (*writeSeeds)(const std::filesystem::path& folder);
};

std::span<const FuzzTarget> fuzzTargets();
// None for a name that names no target.
const FuzzTarget* findFuzzTarget(std::string_view name);

}  // namespace trelvo::fuzz
