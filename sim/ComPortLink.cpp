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
    struct stat existing {};
    if (lstat(link.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
        error = link + " exists and is not a link; refusing to replace it";
        return false;
    }
    // Built aside and renamed into place, so a stale link is replaced in one step.
    const std::string temporary = link + ".new-" + std::to_string(getpid());
    ::unlink(temporary.c_str());
    if (symlink(target.c_str(), temporary.c_str()) != 0 || std::rename(temporary.c_str(), link.c_str()) != 0) {
        error = "cannot link " + link + " to " + target + ": " + std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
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
