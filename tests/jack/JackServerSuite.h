#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/JackTestServer.h"

namespace trelvo {

// A private server for the tests of one suite, started before the suite's
// first test (before any test thread exists). Its periods are long (21 ms),
// so that a machine that takes a core away for a few milliseconds makes the
// server miss no cycle; the tests still pass when it misses one, leaving out
// what the missed cycle touched. Exact timing at every period is the timing
// benchmark's business.
class JackServerSuite : public ::testing::Test {
protected:
    static constexpr int kSuitePeriod = 1024;

    static void SetUpTestSuite() { server() = std::make_unique<JackTestServer>(kSuitePeriod); }
    static void TearDownTestSuite() { server().reset(); }

    void SetUp() override {
        const JackTestServer& running = *server();
        if (running.state() == JackTestServer::State::Missing) GTEST_SKIP() << running.message();
        ASSERT_TRUE(running.running()) << running.message();
    }

    static std::unique_ptr<JackTestServer>& server() {
        static std::unique_ptr<JackTestServer> instance;
        return instance;
    }
};

}  // namespace trelvo
