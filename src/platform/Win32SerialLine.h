// One serial line opened for exclusive use, Win32.
//
// open(): CreateFile on the port (\\.\COMn) with share mode 0, which keeps
// out every other opener on Windows. Wine does not refuse a second open of a
// COM port that leads to a pseudo-terminal, so the line also holds a named
// mutex of the port for as long as it is open, and an open that finds the
// mutex already there is refused as Windows refuses a port in use. 8 data bits, two stop bits, no parity, no software
// or hardware flow control, the requested baud rate; the settings found are
// restored on close.
//
// The line does its own waiting: waitForData() reads with an interval
// time-out of kReadIntervalMs, so a read that has begun ends once the line
// has been silent that long, and keeps the bytes for the next read(). This
// works the same on Windows and where WaitCommEvent does not wait (Wine on a
// pseudo-terminal).
//
// Not thread-safe by itself: open, reopen and close happen on one thread
// while no other thread uses the line; waiting, reading and writing may then
// run on different threads as long as they take turns.
#pragma once

#include "platform/EventWait.h"
#include "platform/SerialError.h"

#include <cstddef>
#include <cstdint>
#include <string>

class Win32SerialLine {
public:
    static constexpr int kReadIntervalMs = 4;

    Win32SerialLine() = default;
    ~Win32SerialLine();
    Win32SerialLine(const Win32SerialLine&) = delete;
    Win32SerialLine& operator=(const Win32SerialLine&) = delete;

    // Opens `path` (\\.\COMn) at `baud` (one of 9600..115200); the error's
    // kind is None on success.
    SerialOpenError open(const std::string& path, int baud);
    // Closes the line and opens the path and speed of the last successful
    // open again; on failure the line stays closed. Opening a COM port does
    // not wait, so there is nothing for an abort event to cut short.
    SerialOpenError reopen(const AutoResetEvent* abort = nullptr);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    int baud() const { return baud_; }

    void discardInput();
    // USB adapters' latency is a driver setting on Windows: nothing to ask.
    bool requestLowLatency() { return false; }

    struct IoResult {
        long bytes = 0;
        SerialErrorKind error = SerialErrorKind::None;
    };
    // Writes with a bounded time-out: the bytes the line took, or -1 with the
    // error kind.
    IoResult write(const std::uint8_t* bytes, std::size_t length);
    // Never waits: the bytes kept by waitForData() first, then what the
    // driver holds; 0 when nothing waits, -1 with the error kind.
    IoResult read(std::uint8_t* buffer, std::size_t capacity);

    struct DataWait {
        bool ready = false;          // bytes wait for read()
        bool gone = false;           // the line failed
        bool endedBySilence = false; // the burst ended with kReadIntervalMs of silence
    };
    // Waits until bytes arrive or `deadline`; a burst that begins is read
    // until the line falls silent (or the deadline).
    DataWait waitForData(WaitClock::time_point deadline);
    // The silence that ends a burst, kReadIntervalMs unless set (the
    // simulator's relay answers after a shorter one).
    void setReadInterval(unsigned long ms) { interval_ = ms; }

private:
    SerialOpenError configure(const std::string& path, int baud);
    bool setReadTimeouts(unsigned long intervalMs, unsigned long totalMs);

    void* handle_ = nullptr;
    void* lock_ = nullptr; // the port's named mutex
    std::string path_;
    int baud_ = 0;
    bool saved_ = false;
    unsigned char original_[128] = {}; // the DCB found at open
    unsigned long interval_ = kReadIntervalMs;
    unsigned long readInterval_ = 0, readTotal_ = 0;
    bool timeoutsSet_ = false;
    std::uint8_t kept_[256] = {};
    std::size_t keptStart_ = 0, keptEnd_ = 0;
};

// Whether a baud rate is one of the line's speeds.
bool win32BaudSupported(int baud);
