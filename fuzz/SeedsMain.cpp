// trelvo-fuzz-seeds FOLDER [TARGET...]: writes each target's seed corpus,
// the inputs the program itself makes, into FOLDER/TARGET/.

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "FuzzTargets.h"

int main(int argc, char** argv) {
    // Exit code 2 means a wrong command line, here or for an unknown target below; 1 means a
    // folder couldn't be made.
    if (argc < 2) {
        std::fprintf(stderr, "usage: trelvo-fuzz-seeds FOLDER [TARGET...]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    auto write = [&folder](const trelvo::fuzz::FuzzTarget& target) {
        const std::filesystem::path into = folder / target.name;
        std::error_code error;
        // A folder that already exists is no error, so the tool can run again over an old corpus.
        // The error_code form reports failure without throwing.
        std::filesystem::create_directories(into, error);
        if (error) {
            std::fprintf(stderr, "trelvo-fuzz-seeds: cannot make %s\n", into.c_str());
            return false;
        }
        target.writeSeeds(into);
        return true;
    };
    if (argc == 2) {
        for (const auto& target : trelvo::fuzz::fuzzTargets())
            if (!write(target)) return 1;
        return 0;
    }
    // Targets are handled in order, so those named before an unknown one have their seeds written
    // by then.
    for (int i = 2; i < argc; ++i) {
        const auto* target = trelvo::fuzz::findFuzzTarget(argv[i]);
        if (target == nullptr) {
            std::fprintf(stderr, "trelvo-fuzz-seeds: no target named %s\n", argv[i]);
            return 2;
        }
        if (!write(*target)) return 1;
    }
    return 0;
}
