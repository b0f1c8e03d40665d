/*
 * Sorts Win32 error codes into the few kinds the program tells apart and words them for the user.
 * makeOpenError keeps the raw code, its kind, the system's own message and the device path
 * together, and detail() later joins them into one line.
 */
#include "platform/SerialError.h"

#include "platform/win32/WideText.h"

#include <windows.h>

SerialErrorKind serialErrorKind(int code) {
    switch (static_cast<DWORD>(code)) {
    case ERROR_SUCCESS:
        return SerialErrorKind::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
        return SerialErrorKind::NotFound;
    // A COM port that another program holds is refused as "access denied".
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return SerialErrorKind::Busy;
    case ERROR_GEN_FAILURE:
    case ERROR_BAD_COMMAND:
    case ERROR_OPERATION_ABORTED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
    case ERROR_INVALID_HANDLE:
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
        return "порт не найден";
    // serialErrorKind() above does not yield this kind: a refused access counts as Busy.
    case SerialErrorKind::Permission:
        return "нет доступа к порту";
    case SerialErrorKind::Busy:
        return "порт уже используется другой программой";
    case SerialErrorKind::Gone:
        return "устройство отключено";
    default:
        break;
    }
    return "ошибка устройства";
}

// A Busy error on \\.\COM5 without a reason gives "\\.\COM5: порт уже используется другой
// программой"; a reason follows in brackets.
std::string SerialOpenError::detail() const {
    std::string text = devicePath + ": " + serialErrorText(kind);
    if (!reason.empty())
        text += " (" + reason + ")";
    return text;
}

SerialOpenError makeOpenError(int code, const std::string& devicePath) {
    return {serialErrorKind(code), code, win32ErrorText(static_cast<DWORD>(code)), devicePath};
}
