/*
 * Collects what the system publishes about a serial device and puts it into one LineDiagnosis.
 * diagnoseLine first resolves the given path to a node, and the lookups after it build on that
 * resolved name: the stat fields, the driver link, the by-id links and the descriptor links under
 * /proc. The helpers turn a failed lookup into an empty string, an empty list or a plain number,
 * so a partial picture still comes out. modeText renders the stored mode bits for display.
 */
#include "platform/LineDiagnosis.h"

#include "platform/UsbLatency.h"

#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// For an unresolved link the target is empty: find_last_of returns npos, npos + 1 wraps to 0, and
// substr(0) gives an empty name.
std::string linkTargetName(const std::string& link) {
    const std::string target = realPath(link);
    return target.substr(target.find_last_of('/') + 1);
}

std::vector<std::string> entries(const std::string& directory) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list, the same as one without entries.
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::string userName(uid_t uid) {
    const passwd* entry = getpwuid(uid);
    return entry ? std::string(entry->pw_name) : std::to_string(uid);
}

std::string groupName(gid_t gid) {
    const group* entry = getgrgid(gid);
    return entry ? std::string(entry->gr_name) : std::to_string(gid);
}

// The order decides the answer: owner first, then the effective group, then the supplementary
// groups, and the group database last, so JoinedNotActive is reached only when the process itself
// does not carry the group.
GroupStanding standingIn(uid_t ownerUid, gid_t gid) {
    if (geteuid() == ownerUid)
        return GroupStanding::Owner;
    if (getegid() == gid)
        return GroupStanding::Member;
    // With size 0 getgroups only returns the count. A failure (-1) is raised to 0, because the
    // cast to size_t would turn it into a huge length.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    if (!groups.empty() && getgroups(static_cast<int>(groups.size()), groups.data()) >= 0)
        for (gid_t member : groups)
            if (member == gid)
                return GroupStanding::Member;
    // Listed in the group database but not in this session's groups: joined
    // since the last login.
    const passwd* me = getpwuid(geteuid());
    const group* entry = getgrgid(gid);
    if (me && entry)
        for (char** name = entry->gr_mem; *name; ++name)
            if (std::string(*name) == me->pw_name)
                return GroupStanding::JoinedNotActive;
    return GroupStanding::NotMember;
}

std::vector<LineHolder> holdersOf(const std::string& node, bool& incomplete) {
    std::vector<LineHolder> holders;
    const pid_t self = getpid();
    for (const std::string& name : entries("/proc")) {
        char* end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        // Keeps purely numeric names: "1234" is a process, while "self" stops strtol at its first
        // letter. This process is left out of its own list.
        if (*end != '\0' || pid <= 0 || pid == self)
            continue;
        const std::string fdDirectory = "/proc/" + name + "/fd";
        if (access(fdDirectory.c_str(), R_OK | X_OK) != 0) {
            incomplete = true;
            continue;
        }
        for (const std::string& fd : entries(fdDirectory)) {
            char target[PATH_MAX];
            const ssize_t length = readlink((fdDirectory + "/" + fd).c_str(), target, sizeof target - 1);
            // readlink writes no terminating zero, so the returned length bounds the text. The
            // comparison is exact, which is why `node` must be a path with its links already
            // resolved.
            if (length <= 0 || std::string(target, static_cast<std::size_t>(length)) != node)
                continue;
            std::string command;
            std::ifstream comm("/proc/" + name + "/comm");
            std::getline(comm, command);
            holders.push_back({static_cast<pid_t>(pid), command});
            // One match is enough: a process with several descriptors on the node is listed once.
            break;
        }
    }
    return holders;
}
} // namespace

LineDiagnosis diagnoseLine(const std::string& path, const std::string& sysClassTty, const std::string& byIdDirectory) {
    LineDiagnosis diagnosis;
    diagnosis.path = path;
    diagnosis.node = realPath(path);
    struct stat info {};
    // From here exists stays false and the remaining fields keep their defaults; only path and
    // perhaps node are filled in.
    if (diagnosis.node.empty() || stat(diagnosis.node.c_str(), &info) != 0)
        return diagnosis;
    diagnosis.exists = true;
    diagnosis.characterDevice = S_ISCHR(info.st_mode);
    diagnosis.mode = info.st_mode & 07777;
    diagnosis.owner = userName(info.st_uid);
    diagnosis.group = groupName(info.st_gid);
    diagnosis.userCanOpen = access(diagnosis.node.c_str(), R_OK | W_OK) == 0;
    diagnosis.standing = standingIn(info.st_uid, info.st_gid);
    const std::string tty = diagnosis.node.substr(diagnosis.node.find_last_of('/') + 1);
    diagnosis.driver = linkTargetName(sysClassTty + "/" + tty + "/device/driver");
    // If several links lead to the node, the last one read is kept.
    for (const std::string& name : entries(byIdDirectory))
        if (realPath(byIdDirectory + "/" + name) == diagnosis.node)
            diagnosis.byIdName = byIdDirectory + "/" + name;
    diagnosis.holders = holdersOf(diagnosis.node, diagnosis.holdersIncomplete);
    if (const std::string timer = latencyTimerPath(sysClassTty, tty); !timer.empty()) {
        std::ifstream in(timer);
        if (int value = 0; in >> value)
            diagnosis.latencyTimerMs = value;
    }
    return diagnosis;
}

std::string modeText(const LineDiagnosis& diagnosis) {
    std::string text = diagnosis.characterDevice ? "c" : "-";
    const char* letters = "rwxrwxrwx";
    // Bit 0 tests 0400 and bit 8 tests 0001, so mode 0620 gives "rw--w----".
    for (int bit = 0; bit < 9; ++bit)
        text += (diagnosis.mode & (0400 >> bit)) ? letters[bit] : '-';
    return text;
}
