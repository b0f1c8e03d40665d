// Everything the configurator knows about one device: its line choices, its
// serial port with the four prepared transactions, the values the device
// reported, and its oscilloscope state.
//
// Threads: the device's scheduler thread writes the values (link state,
// state bytes, analog values, one parameter per read reply, the parameters'
// statuses, failure bookkeeping, the pending writes) through the transaction
// callbacks; the user-interface thread reads them as whole snapshots
// (values()) and writes parameters and the request fields before it queues a
// transaction. Both sides go through valuesLock_, held only while a snapshot
// is copied or a field is changed, never while a transaction is queued.
// Everything else (choices, file names, scope) belongs to the user-interface
// thread alone.
#pragma once

#include "comm/ModbusTransaction.h"
#include "comm/SerialPort.h"
#include "model/DeviceValues.h"
#include "model/ParameterFile.h"
#include "model/PendingWrites.h"
#include "scope/OscillogramFile.h"
#include "scope/ScopeState.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Where a bulk transfer reports its progress. pump() is called while the
// transfer waits for the device, so a window can keep painting.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void setPosition(int position) = 0;
    virtual void pump() {}
};

// Where a device is connected: COMn (mapped to a tty), or a tty path given
// directly, and the speed index 0..4.
struct LineSettings {
    int comNumber = 1;
    int speedIndex = 3;
    std::string devicePath; // "" = the COMn mapping
};

class DeviceRecord {
public:
    DeviceRecord();
    ~DeviceRecord();
    DeviceRecord(const DeviceRecord&) = delete;
    DeviceRecord& operator=(const DeviceRecord&) = delete;

    // Called once by the document with the record's position 0..7.
    void setIndex(std::uint8_t deviceIndex);
    std::uint8_t index() const { return index_; }

    // Shared values.
    DeviceValues values() const;
    std::uint8_t linkState() const;
    void setLinkState(std::uint8_t state);
    LinkHealth linkHealth() const;
    std::uint8_t parameterValue(int row) const;
    ParameterState parameterState(int row) const;
    // Values that did not come from the relay (a file, a caller): their rows
    // become Loaded until written.
    void setParameterValue(int row, std::uint8_t value);
    std::array<std::uint8_t, kParameterCount> parameterValues() const;
    void setParameterValues(const std::array<std::uint8_t, kParameterCount>& values);
    // Edits whose writes the relay has not yet confirmed or refused.
    int pendingWriteCount() const;

    // Request fields read by prepareRequest on the scheduler thread.
    std::atomic<std::uint8_t> modbusAddress{0};
    std::uint8_t readParameterNumber() const;
    void setReadParameterNumber(std::uint8_t number);

    // Link operations (user-interface thread).
    // Connecting opens the port on `line` and sets the link state to 1; it
    // starts a new connection: what was read or written before counts as not
    // read; edits still owed are sent first. False (the port layer has shown
    // why) when the port cannot be opened; the link state is left then.
    bool connect(const LineSettings& line);
    // Sets the link state to 0 and closes the port.
    bool disconnect();
    // Stops the port's workers without touching the link state or the polls
    // (the document does it before its records go; a test, under a transfer).
    void closePort();
    bool isPortOpen() const { return port_.isOpen(); }
    // "COMn" of the line last set, and the tty it resolves to.
    std::string portName() const { return port_.portName(); }
    std::string resolvedDevicePath() const { return port_.resolvedDevicePath(); }
    // Every frame and timing event of the port, on the scheduler thread.
    void setTraceSink(std::function<void(const PortTraceEvent&)> sink);
    // Whether a single write is queued or in progress, and waiting for it
    // (returns at once on a closed port).
    bool isWritePending() const;
    void waitUntilWriteDone();
    bool isReadPending() const;
    // The prepared transaction of `kind`; its callbacks lead back here.
    ModbusTransaction& transaction(TransactionKind kind);
    const ModbusTransaction& transaction(TransactionKind kind) const;
    // A bulk transfer ends early, reporting the parameter in progress, when
    // the port is closed under it. firstFailedParameter names the first
    // parameter whose reply was missing or rejected.
    bool readAllParameters(ProgressSink* progress);
    bool writeAllParameters(ProgressSink* progress);
    // Writes the given (row, value) pairs in order, each confirmed before the
    // next, progress position i for the i-th; failures are left in the rows'
    // statuses, not reported. False when the port is not open or closed
    // under the transfer.
    struct RowValue {
        int row;
        std::uint8_t value;
    };
    bool writeParameterRows(const std::vector<RowValue>& rows, ProgressSink* progress);
    // Shows the value at once (status Edited) and queues its write behind
    // the edits still owed; the relay's confirmation makes it Written.
    bool writeParameter(int number, std::uint8_t value);
    // Reads one parameter; true when the relay's reply gave its value.
    bool readParameter(int number);
    // The first parameter whose single write (writeParameter) failed since
    // the last call, once; failures of a bulk write are its own to report.
    std::optional<std::uint8_t> takeFailedWrite();

