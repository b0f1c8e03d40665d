#include "sim/ComPortLink.h"

#include "platform/PortNames.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string linkTarget(const std::string& link) {
    char buffer[4096];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer - 1);
    return length < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(length));
}

// Why the entry at `link` may not be replaced, or "" when it is a stale link
// (its target gone), left by a simulator that did not end cleanly.
std::string reasonToKeep(const std::string& link) {
    struct stat info {};
    if (lstat(link.c_str(), &info) != 0)
        return {};
    if (!S_ISLNK(info.st_mode))
        return link + " exists and is not a link; refusing to replace it";
    if (stat(link.c_str(), &info) == 0)
        return link + " already points to " + linkTarget(link) +
               ", which exists (another zelt-sim or a real line); refusing to replace it";
    return {};
}
} // namespace

ComPortLink::~ComPortLink() { remove(); }

bool ComPortLink::create(int comNumber, const std::string& target, std::string& error) {
    remove();
    const std::string link = portMappingLink(comNumber);
    std::error_code failure;
    std::filesystem::create_directories(portMappingDirectory(), failure);
    if (failure) {
        error = "cannot create " + portMappingDirectory() + ": " + failure.message();
        return false;
    }
    // A free name is taken in one step, so two simulators starting at once
    // cannot both have it.
    if (symlink(target.c_str(), link.c_str()) != 0) {
        if (errno != EEXIST) {
            error = "cannot link " + link + " to " + target + ": " + std::strerror(errno);
            return false;
        }
        error = reasonToKeep(link);
        if (!error.empty())
            return false;
        // Built aside and renamed into place, so the stale link is replaced in one step.
        const std::string temporary = link + ".new-" + std::to_string(getpid());
        ::unlink(temporary.c_str());
        if (symlink(target.c_str(), temporary.c_str()) != 0 || std::rename(temporary.c_str(), link.c_str()) != 0) {
            error = "cannot link " + link + " to " + target + ": " + std::strerror(errno);
            ::unlink(temporary.c_str());
            return false;
        }
    }
    link_ = link;
    target_ = target;
    return true;
}

void ComPortLink::remove() {
    if (link_.empty())
        return;
    if (linkTarget(link_) == target_)
        ::unlink(link_.c_str());
    link_.clear();
    target_.clear();
}
