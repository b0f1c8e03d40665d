/*
 * Drives a COM port with blocking calls whose length is bounded by the port's time-outs. open()
 * takes the port and a named mutex, then configure() saves the old settings and applies its own;
 * close() puts the old ones back. waitForData() can only wait by reading, so it parks the bytes in
 * kept_, and read() hands those out before asking the driver for more. All methods share the
 * handle, the kept bytes and the remembered time-outs without a lock, so calls must not overlap.
 */
#include "platform/Win32SerialLine.h"

#include "platform/win32/WideText.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <windows.h>

static_assert(sizeof(DCB) <= 128, "the saved settings must fit");

namespace {
// A write that the line does not take within this long returns what it took.
constexpr DWORD kWriteTimeoutMs = 100;
// The longest single read of a wait for a far-off deadline.
constexpr DWORD kLongestReadMs = 1000;

HANDLE asHandle(void* handle) { return static_cast<HANDLE>(handle); }

// "Local\\zelt-serial-line-COM5" for \\.\COM5 (the name may hold no backslash).
std::wstring lockName(const std::string& path) {
    std::wstring name = L"Local\\zelt-serial-line-";
    // Without a separator find_last_of gives npos, and npos + 1 is 0, so a plain "COM5" is taken
    // whole. Upper case makes "com5" and "COM5" share one lock.
    for (const wchar_t c : widenUtf8(path.substr(path.find_last_of("\\/") + 1)))
        name += static_cast<wchar_t>(towupper(c));
    return name;
}

DWORD remainingMs(WaitClock::time_point deadline) {
    const auto left = deadline - WaitClock::now();
    if (left <= WaitClock::duration::zero())
        return 0;
    // Rounded up, so 0.3 ms left gives 1 and not 0; 5 s left gives 1000, and the caller has to
    // wait again.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<DWORD>(std::min<long long>(ms, kLongestReadMs));
}
} // namespace

bool win32BaudSupported(int baud) {
    switch (baud) {
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
        return true;
    default:
        return false;
    }
}

Win32SerialLine::~Win32SerialLine() { close(); }

SerialOpenError Win32SerialLine::open(const std::string& path, int baud) {
    close();
    // Share mode 0: while this handle is open, any other open of the port fails.
    HANDLE handle = CreateFileW(widenUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return makeOpenError(static_cast<int>(GetLastError()), path);
    handle_ = handle;
    lock_ = CreateMutexW(nullptr, FALSE, lockName(path).c_str());
    // Read at once, because CreateMutexW also succeeds for a name that exists and only the last
    // error tells the difference. The mutex is never waited on: the existence of its name is the
    // lock, and it ends with the last handle.
    const DWORD lockError = GetLastError();
    if (!lock_ || lockError == ERROR_ALREADY_EXISTS) {
        // Reported as access denied, which serialErrorKind() turns into Busy. The code is picked
        // before close(), whose own calls may change the last error.
        const DWORD code = lock_ ? ERROR_ACCESS_DENIED : lockError;
        close();
        return makeOpenError(static_cast<int>(code), path);
    }
    SerialOpenError error = configure(path, baud);
    if (error.kind != SerialErrorKind::None) {
        close();
        return error;
    }
    // Stored only after full success, so a failed reopen() keeps the last good path and rate for
    // the next try.
    path_ = path;
    baud_ = baud;
    return error;
}

SerialOpenError Win32SerialLine::reopen(const AutoResetEvent*) {
    // A copy, since open() takes its path by reference and assigns path_ itself.
    const std::string path = path_;
    if (path.empty())
        return {SerialErrorKind::NotFound, ERROR_FILE_NOT_FOUND, "линия ещё не открывалась", path};
    return open(path, baud_);
}

SerialOpenError Win32SerialLine::configure(const std::string& path, int baud) {
    HANDLE handle = asHandle(handle_);
    if (!win32BaudSupported(baud))
        return {SerialErrorKind::Other, ERROR_INVALID_PARAMETER,
                "скорость " + std::to_string(baud) + " не поддерживается", path};
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!GetCommState(handle, &settings))
        return makeOpenError(static_cast<int>(GetLastError()), path);
    // Saved before the first change; from here on close() restores these settings, even if a later
    // step of this method fails.
    std::memcpy(original_, &settings, sizeof settings);
    saved_ = true;
    settings.BaudRate = static_cast<DWORD>(baud);
    settings.ByteSize = 8;
    settings.StopBits = TWOSTOPBITS;
    settings.Parity = NOPARITY;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    // A line left with flow control on would hold back every request without an error.
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDsrSensitivity = FALSE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fErrorChar = FALSE;
    settings.fNull = FALSE;
    // Otherwise a framing or overrun error would stop all reads and writes until ClearCommError is
    // called.
    settings.fAbortOnError = FALSE;
    if (!SetCommState(handle, &settings))
        return makeOpenError(static_cast<int>(GetLastError()), path);
    // The remembered time-outs belong to an earlier handle; forgetting them forces a real call for
    // this one.
    timeoutsSet_ = false;
    if (!setReadTimeouts(MAXDWORD, 0))
        return makeOpenError(static_cast<int>(GetLastError()), path);
    // Bytes that arrived before this open answer nobody's request.
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    keptStart_ = keptEnd_ = 0;
    return {};
}

