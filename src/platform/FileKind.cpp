/*
 * Sorts the file type bits of a stat mode into a FileKind and words the reason for refusing a file
 * that is not regular.
 */
#include "platform/FileKind.h"

#include <sys/stat.h>

namespace {
const char* kindName(FileKind kind) {
    switch (kind) {
    case FileKind::Regular:
        return "a regular file";
    case FileKind::Directory:
        return "a directory";
    case FileKind::CharacterDevice:
        return "a character device";
    case FileKind::BlockDevice:
        return "a block device";
    case FileKind::Fifo:
        return "a FIFO";
    case FileKind::Socket:
        return "a socket";
    case FileKind::Other:
        // With no default label, a compiler can warn when a new enumerator has no case here.
        break;
    }
    return "a special file";
}
} // namespace

FileKind fileKindOf(mode_t mode) {
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISCHR(mode))
        return FileKind::CharacterDevice;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
#ifndef _WIN32 // Windows has no block devices or sockets among files
    if (S_ISBLK(mode))
        return FileKind::BlockDevice;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
#endif
    // Types that no test above recognises end here, and are worded as "a special file".
    return FileKind::Other;
}

// The std::string comes first because two character pointers cannot be joined with +.
std::string notRegularFileText(FileKind kind) { return std::string("not a regular file (") + kindName(kind) + ")"; }
