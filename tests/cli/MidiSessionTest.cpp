#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/MidiSession.h"
#include "midi/MidiNode.h"
#include "platform/synth/SynthRouter.h"
#include "platform/virtual/InProcessRouter.h"
#include "support/TemporaryFolder.h"

namespace trelvo {
namespace {

// The session on the internal router with the given environment file.
struct SessionSetup {
    explicit SessionSetup(const std::string& environmentConfig) {
        folder.write("prog/System/environment.config", environmentConfig);
    }

    test::TemporaryFolder folder;
    std::ostringstream out;
    std::ostringstream err;
    cli::CliContext context{
        ProgramPaths(folder / "prog", folder / "user"),
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; },
        {},
        out,
        err,
        "internal"};
};

TEST(MidiSessionTest, TheSysExBufferKeepsItsOneKilobyteFloorForAnyValueRead) {
    // 0 and a value without digits both read as 0; the node still takes a
    // message that fits in 1 kB.
    for (const char* line : {"sysex_buffer_size=0\n", "sysex_buffer_size=lots\n"}) {
        SCOPED_TRACE(line);
        SessionSetup setup(line);
        cli::MidiSession session(setup.context);
        ASSERT_TRUE(session.openMidi());
        session.linkPorts({}, {{0, "in.keys"}});
        std::vector<std::uint8_t> sysex(200, 0x11);
        sysex.front() = 0xF0;
        sysex.back() = 0xF7;
        // The session wraps the routing service in the synth's cluster.
        auto& router =
            dynamic_cast<InProcessRouter&>(dynamic_cast<SynthRouter&>(session.router()).inner());
        ASSERT_TRUE(router.sendToCluster("in.keys", sysex));
        EXPECT_EQ(session.node().waitingSysExLength(), sysex.size());
    }
}

}  // namespace
}  // namespace trelvo