// May be called repeatedly: without a handle it does nothing, which open() and the destructor rely
// on. path_ and baud_ survive for reopen().
void Win32SerialLine::close() {
    if (!handle_)
        return;
    HANDLE handle = asHandle(handle_);
    // Must come before CloseHandle, as the settings are written through the handle. A port that
    // failed before its settings were read has nothing to restore.
    if (saved_) {
        DCB original{};
        std::memcpy(&original, original_, sizeof original);
        SetCommState(handle, &original);
    }
    CloseHandle(handle);
    handle_ = nullptr;
    if (lock_)
        CloseHandle(asHandle(lock_));
    lock_ = nullptr;
    saved_ = false;
    keptStart_ = keptEnd_ = 0;
}

// interval MAXDWORD with total 0: return at once with what is there.
bool Win32SerialLine::setReadTimeouts(unsigned long intervalMs, unsigned long totalMs) {
    // Polling asks for the same values over and over; the driver is called only when they change.
    if (timeoutsSet_ && readInterval_ == intervalMs && readTotal_ == totalMs)
        return true;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = intervalMs;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = totalMs;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    // SetCommTimeouts replaces the whole set, so the write limit has to go along with every change
    // of the read time-outs.
    timeouts.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    if (!SetCommTimeouts(asHandle(handle_), &timeouts)) {
        timeoutsSet_ = false;
        return false;
    }
    readInterval_ = intervalMs;
    readTotal_ = totalMs;
    timeoutsSet_ = true;
    return true;
}

void Win32SerialLine::discardInput() {
    // Bytes parked by waitForData() have left the driver's queue, so PurgeComm alone would miss
    // them.
    keptStart_ = keptEnd_ = 0;
    if (handle_)
        PurgeComm(asHandle(handle_), PURGE_RXCLEAR);
}

// The count may be below `length` without an error when the write time-out ends the call, so the
// caller must compare the two.
Win32SerialLine::IoResult Win32SerialLine::write(const std::uint8_t* bytes, std::size_t length) {
    DWORD written = 0;
    if (!WriteFile(asHandle(handle_), bytes, static_cast<DWORD>(length), &written, nullptr))
        return {-1, serialErrorKind(static_cast<int>(GetLastError()))};
    return {static_cast<long>(written), SerialErrorKind::None};
}

Win32SerialLine::IoResult Win32SerialLine::read(std::uint8_t* buffer, std::size_t capacity) {
    // Kept bytes arrived earlier than those in the driver and go out first. With 10 kept and a
    // capacity of 4, three calls give 4, 4 and 2 bytes.
    if (keptEnd_ > keptStart_) {
        const std::size_t count = std::min(capacity, keptEnd_ - keptStart_);
        std::memcpy(buffer, kept_ + keptStart_, count);
        keptStart_ += count;
        return {static_cast<long>(count), SerialErrorKind::None};
    }
    if (capacity == 0)
        return {};
    // Only what the driver already holds is read, so that the read cannot
    // wait whatever the time-outs do.
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(asHandle(handle_), &errors, &status))
        return {-1, serialErrorKind(static_cast<int>(GetLastError()))};
    if (status.cbInQue == 0)
        return {};
    if (!setReadTimeouts(MAXDWORD, 0))
        return {-1, serialErrorKind(static_cast<int>(GetLastError()))};
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, status.cbInQue));
    if (!ReadFile(asHandle(handle_), buffer, wanted, &got, nullptr))
        return {-1, serialErrorKind(static_cast<int>(GetLastError()))};
    return {static_cast<long>(got), SerialErrorKind::None};
}

// Returns at once when kept bytes remain, so the read below never overwrites any. A result without
// data does not prove that the deadline has passed, because a single wait is capped.
Win32SerialLine::DataWait Win32SerialLine::waitForData(WaitClock::time_point deadline) {
    if (keptEnd_ > keptStart_)
        return {true, false, false};
    const DWORD totalMs = remainingMs(deadline);
    // A zero must not reach setReadTimeouts: a total of 0 means no total time-out, and the read
    // could then wait for its first byte without end.
    if (totalMs == 0)
        return {};
    // The first byte is awaited up to the deadline; after it, the read ends
    // at the first silence of the read interval.
    if (!setReadTimeouts(interval_, totalMs))
        return {false, true, false};
    DWORD got = 0;
    if (!ReadFile(asHandle(handle_), kept_, sizeof kept_, &got, nullptr))
        return {false, true, false};
    keptStart_ = 0;
    keptEnd_ = got;
    if (got == 0)
        return {};
    // A read that filled the buffer, or came back within 1 ms of the deadline, may have been cut
    // off, so neither counts as ended by silence.
    const bool full = got == sizeof kept_;
    return {true, false, !full && WaitClock::now() + std::chrono::milliseconds(1) < deadline};
}
