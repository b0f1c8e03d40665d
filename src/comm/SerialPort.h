// A device's serial port: its line, opened for exclusive use, and three
// worker threads that serve only this port (scheduler, writer, reader; see
// TransactionScheduler.h, PortWriter.h, PortReader.h).
//
// Threads: the user-interface thread constructs and destroys the port and
// calls setLineSettings, setDevicePath, openPort and closePort. addCyclic,
// removeCyclic, enqueueOneShot, isPending, waitUntilNotPending and the
// accessors may be called from any thread. Transaction callbacks and the
// trace sink run on the scheduler thread. closePort stops the scheduler, the
// reader and the writer, in that order, and joins them before it returns.
// A line that goes away while the port is open is opened again by the
// scheduler, once a second, until it is back or the port is closed.
//
// Transactions are owned by the caller and must outlive the port or their
// removal from it; the lists hold pointers only.
#pragma once

#include "comm/PortContext.h"
#include "comm/PortTraceEvent.h"
#include "comm/TransactionLists.h"
#include "platform/SerialError.h"
#include "platform/WorkerThread.h"

#include <atomic>
#include <functional>
#include <string>

inline constexpr int kDefaultPortNumber = 3; // what an out-of-range port number becomes
inline constexpr int kDefaultSpeedIndex = 3; // what an out-of-range speed index becomes
inline constexpr int kSpeedCount = 5;        // speed indices 0..4

class SerialPort {
public:
    // Port number outside 1..30 becomes 3; speed index outside 0..4 becomes 3.
    explicit SerialPort(int portNumber = 1, int speedIndex = 1);
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Same clamping as construction; takes effect at the next openPort.
    void setLineSettings(int portNumber, int speedIndex);
    // A tty path used instead of the COMn mapping ("" = use COMn).
    void setDevicePath(std::string path);
    std::string portName() const; // "COM%d"
    std::string resolvedDevicePath() const;
    int portNumber() const { return portNumber_.load(); }
    int speedIndex() const { return speedIndex_.load(); }
    int baudRate() const { return baudForIndex(speedIndex()); }
    static int baudForIndex(int speedIndex); // 9600, 19200, 38400, 57600, 115200
    static int speedIndexForBaud(int baud);  // the index of a rate of the table, -1 for any other

    bool isOpen() const { return context_.open.load(); }
    // "Порт уже подключен!" on an open port (success); the open-error message
    // with the operating system's reason as detail when the line cannot be
    // opened (failure).
    bool openPort();
    // Always true; safe on a closed port. The lists keep their entries.
    bool closePort();
    SerialOpenError lastOpenError() const { return lastOpenError_; }

    bool addCyclic(ModbusTransaction* t) { return context_.lists.addCyclic(t); }
    bool removeCyclic(ModbusTransaction* t) { return context_.lists.removeCyclic(t); }
    bool enqueueOneShot(ModbusTransaction* t) { return context_.lists.enqueueOneShot(t); }
    bool enqueueUnlessQueued(ModbusTransaction* t) { return context_.lists.enqueueUnlessQueued(t); }
    bool cancelOneShot(const ModbusTransaction* t) { return context_.lists.cancelOneShot(t); }
    // Queued, or current until the 20 ms after its reply have passed.
    bool isPending(const ModbusTransaction* t) const { return context_.lists.isPending(t); }
    // Blocks until t is no longer pending or the port is closed; calls `pump`
    // every pumpIntervalMs while waiting (may be empty).
    void waitUntilNotPending(const ModbusTransaction* t, const std::function<void()>& pump = {},
                             int pumpIntervalMs = 10) {
        context_.lists.waitUntilNotPending(t, pump, pumpIntervalMs);
    }
    SchedulerState schedulerState() const { return context_.lists.state(); }

    void setTraceSink(std::function<void(const PortTraceEvent&)> sink) { context_.trace.setSink(std::move(sink)); }

private:
    std::string shownName() const;
    void reportOpenError();
    void warnAboutLatency();
    static bool firstLatencyWarning(const std::string& ttyName);
    void startWorkers();

    PortContext context_;
    std::atomic<int> portNumber_;
    std::atomic<int> speedIndex_;
    std::string devicePath_;
    SerialOpenError lastOpenError_;
    WorkerThread scheduler_;
    WorkerThread writer_;
    WorkerThread reader_;
};