    // Parameter file (model/ParameterFile.h). Values and parameterFileName
    // change only on success.
    ParameterFileResult loadParameterFile(const std::string& path);
    ParameterFileResult saveParameterFile(const std::string& path);
    // Oscillogram file (scope/OscillogramFile.h) of the four traces; the
    // traces and oscillogramFileName change only on success.
    OscillogramFileResult loadOscillogramFile(const std::string& path);
    OscillogramFileResult saveOscillogramFile(const std::string& path);

    // Transaction callbacks, run on the scheduler thread.
    void prepareRequest(ModbusTransaction& transaction);
    void storeReply(const ModbusTransaction& transaction);
    void recordNoReply(const ModbusTransaction& transaction);
    void recordBadReply(const ModbusTransaction& transaction);

    // User-interface thread only.
    std::string parameterFileName;
    std::string oscillogramFileName;
    std::array<std::string, kGroupCount> groupNames;
    std::uint8_t comPortChoice = 0; // 0..8 = COM1..COM9
    std::uint8_t addressChoice = 0; // 0..8 = address 1..9
    std::uint8_t speedChoice = 3;   // 0..4 = 9600..115200
    ScopeState scope;
    // The first sample the oscilloscope shows (the scroll bar's position).
    void setFirstShownSample(int sample) { scope.firstShownSample = sample; }

private:
    SerialPort port_;
    ModbusTransaction readParameterTransaction;
    ModbusTransaction readStateTransaction;
    ModbusTransaction readAnalogTransaction;
    ModbusTransaction writeParameterTransaction;

    void resetFailedParameter();
    std::uint16_t firstFailedParameter() const;
    // False when the port was closed before the transaction ended; nothing
    // of it is left queued then.
    bool waitForTransaction(ModbusTransaction& transaction, ProgressSink* progress);
    void reportTransferFailure(const char* format);
    void queueWrite(std::uint8_t number, std::uint8_t value);
    // The exchange of `number` was cut off by the port closing.
    void failCutOff(std::uint8_t number, ParameterStatus status);
    // Caller holds valuesLock_.
    void noteFailureLocked(const ModbusTransaction& transaction, ParameterFailure failure);
    bool finishWriteLocked(const ModbusTransaction& transaction, ParameterStatus outcome, ParameterFailure failure);
    void rearmWrite(bool more);
    void recordFailedExchange(const ModbusTransaction& transaction, ParameterFailure failure);
    void setBulkWriting(bool bulk);

    std::uint8_t index_ = 0;
    mutable std::mutex valuesLock_;
    DeviceValues values_;
    PendingWrites pendingWrites_;
    PendingWrites::Write sentWrite_;
    std::uint16_t unreportedWriteFailure_ = kNoFailedParameter;
    bool bulkWriting_ = false;
    std::uint8_t readParameterNumber_ = 0;
};
