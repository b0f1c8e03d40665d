// One serial line opened for exclusive use, POSIX termios.
//
// open(): O_NOCTTY|O_NONBLOCK, TIOCEXCL (keeps out other non-root openers) and
// flock(LOCK_EX|LOCK_NB) (keeps out every opener that locks, root included:
// root ignores TIOCEXCL). Raw mode, 8 data bits, two stop bits, no parity,
// CLOCAL|CREAD, the requested baud rate, no software or hardware flow
// control. The settings found are restored on close.
//
// A path "tcp://HOST:PORT", or a regular file holding that text in place of
// a tty, is a line behind a serial-to-Ethernet gateway: the same frames go
// over a TCP connection (see TcpConnect.h), read and written through the
// same calls; there are no line settings, and the baud rate only sets the
// timing the line's users derive from it.
//
// Not thread-safe by itself: open, reopen and close happen on one thread
// while no other thread uses the line; read and write may then run on
// different threads.
#pragma once

#include "platform/AutoResetEvent.h"
#include "platform/SerialError.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <termios.h>

class PosixSerialLine {
public:
    PosixSerialLine() = default;
    ~PosixSerialLine();
    PosixSerialLine(const PosixSerialLine&) = delete;
    PosixSerialLine& operator=(const PosixSerialLine&) = delete;

    // Opens `path` at `baud` (one of 9600..115200); the error's kind is None
    // on success.
    SerialOpenError open(const std::string& path, int baud);
    // Closes the line and opens the path and speed of the last successful
    // open again (a line that hung up and came back, a gateway that dropped
    // the connection); on failure the line stays closed and a later reopen
    // tries the same path. A set `abort` event cuts short the wait for a
    // gateway's connection (it is looked at, not cleared).
    SerialOpenError reopen(const AutoResetEvent* abort = nullptr);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int baud() const { return baud_; }
    bool isTcp() const { return tcp_; }

    // Drops whatever input waits in the driver (or the socket).
    void discardInput();
    // Asks the driver for low latency (see UsbLatency.h); false when refused.
    bool requestLowLatency();

    // Non-blocking: the number of bytes moved (0 when the line would block),
    // or -1 with the error kind (a hung-up line reads as Gone).
    struct IoResult {
        long bytes = 0;
        SerialErrorKind error = SerialErrorKind::None;
    };
    IoResult write(const std::uint8_t* bytes, std::size_t length);
    IoResult read(std::uint8_t* buffer, std::size_t capacity);

private:
    SerialOpenError configure(const std::string& path, int baud);
    SerialOpenError openLine(const std::string& path, int baud, int abortFd);
    SerialOpenError openDevice(const std::string& path, int baud);

    int fd_ = -1;
    bool tcp_ = false;
    bool saved_ = false;
    std::string path_;
    int baud_ = 0;
    termios original_{};
};

// The termios speed constant of a baud rate, or B0 for an unsupported one.
speed_t baudConstant(int baud);
