// The link operations of a DeviceRecord: connecting, the bulk transfers, the
// single write, and the callbacks that turn replies into record contents.
#include "comm/ModbusFrames.h"
#include "model/DeviceRecord.h"
#include "platform/Clock.h"
#include "platform/UserPrompts.h"

#include <cstdio>
#include <utility>

namespace {
// Missed replies in a row that are tolerated: the counter climbs to 10, and the eleventh miss
// clears the link state.
constexpr int kMissedRepliesLimit = 10;

// Bytes of a 0x10 reply that echo the request: register and register count.
constexpr int kEchoFirst = kRegisterHighOffset;
constexpr int kEchoLast = kRegisterCountLowOffset;
// The parameter number is the register's low byte.
constexpr int kRequestNumber = kRegisterLowOffset;

bool isKind(const ModbusTransaction& transaction, TransactionKind kind) {
    return tagKind(transaction.tag) == static_cast<unsigned>(kind);
}

// In a 0x10 exchange these bytes stand at the same offsets in request and reply, so they can be
// compared one to one.
bool echoesRequest(const ModbusTransaction& transaction) {
    for (int k = kEchoFirst; k <= kEchoLast; ++k)
        if (transaction.reply[k] != transaction.request[k])
            return false;
    return true;
}
} // namespace

// Opens the port and prepares the record for a new connection. When the port does not open, the
// record's values and link state are left untouched.
bool DeviceRecord::connect(const LineSettings& line) {
    port_.setLineSettings(line.comNumber, line.speedIndex);
    port_.setDevicePath(line.devicePath);
    if (!port_.openPort())
        return false;
    bool owed = false;
    {
        std::lock_guard guard(valuesLock_);
        values_.health = {};
        // Remembers the reply counters, so that replies of this connection can be told from older
        // ones: with 12 at connect, a count of 13 means one new state reply.
        values_.stateRepliesAtConnect = values_.stateReplies;
        values_.analogRepliesAtConnect = values_.analogReplies;
        // What was known of the relay belongs to the former connection, so those states go back to
        // the initial one, as do failed reads. Other states, such as edits not yet sent, are kept.
        for (ParameterState& state : values_.parameterStates)
            if (state.onRelay() || state.status == ParameterStatus::ReadFailed)
                state = {};
        // Read under the lock but acted on after it: calls that queue a transaction are made
        // without holding valuesLock_.
        owed = !pendingWrites_.empty();
    }
    if (owed)
        port_.enqueueUnlessQueued(&writeParameterTransaction);
    port_.addCyclic(&readStateTransaction);
    port_.addCyclic(&readAnalogTransaction);
    // The link counts as up from the opening on, before the first reply; missed replies take it
    // down later.
    setLinkState(1);
    return true;
}

// Only the port's part of disconnect: this neither resets the link state nor takes the polling
// transactions off the cyclic list.
void DeviceRecord::closePort() { port_.closePort(); }

void DeviceRecord::setTraceSink(std::function<void(const PortTraceEvent&)> sink) {
    port_.setTraceSink(std::move(sink));
}

bool DeviceRecord::isWritePending() const { return port_.isPending(&writeParameterTransaction); }

void DeviceRecord::waitUntilWriteDone() { port_.waitUntilNotPending(&writeParameterTransaction); }

bool DeviceRecord::isReadPending() const { return port_.isPending(&readParameterTransaction); }

// Reuses the const lookup; the cast only takes back the const that as_const added.
ModbusTransaction& DeviceRecord::transaction(TransactionKind kind) {
    return const_cast<ModbusTransaction&>(std::as_const(*this).transaction(kind));
}

const ModbusTransaction& DeviceRecord::transaction(TransactionKind kind) const {
    switch (kind) {
    case TransactionKind::ReadParameter:
        return readParameterTransaction;
    case TransactionKind::ReadState:
        return readStateTransaction;
    case TransactionKind::ReadAnalogValues:
        return readAnalogTransaction;
    // Leaves the switch for the return below, so a value outside the enum also yields a
    // transaction and not an undefined result.
    case TransactionKind::WriteParameter:
        break;
    }
    return writeParameterTransaction;
}

// The link state is cleared on both sides of closePort: the first time to show the link down
// during the closing, the second to have the last word.
bool DeviceRecord::disconnect() {
    setLinkState(0);
    port_.closePort();
    // A reply handled while the scheduler was being stopped may have set the
    // link again; with the port closed no callback runs any more.
    setLinkState(0);
    port_.removeCyclic(&readStateTransaction);
    port_.removeCyclic(&readAnalogTransaction);
    return true;
}

