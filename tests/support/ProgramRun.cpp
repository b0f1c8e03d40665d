/*
 * Runs a child with its output sent to two files in a fresh temporary folder and gathers the
 * result once it has ended. runProgram builds the arguments and environment, forks, and hands the
 * child to waitWithSignals, which falls back to waitBlocking when no signal is due. The files are
 * read after that wait, when the child itself writes no more, and then the folder is removed. A
 * setup that fails on the way leaves the result at its defaults, with exit code -1.
 */
#include "ProgramRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The pointers lead into the strings themselves, so `strings` must outlive the result and stay
// unchanged until execve. The closing null is how execve finds the end of the list.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

int waitBlocking(pid_t pid) {
    int status = 0;
    // A signal handled in this process can interrupt waitpid with EINTR while the child still
    // runs, so that case waits again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// Waits for `pid`, sending the signals `options` asks for on the way; the
// wait status, or -1.
int waitWithSignals(pid_t pid, const RunOptions& options) {
    if (options.interruptAfterMs < 0 && options.killAfterMs < 0)
        return waitBlocking(pid);
    const auto start = std::chrono::steady_clock::now();
    // SIGINT goes out once; the loop then keeps polling, which gives the child time to end by
    // itself before killAfterMs.
    bool interrupted = false;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            return status;
        if (done < 0 && errno != EINTR)
            return -1;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (options.interruptAfterMs >= 0 && !interrupted && elapsed >= options.interruptAfterMs) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (options.killAfterMs >= 0 && elapsed >= options.killAfterMs) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so a blocking wait is enough here; it also reaps the
            // child.
            return waitBlocking(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
} // namespace

std::vector<std::string> environmentWith(const EnvironmentOverrides& overrides) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        // The "=" is part of the comparison, so an override of PATH drops "PATH=/bin" but keeps
        // "PATHEXT=x".
        for (const auto& [name, value] : overrides)
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        if (!replaced)
            environment.push_back(text);
    }
    for (const auto& [name, value] : overrides)
        environment.push_back(name + "=" + value);
    return environment;
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args, const RunOptions& options) {
    ProgramResult result;
    std::string folderTemplate = (fs::temp_directory_path() / "zelt-run-XXXXXX").string();
    // mkdtemp writes the unique name over the six X characters, which is why it gets the string's
    // own buffer.
    if (!mkdtemp(folderTemplate.data()))
        return result;
    const fs::path folder = folderTemplate, outPath = folder / "stdout", errPath = folder / "stderr";

    // Everything the child needs is made before fork: between fork and exec
    // it only calls async-signal-safe functions.
    std::vector<std::string> argv{path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = environmentWith(options.environment);
    const std::vector<char*> argvPointers = pointersTo(argv), envPointers = pointersTo(environment);
    // O_CLOEXEC closes these descriptors at exec, while the copies made by dup2 stay open as the
    // child's stdout and stderr.
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = outFd >= 0 && errFd >= 0 ? fork() : -1;
    if (pid == 0) {
        if (dup2(outFd, STDOUT_FILENO) < 0 || dup2(errFd, STDERR_FILENO) < 0)
            _exit(126);
        execve(argvPointers[0], argvPointers.data(), envPointers.data());
        // execve returns just when it failed; the parent then sees an ordinary exit with code 127,
        // as a shell reports it.
        _exit(127);
    }
    if (outFd >= 0)
        close(outFd);
    if (errFd >= 0)
        close(errFd);
    if (pid > 0) {
        const int status = waitWithSignals(pid, options);
        // A child ended by a signal keeps exitCode -1, yet what it wrote before is still collected
        // below.
        if (status >= 0 && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
        result.out = fileText(outPath);
        result.err = fileText(errPath);
    }
    std::error_code ignored;
    // The error_code overload keeps a failed cleanup from throwing away the result.
    fs::remove_all(folder, ignored);
    return result;
}
