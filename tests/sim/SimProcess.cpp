/*
 * Runs a program as a child and hands its output to the caller line by line. The constructor
 * prepares arguments and environment, then forks with the child's stdout on a pipe; readLine()
 * gathers the pipe's bytes in pending_ until a line is complete. wait() polls for the exit and
 * reaps the child, after which exited_ keeps signal() and the destructor from using a process id
 * the system may have given to another process.
 */
#include "SimProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

std::string simProgramPath() { return ZELT_SIM_PROGRAM; }

SimProcess::SimProcess(const std::vector<std::string>& args, const std::string& configHome) {
    int pipeEnds[2];
    // pid_ and out_ stay -1: signal() then does nothing, wait() returns -1, and poll() ignores the
    // negative descriptor until readLine() times out.
    if (pipe(pipeEnds) != 0)
        return;
    std::vector<std::string> argv{simProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (configHome.empty() || std::string(*entry).rfind("XDG_CONFIG_HOME=", 0) != 0)
            environment.emplace_back(*entry);
    if (!configHome.empty())
        environment.push_back("XDG_CONFIG_HOME=" + configHome);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execve(pointers[0], pointers.data(), envp.data());
        // Reached only if execve fails; _exit leaves without running the exit handlers and stdio
        // flushes copied from the parent.
        _exit(127);
    }
    // The parent must drop its copy of the write end, or read() would not report the end of output
    // after the child exits.
    close(pipeEnds[1]);
    out_ = pipeEnds[0];
}

SimProcess::~SimProcess() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0)
        close(out_);
}

std::string SimProcess::readLine(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const std::size_t end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{out_, POLLIN, 0};
        if (left.count() <= 0 || poll(&entry, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[256];
        const ssize_t count = read(out_, buffer, sizeof buffer);
        if (count <= 0)
            return {};
        pending_.append(buffer, static_cast<std::size_t>(count));
    }
}

void SimProcess::signal(int number) {
    if (pid_ > 0 && !exited_)
        kill(pid_, number);
}

int SimProcess::wait(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (pid_ > 0) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exited_ = true;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
}