// Blocks until the transaction is no longer pending, pumping the progress sink meanwhile if there
// is one. True means only that the port is still open, not that the reply was accepted; the
// outcome is in the parameter's state.
bool DeviceRecord::waitForTransaction(ModbusTransaction& transaction, ProgressSink* progress) {
    if (progress)
        port_.waitUntilNotPending(&transaction, [progress] { progress->pump(); });
    else
        port_.waitUntilNotPending(&transaction);
    if (port_.isOpen())
        return true;
    // The port closed during the wait, so the request is withdrawn and cannot go out in a later
    // connection.
    port_.cancelOneShot(&transaction);
    return false;
}

// The format must hold exactly one %d. In UTF-8 a Cyrillic letter takes two bytes, so the read
// message needs about 60 of the 96; snprintf would cut a longer one.
void DeviceRecord::reportTransferFailure(const char* format) {
    const std::uint16_t failed = firstFailedParameter();
    if (failed == kNoFailedParameter)
        return;
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(failed));
    prompts().showMessage({text, "Предупреждение", MessageIcon::Error, MessageButtons::Ok, {}});
}

// Reads one parameter and blocks until its outcome is known.
bool DeviceRecord::readParameter(int number) {
    if (number < 0 || number >= kParameterCount || !port_.isOpen())
        return false;
    // Set before queueing, because prepareRequest takes the number from the record when the
    // scheduler builds the request.
    setReadParameterNumber(static_cast<std::uint8_t>(number));
    if (!port_.enqueueOneShot(&readParameterTransaction) || !waitForTransaction(readParameterTransaction, nullptr)) {
        failCutOff(static_cast<std::uint8_t>(number), ParameterStatus::ReadFailed);
        return false;
    }
    // The wait does not tell success from failure, so the state left by the callback decides.
    return parameterState(numberToRow[number]).status == ParameterStatus::Read;
}

// Records a failure for a transfer that was cut off before a callback could do it. A write is also
// dropped from the owed ones, or the next connect would send it. The number indexes numberToRow
// unchecked, so it must be below kParameterCount.
void DeviceRecord::failCutOff(std::uint8_t number, ParameterStatus status) {
    std::lock_guard guard(valuesLock_);
    if (values_.firstFailedParameter == kNoFailedParameter)
        values_.firstFailedParameter = number;
    values_.parameterStates[numberToRow[number]] = {status, ParameterFailure::NoReply};
    if (status == ParameterStatus::WriteFailed)
        pendingWrites_.drop(number);
}

// Goes through the numbers one at a time: there is a single read transaction and a single number
// field, so each read must end before the next is set up. The result is false only when the port
// was closed at the start; later failures show in the parameter states and in one message naming
// the first.
bool DeviceRecord::readAllParameters(ProgressSink* progress) {
    if (!port_.isOpen())
        return false;
    resetFailedParameter();
    for (int number = 0; number < kParameterCount; ++number) {
        // Rows with a maximum of 0 are not requested and keep their state.
        if (catalogueRow(numberToRow[number]).maximum == 0)
            continue;
        if (progress)
            progress->setPosition(number);
        setReadParameterNumber(static_cast<std::uint8_t>(number));
        port_.enqueueOneShot(&readParameterTransaction);
        if (!waitForTransaction(readParameterTransaction, progress)) {
            // Parameters after this one were not tried, so their states stay as they are.
            failCutOff(static_cast<std::uint8_t>(number), ParameterStatus::ReadFailed);
            break;
        }
    }
    reportTransferFailure("Ошибка считывания параметра П%d");
    return true;
}

// Sends the record's own values for the rows marked with BulkWriteFlag, in row order and not by
// number. As with reading, true means that the transfer was started, not that every write
// succeeded.
bool DeviceRecord::writeAllParameters(ProgressSink* progress) {
    if (!port_.isOpen())
        return false;
    // Edits still owed go first, so that each row below is the only write
    // in flight and its outcome is its own.
    bool open = waitForTransaction(writeParameterTransaction, progress);
    // Reset only after the earlier edits are done, so that their failures do not appear in this
    // transfer's message.
    resetFailedParameter();
    // While this is set, a failed write is not kept for takeFailedWrite, since the message at the
    // end reports it. It must be cleared on the way out, also when the port closes midway.
    setBulkWriting(true);
    for (int row = 0; open && row < kParameterCount; ++row) {
        if (progress)
            progress->setPosition(row);
        const ParameterDescriptor& descriptor = catalogueRow(row);
        if (!(descriptor.flags & BulkWriteFlag))
            continue;
        const auto number = static_cast<std::uint8_t>(descriptor.number);
        queueWrite(number, parameterValue(row));
        open = waitForTransaction(writeParameterTransaction, progress);
        if (!open)
            failCutOff(number, ParameterStatus::WriteFailed);
    }
    setBulkWriting(false);
    reportTransferFailure("Ошибка записи параметра П%d");
    return true;
}

