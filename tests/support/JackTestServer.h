#pragma once

#include <sys/types.h>

#include <string>

namespace trelvo {

// A private JACK server for one test program: `jackd -n <unique name> -d
// dummy -r 48000 -p <period>` in its own process group, waited for with
// jack_wait, and made the process's default server (JACK_DEFAULT_SERVER),
// so construct it before any thread starts. Stopped by its process id when
// destroyed.
//
// When jackd is not installed the state is Missing (tests skip with the
// message); when it is installed but does not come up, Failed (tests fail).
class JackTestServer {
public:
    enum class State { Running, Missing, Failed };

    static constexpr int kSampleRate = 48000;
    static constexpr int kPeriod = 256;

    explicit JackTestServer(int period = kPeriod);
    ~JackTestServer();
    JackTestServer(const JackTestServer&) = delete;
    JackTestServer& operator=(const JackTestServer&) = delete;

    State state() const { return state_; }
    bool running() const { return state_ == State::Running; }
    // Why it is not running (with the end of the server's log), or empty.
    const std::string& message() const { return message_; }
    const std::string& name() const { return name_; }
    int period() const { return period_; }

private:
    void stop();

    State state_ = State::Failed;
    std::string message_;
    std::string name_;
    std::string logPath_;
    pid_t pid_ = -1;
    int period_ = kPeriod;
};

}  // namespace trelvo
