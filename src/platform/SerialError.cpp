/*
 * Sorts errno values into error kinds, gives the kinds their Russian explanations and builds the
 * detail text of a failed open. makeOpenError() fixes the kind, number and strerror text at the
 * moment of failure. detail() puts them together later and looks at the path on disk again, so the
 * arrow shows where a link or port file leads at that time, not when the open failed.
 */
#include "platform/SerialError.h"

#include "platform/TcpEndpoint.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// Network is not among the results: connectTcp() sets that kind itself, next to the errno value of
// the failed connection.
SerialErrorKind serialErrorKind(int errnoValue) {
    switch (errnoValue) {
    case 0:
        return SerialErrorKind::None;
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
        return SerialErrorKind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return SerialErrorKind::Permission;
    case EBUSY:
    case EWOULDBLOCK:
        return SerialErrorKind::Busy;
    case EIO:
    case EPIPE:
    case ENOTCONN:
    case ECONNRESET:
        return SerialErrorKind::Gone;
    default:
        return SerialErrorKind::Other;
    }
}

const char* serialErrorText(SerialErrorKind kind) {
    switch (kind) {
    case SerialErrorKind::None:
        return "";
    case SerialErrorKind::NotFound:
        return "устройство не найдено";
    case SerialErrorKind::Permission:
        return "нет прав доступа к устройству (пользователь должен входить в группу dialout)";
    case SerialErrorKind::Busy:
        return "порт уже используется другим устройством или программой";
    case SerialErrorKind::Gone:
        return "устройство отключено";
    case SerialErrorKind::Network:
        return "нет соединения со шлюзом";
    case SerialErrorKind::Other:
        break;
    }
    return "ошибка устройства";
}

namespace {
// "<link> -> <device>" for a link in the port mapping, "<file> -> tcp://..."
// for a port file, else the path itself.
std::string describedPath(const std::string& path) {
    // lstat does not follow a link; with stat the link branch below would never be reached.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0)
        return path;
    if (S_ISREG(info.st_mode)) {
        const LineTarget target = lineTargetOf(path);
        return target.kind == LineTarget::Kind::Tcp ? path + " -> " + target.endpoint.text() : path;
    }
    if (!S_ISLNK(info.st_mode))
        return path;
    char target[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return path;
    return path + " -> " + std::string(target, static_cast<std::size_t>(length));
}
} // namespace

std::string SerialOpenError::detail() const {
    std::string text = describedPath(devicePath) + ": " + serialErrorText(kind);
    if (!reason.empty())
        text += " (" + reason + ")";
    return text;
}

SerialOpenError makeOpenError(int errnoValue, const std::string& devicePath) {
    return {serialErrorKind(errnoValue), errnoValue, std::strerror(errnoValue), devicePath};
}
