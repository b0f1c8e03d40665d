#include "platform/PosixSerialLine.h"

#include "platform/TcpConnect.h"
#include "platform/UsbLatency.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

speed_t baudConstant(int baud) {
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    default:
        return B0;
    }
}

namespace {
void applyRawMode(termios& settings) {
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                                               IXOFF | IXANY | INPCK);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // A line left with hardware flow control on and no CTS would hold back
    // every request without an error.
    settings.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    // With VMIN 1 a non-blocking read without data fails with EAGAIN, so
    // that end of file (0) always means a hung-up line.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
}

void applyFrameFormat(termios& settings) {
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD);
    settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
}

bool applyBaud(termios& settings, int baud) {
    const speed_t speed = baudConstant(baud);
    return speed != B0 && cfsetispeed(&settings, speed) == 0 && cfsetospeed(&settings, speed) == 0;
}
} // namespace

PosixSerialLine::~PosixSerialLine() { close(); }

SerialOpenError PosixSerialLine::open(const std::string& path, int baud) { return openLine(path, baud, -1); }

SerialOpenError PosixSerialLine::openLine(const std::string& path, int baud, int abortFd) {
    close();
    const LineTarget target = lineTargetOf(path);
    if (target.kind == LineTarget::Kind::Invalid)
        return {SerialErrorKind::Other, EINVAL, target.problem, path};
    if (target.kind == LineTarget::Kind::Device)
        return openDevice(path, baud);
    SerialOpenError error;
    fd_ = connectTcp(target.endpoint, path, error, kTcpConnectLimitMs, abortFd);
    if (fd_ < 0)
        return error;
    tcp_ = true;
    path_ = path;
    baud_ = baud;
    return {};
}

SerialOpenError PosixSerialLine::openDevice(const std::string& path, int baud) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return makeOpenError(errno, path);
    SerialOpenError error = configure(path, baud);
    if (error.kind != SerialErrorKind::None) {
        ::close(fd_);
        fd_ = -1;
        saved_ = false;
        return error;
    }
    path_ = path;
    baud_ = baud;
    return error;
}

SerialOpenError PosixSerialLine::reopen(const AutoResetEvent* abort) {
    // A failed open keeps path_ and baud_: the next attempt tries them again.
    const std::string path = path_;
    if (path.empty())
        return {SerialErrorKind::NotFound, ENOENT, "линия ещё не открывалась", path};
    return openLine(path, baud_, abort ? abort->fd() : -1);
}

void PosixSerialLine::discardInput() {
    if (fd_ < 0)
        return;
    if (!tcp_) {
        tcflush(fd_, TCIFLUSH);
        return;
    }
    // Stops at an empty socket, an error or the end of the stream; the
    // reader sees the latter two again.
    std::uint8_t waste[512];
    while (recv(fd_, waste, sizeof waste, MSG_DONTWAIT) > 0) {
    }
}

bool PosixSerialLine::requestLowLatency() { return fd_ >= 0 && !tcp_ && ::requestLowLatency(fd_); }

SerialOpenError PosixSerialLine::configure(const std::string& path, int baud) {
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
        return makeOpenError(errno, path);
    if (tcgetattr(fd_, &original_) != 0)
        return makeOpenError(errno, path);
    saved_ = true;
    if (ioctl(fd_, TIOCEXCL) != 0)
        return makeOpenError(errno, path);
    termios settings = original_;
    applyRawMode(settings);
    applyFrameFormat(settings);
    if (!applyBaud(settings, baud))
        return {SerialErrorKind::Other, EINVAL, "скорость " + std::to_string(baud) + " не поддерживается", path};
    if (tcsetattr(fd_, TCSANOW, &settings) != 0) {
        const int error = errno;
        tcsetattr(fd_, TCSANOW, &original_);
        return makeOpenError(error, path);
    }
    // Bytes that arrived before this open answer nobody's request (typically
    // the last reply of a previous session) and would spoil the first reply.
    tcflush(fd_, TCIFLUSH);
    return {};
}

void PosixSerialLine::close() {
    if (fd_ < 0)
        return;
    if (saved_) {
        tcsetattr(fd_, TCSANOW, &original_);
        ioctl(fd_, TIOCNXCL);
    }
    ::close(fd_); // also releases the flock
    fd_ = -1;
    saved_ = false;
    tcp_ = false;
}

PosixSerialLine::IoResult PosixSerialLine::write(const std::uint8_t* bytes, std::size_t length) {
    for (;;) {
        // A connection the gateway closed fails with EPIPE instead of a SIGPIPE.
        const ssize_t written = tcp_ ? ::send(fd_, bytes, length, MSG_NOSIGNAL) : ::write(fd_, bytes, length);
        if (written >= 0)
            return {written, SerialErrorKind::None};
        if (errno != EINTR)
            return errno == EAGAIN ? IoResult{} : IoResult{-1, serialErrorKind(errno)};
    }
}

PosixSerialLine::IoResult PosixSerialLine::read(std::uint8_t* buffer, std::size_t capacity) {
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, capacity);
        if (got > 0 || capacity == 0)
            return {got, SerialErrorKind::None};
        // A non-blocking raw tty without data fails with EAGAIN; end of file
        // means the line was hung up (or the gateway closed the connection).
        if (got == 0)
            return {-1, SerialErrorKind::Gone};
        if (errno != EINTR)
            return errno == EAGAIN ? IoResult{} : IoResult{-1, serialErrorKind(errno)};
    }
}
