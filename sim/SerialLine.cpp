/*
 * Opens and owns the descriptors of one line, whichever of its three forms it takes. openPty,
 * openPath and listenTcp each begin with close(), so an object can be reopened and holds one line
 * at a time. fd_ carries the data in every form; a listener_ that is set is what marks the TCP
 * form. The open functions turn errno into their error text before they call close(), which could
 * overwrite it.
 */
#include "sim/SerialLine.h"

#include "sim/BaudRates.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace {
std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Adds O_NONBLOCK to the flags already on the descriptor, so the others survive.
bool setNonBlocking(int fd) {
    const int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}
} // namespace

bool SerialLine::runsAt(int baud) const {
    if (isTcp())
        return true; // the gateway's serial side runs at whatever it was set to
    termios settings{};
    const auto speed = termiosSpeed(baud);
    return speed && tcgetattr(fd_, &settings) == 0 && cfgetospeed(&settings) == *speed;
}

bool configureRawLine(int fd, int baud) {
    const auto speed = termiosSpeed(baud);
    if (!speed) {
        // Callers build their message from errno, and no system call has failed here to set it.
        errno = EINVAL;
        return false;
    }
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    // CSIZE is a field of several bits, so it is cleared before CS8 is put in. CLOCAL makes the
    // line ignore the modem control lines, and CREAD enables the receiver.
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
    settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, *speed);
    cfsetospeed(&settings, *speed);
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}

SerialLine::~SerialLine() { close(); }

// The source keeps -1 in all three descriptors, so its destructor closes nothing that now belongs
// here.
SerialLine::SerialLine(SerialLine&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), heldSlave_(std::exchange(other.heldSlave_, -1)),
      listener_(std::exchange(other.listener_, -1)), path_(std::move(other.path_)) {}

SerialLine& SerialLine::operator=(SerialLine&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        heldSlave_ = std::exchange(other.heldSlave_, -1);
        listener_ = std::exchange(other.listener_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

void SerialLine::close() {
    if (heldSlave_ >= 0)
        ::close(heldSlave_);
    if (fd_ >= 0)
        ::close(fd_);
    if (listener_ >= 0)
        ::close(listener_);
    // With the descriptors back at -1, a second call closes nothing; the destructor relies on this
    // after an explicit close().
    heldSlave_ = fd_ = listener_ = -1;
    path_.clear();
}

bool SerialLine::listenTcp(int port, std::string& error) {
    close();
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        error = systemError("socket");
        return false;
    }
    const int on = 1;
    // Lets a restarted simulator bind the same port while connections of the previous run are
    // still in TIME_WAIT.
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    // getsockname writes the bound address back into `address`, so after a request for port 0
    // path_ names the port the system picked.
    if (bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = systemError("cannot listen on 127.0.0.1:" + std::to_string(port));
        close();
        return false;
    }
    path_ = "tcp://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    return true;
}

bool SerialLine::acceptClient() {
    // Accepting comes before dropping: when nobody waits, the non-blocking accept fails and the
    // current client stays connected.
    const int client = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (client < 0)
        return false;
    const int on = 1;
    // Without this, small writes could be held back and merged, which would blur the pacing of the
    // reply bytes.
    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    dropClient();
    fd_ = client;
    return true;
}

void SerialLine::dropClient() {
    // On a pseudo-terminal or tty fd_ is the line itself, so only a TCP client is closed here.
    if (fd_ >= 0 && isTcp()) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool SerialLine::openPty(int baud, std::string& error) {
    close();
    fd_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0) {
        error = systemError("posix_openpt");
        return false;
    }
    char name[128] = {};
    if (grantpt(fd_) != 0 || unlockpt(fd_) != 0 || ptsname_r(fd_, name, sizeof name) != 0) {
        error = systemError("pseudo-terminal setup");
        close();
        return false;
    }
    heldSlave_ = ::open(name, O_RDWR | O_NOCTTY);
    // The speed and raw mode are set through the slave, while O_NONBLOCK goes on the master side,
    // the end that is served.
    if (heldSlave_ < 0 || !configureRawLine(heldSlave_, baud) || !setNonBlocking(fd_)) {
        error = systemError(std::string("configuring ") + name);
        close();
        return false;
    }
    path_ = name;
    return true;
}

bool SerialLine::openPath(const std::string& path, int baud, std::string& error) {
    close();
    // O_NONBLOCK also keeps the open itself from waiting for a carrier signal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        error = systemError("cannot open " + path);
        return false;
    }
    if (!isatty(fd_) || !configureRawLine(fd_, baud)) {
        error = systemError("cannot configure " + path);
        close();
        return false;
    }
    ioctl(fd_, TIOCEXCL); // no second opener while the relay serves the line
    // Discards bytes queued before the line was configured, so they are not read as the start of a
    // request.
    tcflush(fd_, TCIOFLUSH);
    path_ = path;
    return true;
}
