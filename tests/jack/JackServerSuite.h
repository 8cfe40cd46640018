#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/JackTestServer.h"

namespace trelvo {

// A private server for the tests of one suite, started before the suite's
// first test (before any test thread exists).
class JackServerSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server() = std::make_unique<JackTestServer>(); }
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
