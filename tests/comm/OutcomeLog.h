// Records what the scheduler reports through transaction callbacks, for the
// port tests. Transactions are told apart by the device number in their tag.
#pragma once

#include "PtyPeer.h"
#include "comm/ModbusTransaction.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

class SerialPort;

enum class Outcome { Prepared, Reply, BadReply, NoReply };

struct OutcomeRecord {
    int device = 0;
    Outcome outcome = Outcome::Reply;
    Bytes reply;
    double timeMs = 0;
    bool pendingDuringCallback = false;
};

class OutcomeLog {
public:
    static OutcomeLog& instance();

    // The port whose isPending the callbacks sample (may be null).
    void watchPort(const SerialPort* port);
    void clear();
    void record(std::uint32_t tag, Outcome outcome, const ModbusTransaction& transaction);
    std::vector<OutcomeRecord> records() const;
    std::vector<OutcomeRecord> finished() const; // all but Prepared
    // Waits until at least `count` transactions have finished; false on time-out.
    bool waitForFinished(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<OutcomeRecord> records_;
    const SerialPort* port_ = nullptr;
};

// Sets up `t` as a transaction of `kind` for device `device` at address 1
// whose callbacks all write to the OutcomeLog; the reply check is
// checkModbusReply.
void makeRecordedTransaction(ModbusTransaction& t, int device, TransactionKind kind, std::uint8_t number = 0);
