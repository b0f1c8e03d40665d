// The serial layer's error vocabulary. serialErrorKind() is the one place
// where an error code of the system (errno; on Windows GetLastError())
// becomes one of these kinds.
#pragma once

#include <string>

// Network: a line behind a gateway whose connection could not be made.
enum class SerialErrorKind { None, NotFound, Permission, Busy, Gone, Other, Network };

SerialErrorKind serialErrorKind(int errnoValue);
// A short Russian explanation of the kind, for message details.
const char* serialErrorText(SerialErrorKind kind);

// Why a line could not be opened: the kind, the operating system's reason
// and the device path that was tried.
struct SerialOpenError {
    SerialErrorKind kind = SerialErrorKind::None;
    int errnoValue = 0;     // errno; on Windows the GetLastError() code
    std::string reason;     // strerror text, or what check failed
    std::string devicePath; // the tty path tried (after COMn mapping)
    // "<path>: <explanation> (<reason>)", for the open-error message's detail;
    // a mapping link or port file shows where it leads ("<path> -> <target>").
    std::string detail() const;
};

SerialOpenError makeOpenError(int errnoValue, const std::string& devicePath);
