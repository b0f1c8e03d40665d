// The relay's end of a serial line: the master side of a pseudo-terminal it
// created, or a real tty. Raw, 8 data bits, two stop bits, no parity, at the
// chosen speed; non-blocking.
//
// Or the TCP side of a serial-to-Ethernet gateway: a listening socket on
// 127.0.0.1 and the one client connected to it (fd() is -1 while there is
// none). A new client replaces the current one, as a gateway does when a
// master reconnects after losing its connection.
#pragma once

#include <string>

class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(SerialLine&& other) noexcept;
    SerialLine& operator=(SerialLine&& other) noexcept;
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Creates a pseudo-terminal; path() is then its slave side for the master under test.
    bool openPty(int baud, std::string& error);
    bool openPath(const std::string& path, int baud, std::string& error);
    // Listens on 127.0.0.1:port (0 picks a free port); path() is then
    // "tcp://127.0.0.1:<port>".
    bool listenTcp(int port, std::string& error);
    void close();

    int fd() const { return fd_; }
    bool isTcp() const { return listener_ >= 0; }
    int listenerFd() const { return listener_; }
    // Takes the waiting client in place of the current one; false when none waited.
    bool acceptClient();
    // Closes the client's connection; the listener stays.
    void dropClient();
    // True when the line is set to `baud` (for a pseudo-terminal: as its
    // master under test last set it).
    bool runsAt(int baud) const;
    const std::string& path() const { return path_; }

private:
    int fd_ = -1;
    // The simulator keeps the slave side open too, so the master never sees a
    // hang-up while the program under test closes and reopens the line.
    int heldSlave_ = -1;
    int listener_ = -1;
    std::string path_;
};

// Applies raw 8N2 at `baud` to a tty; false with errno set on failure.
bool configureRawLine(int fd, int baud);
