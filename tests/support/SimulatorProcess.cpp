/*
 * Starts the simulator with a pipe as its stdout and follows it through that pipe and its pid.
 * Bytes read from the pipe collect in pending_, from which readLine cuts whole lines; waitForPty
 * reads such lines until one announces the path. Once wait has reaped the child, exited_ guards
 * the pid: signal, wait and the destructor no longer pass it to the system.
 */
#include "SimulatorProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::string simulatorProgramPath() { return ZELT_SIM_PROGRAM; }

SimulatorProcess::SimulatorProcess(const std::vector<std::string>& args, const EnvironmentOverrides& environment) {
    int pipeEnds[2];
    // Without a pipe pid_ and out_ stay -1, so readLine gives "", wait gives -1 and signal does
    // nothing.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> argv{simulatorProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::vector<std::string> variables = environmentWith(environment);
    std::vector<char*> envp;
    for (std::string& e : variables)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        if (dup2(pipeEnds[1], STDOUT_FILENO) < 0)
            _exit(126);
        execve(pointers[0], pointers.data(), envp.data());
        _exit(127);
    }
    // The parent must give up its copy of the write end, or read would never report end of output
    // after the child has gone.
    close(pipeEnds[1]);
    if (pid_ > 0)
        out_ = pipeEnds[0];
    else
        close(pipeEnds[0]);
}

SimulatorProcess::~SimulatorProcess() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        // Waiting after the kill reaps the child, so no zombie is left behind.
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

std::string SimulatorProcess::readLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Buffered text comes first, since one read may bring several lines: "a\nb\nc" yields "a",
        // then "b", and "c" waits for its newline. An empty line also comes back as "", just like
        // a timeout.
        if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        if (out_ < 0)
            return {};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Leaving here also keeps a negative timeout from poll, which would wait without limit.
        if (left.count() <= 0)
            return {};
        pollfd entry{out_, POLLIN, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        // An interrupted poll starts over with the time still left, as the deadline was fixed at
        // entry.
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return {};
        char buffer[256];
        const ssize_t count = read(out_, buffer, sizeof buffer);
        if (count <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

const std::string& SimulatorProcess::waitForPty(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // A path found earlier is returned at once, without reading any output.
    while (ptyPath_.empty()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const std::string line = readLine(static_cast<int>(left.count()));
        // Both prefixes are four characters long, so substr(4) fits either: "PTY /dev/pts/3" gives
        // "/dev/pts/3". Other non-empty lines are read and dropped.
        if (line.rfind("PTY ", 0) == 0 || line.rfind("TCP ", 0) == 0)
            ptyPath_ = line.substr(4);
        else if (line.empty())
            break;
    }
    return ptyPath_;
}

void SimulatorProcess::signal(int number) {
    if (pid_ > 0 && !exited_)
        kill(pid_, number);
}

int SimulatorProcess::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        // A reaped child cannot be waited for twice, so later calls get the stored status.
        if (exited_)
            return exitStatus_;
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            // A child killed by SIGKILL, signal 9, gives 128 + 9 = 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitStatus_;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}

int SimulatorProcess::stop(int timeoutMs) {
    signal(SIGTERM);
    return wait(timeoutMs);
}
