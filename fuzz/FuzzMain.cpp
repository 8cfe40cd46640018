// The libFuzzer entry of one target, chosen by TRELVO_FUZZ_TARGET when built.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzTargets.h"

namespace {

const trelvo::fuzz::FuzzTarget& target() {
    // The lookup runs once, on the first input, and the static keeps its result. A name missing
    // from the table is reported and aborts there, so the dereference below never meets a null
    // pointer.
    static const trelvo::fuzz::FuzzTarget* found = [] {
        const trelvo::fuzz::FuzzTarget* t = trelvo::fuzz::findFuzzTarget(TRELVO_FUZZ_TARGET);
        if (t == nullptr) {
            std::fprintf(stderr, "no fuzz target named %s\n", TRELVO_FUZZ_TARGET);
            std::abort();
        }
        return t;
    }();
    return *found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    target().run({data, size});
    return 0;
}
