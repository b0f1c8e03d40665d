// What the operating system says about a serial line: where a path leads, the
// device node and its driver, its stable /dev/serial/by-id name, who may open
// it and whether this user can, which processes hold it open, and a USB
// adapter's latency timer. Reads only; opens nothing. On Windows only the path
// is filled in (the open-error advice speaks for Windows).
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct LineHolder {
    pid_t pid = 0;
    std::string command; // /proc/<pid>/comm
};

// How this user stands to the node's group.
enum class GroupStanding { Owner, Member, JoinedNotActive, NotMember };

struct LineDiagnosis {
    std::string path; // as given
    std::string node; // links followed; empty when it leads nowhere
    bool exists = false;
    bool characterDevice = false;
    std::string driver;       // the kernel driver's name; empty when none is known
    std::string byIdName;     // /dev/serial/by-id/...; empty when none
    std::string owner, group; // names (numbers when unnamed)
    mode_t mode = 0;          // permission bits
    bool userCanOpen = false; // read and write access for this process
    GroupStanding standing = GroupStanding::NotMember;
    std::vector<LineHolder> holders; // other processes with the node open
    bool holdersIncomplete = false;  // some processes' descriptors could not be read
    std::optional<int> latencyTimerMs;
};

LineDiagnosis diagnoseLine(const std::string& path, const std::string& sysClassTty = "/sys/class/tty",
                           const std::string& byIdDirectory = "/dev/serial/by-id");

// "crw-rw----" for a character device.
std::string modeText(const LineDiagnosis& diagnosis);