// Writes the given values instead of the record's. Rows outside the catalogue are skipped, and no
// message is shown. True means that the port stayed open to the end; whether each write was
// accepted is told by the parameter states.
bool DeviceRecord::writeParameterRows(const std::vector<RowValue>& rows, ProgressSink* progress) {
    if (!port_.isOpen())
        return false;
    bool open = waitForTransaction(writeParameterTransaction, progress);
    setBulkWriting(true);
    for (std::size_t i = 0; open && i < rows.size(); ++i) {
        if (rows[i].row < 0 || rows[i].row >= kParameterCount)
            continue;
        if (progress)
            progress->setPosition(static_cast<int>(i));
        const auto number = static_cast<std::uint8_t>(catalogueRow(rows[i].row).number);
        queueWrite(number, rows[i].value);
        open = waitForTransaction(writeParameterTransaction, progress);
        if (!open)
            failCutOff(number, ParameterStatus::WriteFailed);
    }
    setBulkWriting(false);
    return open;
}

void DeviceRecord::setBulkWriting(bool bulk) {
    std::lock_guard guard(valuesLock_);
    bulkWriting_ = bulk;
}

// Hands out a failed single write once: the second call returns nothing until another write fails.
// Further failures before the first is taken are not kept here.
std::optional<std::uint8_t> DeviceRecord::takeFailedWrite() {
    std::lock_guard guard(valuesLock_);
    if (unreportedWriteFailure_ == kNoFailedParameter)
        return std::nullopt;
    const auto number = static_cast<std::uint8_t>(unreportedWriteFailure_);
    unreportedWriteFailure_ = kNoFailedParameter;
    return number;
}

// True means that the number was valid and the write is owed, not that it was sent. An edit made
// while the port is closed stays in pendingWrites_ and is armed by connect.
bool DeviceRecord::writeParameter(int number, std::uint8_t value) {
    if (number < 0 || number >= kParameterCount)
        return false;
    queueWrite(static_cast<std::uint8_t>(number), value);
    return true;
}

void DeviceRecord::queueWrite(std::uint8_t number, std::uint8_t value) {
    {
        // Value, state and owed write change under one lock, so the callbacks cannot see a new
        // value without its Edited mark.
        std::lock_guard guard(valuesLock_);
        const int row = numberToRow[number];
        values_.parameterValues[row] = value;
        values_.parameterStates[row] = {ParameterStatus::Edited, ParameterFailure::None};
        pendingWrites_.add(number, value);
    }
    // A write in flight re-arms the transaction from its callback when more is
    // owed; arming it here too sends it once, not twice.
    port_.enqueueUnlessQueued(&writeParameterTransaction);
}

// Chooses number and value at the moment of sending, not when the transaction was queued, so one
// write transaction can serve a whole list of owed writes. The frame is filled after the lock is
// released, from local copies.
void DeviceRecord::prepareRequest(ModbusTransaction& transaction) {
    std::uint8_t number = 0;
    std::uint8_t value = 0;
    {
        std::lock_guard guard(valuesLock_);
        if (isKind(transaction, TransactionKind::WriteParameter)) {
            // Armed with nothing owed cannot happen through the operations
            // above; resending the last write then is the harmless choice.
            if (const auto owed = pendingWrites_.front())
                sentWrite_ = *owed;
            number = sentWrite_.number;
            value = sentWrite_.value;
        } else {
            number = readParameterNumber_;
        }
    }
    // Only kinds 0 to 3 have a request to fill; for others the transaction is left as it is.
    if (tagKind(transaction.tag) <= 3)
        fillRequest(transaction, modbusAddress.load(), number, value);
}

// The outcome of the write just sent. True when more writes are owed.
bool DeviceRecord::finishWriteLocked(const ModbusTransaction& transaction, ParameterStatus outcome,
                                     ParameterFailure failure) {
    PendingWrites::Write sent = sentWrite_;
    // Number and value are taken back from the request bytes, so the outcome is booked for what
    // really went out.
    sent.number = transaction.request[kRequestNumber];
    sent.value = transaction.request[kWriteValueLowOffset];
    // Unless finish answers Done, value and state stay untouched and only the writes still owed
    // matter.
    if (sent.number < kParameterCount && pendingWrites_.finish(sent) == PendingWrites::Finish::Done) {
        const int row = numberToRow[sent.number];
        values_.parameterStates[row] = {outcome, failure};
        // After a failure the entered value stays in the record, and only its state says that the
        // relay did not confirm it.
        if (outcome == ParameterStatus::Written)
            values_.parameterValues[row] = sent.value; // what the relay now holds
        else if (!bulkWriting_ && unreportedWriteFailure_ == kNoFailedParameter)
            unreportedWriteFailure_ = sent.number;
    }
    return !pendingWrites_.empty();
}

