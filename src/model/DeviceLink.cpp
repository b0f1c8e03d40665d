// The link operations of a DeviceRecord: connecting, the bulk transfers, the
// single write, and the callbacks that turn replies into record contents.
#include "comm/ModbusFrames.h"
#include "model/DeviceRecord.h"
#include "platform/UserPrompts.h"

#include <cstdio>

namespace {
constexpr int kMissedRepliesLimit = 10;
}

bool DeviceRecord::connect() {
    if (!port.openPort())
        return false;
    port.addCyclic(&readStateTransaction);
    port.addCyclic(&readAnalogTransaction);
    return true;
}

bool DeviceRecord::disconnect() {
    setLinkState(0);
    port.closePort();
    // A reply handled while the scheduler was being stopped may have set the
    // link again; with the port closed no callback runs any more.
    setLinkState(0);
    port.removeCyclic(&readStateTransaction);
    port.removeCyclic(&readAnalogTransaction);
    return true;
}

void DeviceRecord::waitForTransaction(const ModbusTransaction& transaction, ProgressSink* progress) {
    if (progress)
        port.waitUntilNotPending(&transaction, [progress] { progress->pump(); });
    else
        port.waitUntilNotPending(&transaction);
}

void DeviceRecord::reportTransferFailure(const char* format) {
    const std::uint16_t failed = firstFailedParameter();
    if (failed == kNoFailedParameter)
        return;
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(failed));
    prompts().showMessage({text, "Предупреждение", MessageIcon::Error, MessageButtons::Ok, {}});
}

bool DeviceRecord::readAllParameters(ProgressSink* progress) {
    if (!port.isOpen())
        return false;
    resetFailedParameter();
    for (int number = 0; number < kParameterCount; ++number) {
        if (catalogueRow(numberToRow[number]).maximum == 0)
            continue;
        setReadParameterNumber(static_cast<std::uint8_t>(number));
        if (progress)
            progress->setPosition(number);
        port.enqueueOneShot(&readParameterTransaction);
        waitForTransaction(readParameterTransaction, progress);
    }
    reportTransferFailure("Ошибка считывания параметра П%d");
    return true;
}

bool DeviceRecord::writeAllParameters(ProgressSink* progress) {
    if (!port.isOpen())
        return false;
    // A single write still in flight has its request built already: a row
    // set now would not be sent, so let it finish first.
    waitForTransaction(writeParameterTransaction, progress);
    resetFailedParameter();
    for (int row = 0; row < kParameterCount; ++row) {
        if (progress)
            progress->setPosition(row);
        const ParameterDescriptor& descriptor = catalogueRow(row);
        if (!(descriptor.flags & BulkWriteFlag))
            continue;
        setWriteRequest(static_cast<std::uint8_t>(descriptor.number), parameterValue(row));
        if (!port.isPending(&writeParameterTransaction))
            port.enqueueOneShot(&writeParameterTransaction);
        waitForTransaction(writeParameterTransaction, progress);
    }
    reportTransferFailure("Ошибка записи параметра П%d");
    return true;
}

bool DeviceRecord::writeParameter(int number, std::uint8_t value) {
    if (number < 0 || number >= kParameterCount)
        return false;
    {
        std::lock_guard guard(valuesLock_);
        values_.parameterValues[numberToRow[number]] = value;
        writeParameterNumber_ = static_cast<std::uint8_t>(number);
        writeValue_ = value;
    }
    if (!port.isPending(&writeParameterTransaction))
        port.enqueueOneShot(&writeParameterTransaction);
    return true;
}

void DeviceRecord::prepareRequest(ModbusTransaction& transaction) {
    std::uint8_t number = 0;
    std::uint8_t value = 0;
    {
        std::lock_guard guard(valuesLock_);
        const auto kind = static_cast<TransactionKind>(tagKind(transaction.tag));
        number = kind == TransactionKind::WriteParameter ? writeParameterNumber_ : readParameterNumber_;
        value = writeValue_;
    }
    if (tagKind(transaction.tag) <= 3)
        fillRequest(transaction, modbusAddress.load(), number, value);
}

void DeviceRecord::storeReply(const ModbusTransaction& transaction) {
    const std::uint8_t* reply = transaction.reply;
    std::lock_guard guard(valuesLock_);
    switch (static_cast<TransactionKind>(tagKind(transaction.tag))) {
    case TransactionKind::ReadParameter:
        if (transaction.request[3] < kParameterCount)
            values_.parameterValues[numberToRow[transaction.request[3]]] = reply[4];
        break;
    case TransactionKind::ReadState:
        for (int k = 0; k < 32; ++k)
            values_.stateBytes[k] = reply[2 + k];
        ++values_.stateReplies;
        break;
    case TransactionKind::ReadAnalogValues:
        for (int k = 0; k < 32; ++k)
            values_.analogValues[k] = static_cast<std::int16_t>((reply[2 + 2 * k] << 8) | reply[3 + 2 * k]);
        ++values_.analogReplies;
        break;
    case TransactionKind::WriteParameter:
        break;
    }
    values_.missedReplies = 0;
    values_.linkState = 1;
}

void DeviceRecord::recordNoReply(const ModbusTransaction& transaction) {
    const unsigned kind = tagKind(transaction.tag);
    std::lock_guard guard(valuesLock_);
    const bool parameterTransfer = kind == static_cast<unsigned>(TransactionKind::ReadParameter) ||
                                   kind == static_cast<unsigned>(TransactionKind::WriteParameter);
    if (parameterTransfer && values_.firstFailedParameter == kNoFailedParameter)
        values_.firstFailedParameter = transaction.request[3];
    if (values_.missedReplies < kMissedRepliesLimit)
        ++values_.missedReplies;
    else
        values_.linkState = 0;
}
