/*
 * Runs openMidiRouter through two tables of cases, one for a running JACK server and one for none,
 * and checks which backend comes back and what the note says. Both suites hand their rows to
 * check(), which does all the comparing. TRELVO_MIDI reaches the code through a lookup function,
 * so the process's own value plays no part. JACK_DEFAULT_SERVER is really changed in the
 * environment, for the length of the second suite.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "jack/JackServerSuite.h"
#include "platform/clock/MonotonicClock.h"
#include "platform/midi/RouterChoice.h"

namespace trelvo {
namespace {

struct ChoiceCase {
    std::string name;
    std::string choice;
    std::optional<std::string> trelvoMidi;  // none: unset
    std::string backend;                    // empty: no router
    std::string noteHas;                    // empty: no note
};

// The lambda holds its own copy of the value, so it may outlive the argument. Names other than
// TRELVO_MIDI read as unset.
EnvironmentLookup environmentWith(const std::optional<std::string>& trelvoMidi) {
    return [trelvoMidi](std::string_view name) -> std::optional<std::string> {
        if (name == "TRELVO_MIDI") return trelvoMidi;
        return std::nullopt;
    };
}

void check(const ChoiceCase& c) {
    MonotonicClock clock;
    // Filled beforehand, so a case that expects no note passes only if openMidiRouter clears the
    // string.
    std::string note = "stale";
    const auto router = openMidiRouter(c.choice, environmentWith(c.trelvoMidi), clock, note);
    if (c.backend.empty()) {
        EXPECT_EQ(router, nullptr);
    } else {
        // A null router ends check() here, before the lines below dereference it; the note is
        // printed as the reason.
        ASSERT_NE(router, nullptr) << note;
        EXPECT_EQ(router->backendName(), c.backend);
        if (c.backend == "internal") {
            EXPECT_EQ(&router->clock(), &clock);
        } else {
            // JACK's counts the server's frames, on the given clock's timeline.
            const auto apart = router->clock().now() - clock.now();
            // The two clocks are read one after the other and may differ either way, hence the
            // absolute value and the tolerance.
            EXPECT_LT(std::chrono::abs(apart), std::chrono::milliseconds(50));
        }
    }
    if (c.noteHas.empty()) {
        EXPECT_EQ(note, "");
    } else {
        EXPECT_NE(note.find(c.noteHas), std::string::npos) << note;
    }
}

class RouterChoiceWithServer : public JackServerSuite,
                               public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(RouterChoiceWithServer, Picks) {
    check(GetParam());
}

// The names become part of the test names, so they must be unique within a suite and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouterChoiceWithServer,
    ::testing::Values(ChoiceCase{"DefaultIsJack", "", std::nullopt, "jack", ""},
                      ChoiceCase{"EmptyVariableIsTheDefault", "", "", "jack", ""},
                      ChoiceCase{"VariableChoosesInternal", "", "internal", "internal", ""},
                      ChoiceCase{"ExplicitChoiceBeatsTheVariable", "jack", "internal", "jack", ""},
                      ChoiceCase{"ExplicitInternal", "internal", std::nullopt, "internal", ""},
                      ChoiceCase{"UnknownName", "alsa2", std::nullopt, "", "\"alsa2\""},
                      ChoiceCase{"UnknownNameInTheVariable", "", "pipes", "", "TRELVO_MIDI"}),
    [](const auto& testInfo) { return testInfo.param.name; });

// No server of that name runs: the process's default server is pointed at
// a name nobody uses for the suite.
class RouterChoiceWithoutServer : public ::testing::TestWithParam<ChoiceCase> {
protected:
    static void SetUpTestSuite() {
        const char* old = std::getenv("JACK_DEFAULT_SERVER");
        // Copied before setenv, which may invalidate the pointer from getenv. None records that
        // the variable was unset, which differs from empty when it is restored.
        saved() = old != nullptr ? std::optional<std::string>(old) : std::nullopt;
        const std::string none = "trelvo-no-server-" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", none.c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (saved()) {
            setenv("JACK_DEFAULT_SERVER", saved()->c_str(), 1);
        } else {
            unsetenv("JACK_DEFAULT_SERVER");
        }
    }
    static std::optional<std::string>& saved() {
        static std::optional<std::string> value;
        return value;
    }
};

TEST_P(RouterChoiceWithoutServer, Picks) {
    check(GetParam());
}

// Only the default falls back to internal, and it still leaves a note; asking for jack by argument
// or variable gives no router.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouterChoiceWithoutServer,
    ::testing::Values(ChoiceCase{"DefaultFallsBackToInternal", "", std::nullopt, "internal",
                                 "no JACK server is running"},
                      ChoiceCase{"ExplicitJackFails", "jack", std::nullopt, "",
                                 "no JACK server is running"},
                      ChoiceCase{"VariableJackFails", "", "jack", "", "no JACK server is running"},
                      ChoiceCase{"ExplicitInternal", "internal", "jack", "internal", ""}),
    [](const auto& testInfo) { return testInfo.param.name; });

}  // namespace
}  // namespace trelvo