// Call it after releasing valuesLock_, with the answer that finishWriteLocked gave under it.
void DeviceRecord::rearmWrite(bool more) {
    if (more)
        port_.enqueueUnlessQueued(&writeParameterTransaction);
}

// Needs valuesLock_ held. Only the first failure since the last reset is kept as
// firstFailedParameter. The state is set here for reads alone; that of a write is settled by
// finishWriteLocked.
void DeviceRecord::noteFailureLocked(const ModbusTransaction& transaction, ParameterFailure failure) {
    const std::uint8_t number = transaction.request[kRequestNumber];
    if (values_.firstFailedParameter == kNoFailedParameter)
        values_.firstFailedParameter = number;
    if (isKind(transaction, TransactionKind::ReadParameter) && number < kParameterCount)
        values_.parameterStates[numberToRow[number]] = {ParameterStatus::ReadFailed, failure};
}

// Stores an accepted reply and its effect on the link in one locked step, so a snapshot does not
// show one without the other.
void DeviceRecord::storeReply(const ModbusTransaction& transaction) {
    const std::uint8_t* reply = transaction.reply;
    bool moreWrites = false;
    {
        std::lock_guard guard(valuesLock_);
        switch (static_cast<TransactionKind>(tagKind(transaction.tag))) {
        case TransactionKind::ReadParameter:
            // A Modbus read reply does not name its register, so the number comes from the
            // request. Only the low byte of the register is the value.
            if (const std::uint8_t number = transaction.request[kRequestNumber]; number < kParameterCount) {
                values_.parameterValues[numberToRow[number]] = reply[kReadValueLowOffset];
                values_.parameterStates[numberToRow[number]] = {ParameterStatus::Read, ParameterFailure::None};
            }
            break;
        case TransactionKind::ReadState:
            for (int k = 0; k < 32; ++k)
                values_.stateBytes[k] = reply[kReplyDataOffset + k];
            ++values_.stateReplies;
            break;
        case TransactionKind::ReadAnalogValues:
            // Registers arrive high byte first and are signed: the bytes 0xFF and 0x9C make
            // 0xFF9C, stored as -100.
            for (int k = 0; k < 32; ++k)
                values_.analogValues[k] = static_cast<std::int16_t>((reply[kReplyDataOffset + 2 * k] << 8) |
                                                                    reply[kReplyDataOffset + 1 + 2 * k]);
            ++values_.analogReplies;
            break;
        case TransactionKind::WriteParameter:
            // Confirmed only by a reply naming the register that was written.
            if (echoesRequest(transaction)) {
                moreWrites = finishWriteLocked(transaction, ParameterStatus::Written, ParameterFailure::None);
            } else {
                noteFailureLocked(transaction, ParameterFailure::BadReply);
                moreWrites = finishWriteLocked(transaction, ParameterStatus::WriteFailed, ParameterFailure::BadReply);
            }
            break;
        }
        // Reached for every kind, and also for a write with a wrong echo: the relay did answer, so
        // the run of missed replies ends and the link is up.
        values_.health.countReply(wallClockSeconds());
        values_.missedReplies = 0;
        values_.linkState = 1;
    }
    rearmWrite(moreWrites);
}

void DeviceRecord::recordNoReply(const ModbusTransaction& transaction) {
    recordFailedExchange(transaction, ParameterFailure::NoReply);
}

void DeviceRecord::recordBadReply(const ModbusTransaction& transaction) {
    recordFailedExchange(transaction, ParameterFailure::BadReply);
}

// A missing or rejected reply fails the parameter it was for. Only a missing
// one counts against the link: a rejected reply still shows the relay answers.
void DeviceRecord::recordFailedExchange(const ModbusTransaction& transaction, ParameterFailure failure) {
    bool moreWrites = false;
    {
        std::lock_guard guard(valuesLock_);
        if (failure == ParameterFailure::NoReply)
            values_.health.countNoReply();
        else
            values_.health.countBadReply();
        // Failed polls of state and analog values name no parameter, so they touch only the health
        // counters and, when missed, the link.
        if (isKind(transaction, TransactionKind::ReadParameter) || isKind(transaction, TransactionKind::WriteParameter))
            noteFailureLocked(transaction, failure);
        if (isKind(transaction, TransactionKind::WriteParameter))
            moreWrites = finishWriteLocked(transaction, ParameterStatus::WriteFailed, failure);
        if (failure == ParameterFailure::NoReply) {
            // The counter stops at the limit and cannot overflow on a line that stays silent. A
            // rejected reply neither raises nor resets it.
            if (values_.missedReplies < kMissedRepliesLimit)
                ++values_.missedReplies;
            else
                values_.linkState = 0;
        }
    }
    // A failed write does not hold up the others: the next owed one is armed here just as after a
    // success.
    rearmWrite(moreWrites);
}
