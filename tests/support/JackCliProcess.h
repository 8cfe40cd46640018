/*
 * Starts a child process with fork and execve as soon as the object is built, sends its stdout and
 * stderr to two files, and kills it in the destructor if its exit has not been collected by then.
 * wait() polls for the exit and keeps the status, which running() and the destructor both consult.
 * The output readers open the files afresh on each call.
 */
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/TemporaryFolder.h"

namespace trelvo::test {

// The built trelvo-cli (at `program`) on JACK, in a clean environment that
// reaches only the given server, with its output in files of the folder
// (named after `tag`, so that several can run from one folder).
class JackCliProcess {
public:
    JackCliProcess(const std::string& program, const std::string& server,
                   const TemporaryFolder& folder, std::vector<std::string> args,
                   const std::string& tag = "cli")
        : outPath_(folder / (tag + ".out")), errPath_(folder / (tag + ".err")) {
        // These go in front of the caller's arguments, so {"-x"} becomes program --midi jack -x.
        // It has to happen before argv is filled, since argv points into these strings.
        args.insert(args.begin(), {program, "--midi", "jack"});
        std::vector<std::string> environment = {
            "HOME=/nonexistent", "JACK_DEFAULT_SERVER=" + server, "JACK_NO_AUDIO_RESERVATION=1"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            // Exit status 126 tells that an output file could not be opened, 127 that execve
            // failed. _exit leaves alone the stdio buffers and exit handlers copied from the
            // parent.
            if (!std::freopen(outPath_.c_str(), "w", stdout) ||
                !std::freopen(errPath_.c_str(), "w", stderr))
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~JackCliProcess() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    JackCliProcess(const JackCliProcess&) = delete;
    JackCliProcess& operator=(const JackCliProcess&) = delete;

    // The exit status (128 + signal when killed); -1 after the timeout.
    int wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (status_ < 0) {
            int raw = 0;
            const pid_t done = waitpid(pid_, &raw, WNOHANG);
            if (done == pid_) {
                // A process ended by SIGTERM (15) gives 143. Once stored, the status answers later
                // calls without another waitpid.
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            } else if (done < 0 || std::chrono::steady_clock::now() >= deadline) {
                return -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return status_;
    }
    // Turns false only after wait() has collected the exit; wait() with a zero timeout still polls
    // once.
    bool running() const { return status_ < 0; }
    void signal(int number) const { kill(pid_, number); }
    std::string out() const { return readTextFile(outPath_); }
    std::string err() const { return readTextFile(errPath_); }
    std::string describe() const { return "stdout: " + out() + "\nstderr: " + err(); }

private:
    std::string outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
    int status_ = -1;
};

}  // namespace trelvo::test
