/*
 * Brings up a jackd child with the dummy driver and tears it down again. The constructor checks
 * that both programs can be found, starts jackd, then starts jack_wait and watches the two until
 * one ends or time runs out. Only a jack_wait exit of 0 with jackd still alive counts as running;
 * other outcomes leave a message. Both children append to one log, whose end goes into the message
 * when startup fails.
 */
#include "support/JackTestServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace trelvo {

namespace {

// Looks for an executable in the folders of PATH, skipping empty entries. With PATH unset it tries
// /usr/bin and /bin.
bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

// Starts `args` in a process group of its own with its output going to
// `logPath` (appended); -1 when fork fails.
pid_t spawn(const std::vector<std::string>& args, const std::string& logPath) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    // A test program that crashes takes its server with it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before prctl took effect, and then no signal would ever come; a
    // parent id of 1 shows that the child was already handed to init.
    if (getppid() == 1) _exit(127);
    const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (log >= 0) {
        dup2(log, STDOUT_FILENO);
        dup2(log, STDERR_FILENO);
        close(log);
    }
    execvp(argv[0], argv.data());
    _exit(127);
}

// The exit status of `pid`, waiting at most `timeout`; -1 while it runs.
int waitExit(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // waitpid fails when there is no such child to wait for; 255 makes callers treat it as
        // ended instead of polling on.
        if (done < 0) return 255;
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    constexpr std::size_t kKeep = 2000;
    return all.size() > kKeep ? all.substr(all.size() - kKeep) : all;
}

}  // namespace

JackTestServer::JackTestServer(int period) : period_(period) {
    // The process id separates test programs running side by side, the counter several servers
    // within one program.
    static std::atomic<int> serial{0};
    name_ = "trelvo-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
    if (!onPath("jackd") || !onPath("jack_wait")) {
        state_ = State::Missing;
        message_ = "jackd or jack_wait is not installed (package jackd2, jack-tools)";
        return;
    }
    logPath_ = (std::filesystem::temp_directory_path() / (name_ + ".log")).string();
    pid_ = spawn({"jackd", "-n", name_, "-d", "dummy", "-r", std::to_string(kSampleRate), "-p",
                  std::to_string(period)},
                 logPath_);
    if (pid_ < 0) {
        message_ = "could not fork jackd";
        return;
    }
    // Waits for the server to answer, or for jackd to give up, whichever comes first.
    const pid_t waiter = spawn({"jack_wait", "-s", name_, "-w", "-t", "10"}, logPath_);
    int waited = waiter < 0 ? 255 : -1;
    int jackdExit = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Each round gives jack_wait 20 ms and then looks at jackd once, so a jackd that dies early
    // ends the wait early. The 15 s limit lies beyond jack_wait's own 10 s, which normally reports
    // first.
    while (waited == -1 && jackdExit == -1 && std::chrono::steady_clock::now() < deadline) {
        waited = waitExit(waiter, std::chrono::milliseconds(20));
        if (waited == -1) jackdExit = waitExit(pid_, std::chrono::milliseconds(0));
    }
    if (waited == -1 && waiter > 0) {
        kill(waiter, SIGKILL);
        waitExit(waiter, std::chrono::seconds(1));
    }
    // The loop skips jackd once jack_wait has ended, so this looks once more.
    if (jackdExit == -1) jackdExit = waitExit(pid_, std::chrono::milliseconds(0));
    if (jackdExit != -1) pid_ = -1;  // reaped: its id may belong to someone else now
    if (waited != 0 || jackdExit != -1) {
        message_ = "jackd -n " + name_ + " did not start (jack_wait: " + std::to_string(waited) +
                   ", jackd: " + std::to_string(jackdExit) + "); its log:\n" + tail(logPath_);
        // When jackd was already reaped, pid_ is -1 and stop() does nothing; state_ keeps its
        // initial Failed.
        stop();
        return;
    }
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    state_ = State::Running;
}

JackTestServer::~JackTestServer() {
    stop();
    if (!logPath_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(logPath_, ignored);
    }
}

void JackTestServer::stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // Waiting also reaps the child, so no zombie stays behind.
    if (waitExit(pid_, std::chrono::seconds(5)) == -1) {
        kill(pid_, SIGKILL);
        waitExit(pid_, std::chrono::seconds(5));
    }
    pid_ = -1;
}

}  // namespace trelvo
