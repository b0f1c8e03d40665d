/*
 * Binds one device's four Modbus transactions to its record and guards the values they share with
 * the user interface. setIndex prepares the transactions and hangs the same five hooks on each. A
 * hook gets just a tag, which the document turns back into the record whose method then does the
 * work. The accessors below hold valuesLock_ for one copy or one change, and a change of value,
 * status and pending edit happens under a single lock.
 */
#include "model/DeviceRecord.h"

#include "comm/ModbusFrames.h"
#include "model/CZELTConfigurationDoc.h"

namespace {
// The index is the group number, and the order matches the titles in kGroups of
// ParameterCatalogue.cpp, so a change to one table belongs in the other too.
constexpr const char* kGroupNames[kGroupCount] = {
    "Дискретные входы", "Дискретные выходы",  "Аналоговые входы", "Аналоговые выходы", "Фиксированные уставки", "ФПД",
    "Логика",           "Нештатные ситуации", "Протокол",         "Общие параметры",
};

// A tag that resolves to no record is ignored, which leaves the transaction as it was; the three
// callbacks below follow the same rule.
void prepareCallback(std::uint32_t tag, ModbusTransaction& transaction) {
    if (DeviceRecord* record = CZELTConfigurationDoc::recordForTag(tag))
        record->prepareRequest(transaction);
}

void replyCallback(std::uint32_t tag, ModbusTransaction& transaction) {
    if (DeviceRecord* record = CZELTConfigurationDoc::recordForTag(tag))
        record->storeReply(transaction);
}

void noReplyCallback(std::uint32_t tag, ModbusTransaction& transaction) {
    if (DeviceRecord* record = CZELTConfigurationDoc::recordForTag(tag))
        record->recordNoReply(transaction);
}

void badReplyCallback(std::uint32_t tag, ModbusTransaction& transaction) {
    if (DeviceRecord* record = CZELTConfigurationDoc::recordForTag(tag))
        record->recordBadReply(transaction);
}

void attachCallbacks(ModbusTransaction& transaction) {
    transaction.prepare = prepareCallback;
    // The reply check goes in directly because it needs no record, unlike the other four hooks.
    transaction.checkReply = checkModbusReply;
    transaction.onReply = replyCallback;
    transaction.onBadReply = badReplyCallback;
    transaction.onNoReply = noReplyCallback;
}
} // namespace

DeviceRecord::DeviceRecord() : port_(1, 1) {
    for (int group = 0; group < kGroupCount; ++group)
        groupNames[group] = kGroupNames[group];
    // Leaves the transactions initialised as those of device 0 until the document assigns the real
    // position.
    setIndex(0);
}

// port_ is declared before the transactions, the lock and the values, so it is destroyed after
// them. Closing it here stops its workers while everything their callbacks touch still exists.
DeviceRecord::~DeviceRecord() { port_.closePort(); }

void DeviceRecord::setIndex(std::uint8_t deviceIndex) {
    index_ = deviceIndex;
    initTransaction(readParameterTransaction, deviceIndex, TransactionKind::ReadParameter);
    initTransaction(readStateTransaction, deviceIndex, TransactionKind::ReadState);
    initTransaction(readAnalogTransaction, deviceIndex, TransactionKind::ReadAnalogValues);
    initTransaction(writeParameterTransaction, deviceIndex, TransactionKind::WriteParameter);
    for (ModbusTransaction* transaction :
         {&readParameterTransaction, &readStateTransaction, &readAnalogTransaction, &writeParameterTransaction})
        attachCallbacks(*transaction);
}

// The returned copy is built before guard is released, so it cannot mix two replies.
DeviceValues DeviceRecord::values() const {
    std::lock_guard guard(valuesLock_);
    return values_;
}

std::uint8_t DeviceRecord::linkState() const {
    std::lock_guard guard(valuesLock_);
    return values_.linkState;
}

LinkHealth DeviceRecord::linkHealth() const {
    std::lock_guard guard(valuesLock_);
    return values_.health;
}

void DeviceRecord::setLinkState(std::uint8_t state) {
    std::lock_guard guard(valuesLock_);
    values_.linkState = state;
}

// The index is a catalogue row, not a parameter number: number 0x30, for example, is kept at row
// 94. The caller keeps it within 0..104.
std::uint8_t DeviceRecord::parameterValue(int row) const {
    std::lock_guard guard(valuesLock_);
    return values_.parameterValues[row];
}

ParameterState DeviceRecord::parameterState(int row) const {
    std::lock_guard guard(valuesLock_);
    return values_.parameterStates[row];
}

// Values are kept by row but pending writes by number, hence the catalogue lookup. Dropping the
// edit under the same lock keeps the scheduler thread from seeing the new value beside the old
// edit.
void DeviceRecord::setParameterValue(int row, std::uint8_t value) {
    std::lock_guard guard(valuesLock_);
    values_.parameterValues[row] = value;
    values_.parameterStates[row] = {ParameterStatus::Loaded, ParameterFailure::None};
    // The new value supersedes an edit not yet written.
    pendingWrites_.drop(static_cast<std::uint8_t>(catalogueRow(row).number));
}

std::array<std::uint8_t, kParameterCount> DeviceRecord::parameterValues() const {
    std::lock_guard guard(valuesLock_);
    return values_.parameterValues;
}

void DeviceRecord::setParameterValues(const std::array<std::uint8_t, kParameterCount>& values) {
    std::lock_guard guard(valuesLock_);
    values_.parameterValues = values;
    values_.parameterStates.fill({ParameterStatus::Loaded, ParameterFailure::None});
    // An older edit left in the queue could later be sent and put its value over the one just
    // loaded.
    pendingWrites_.clear();
}

int DeviceRecord::pendingWriteCount() const {
    std::lock_guard guard(valuesLock_);
    return pendingWrites_.size();
}

std::uint8_t DeviceRecord::readParameterNumber() const {
    std::lock_guard guard(valuesLock_);
    return readParameterNumber_;
}

void DeviceRecord::setReadParameterNumber(std::uint8_t number) {
    std::lock_guard guard(valuesLock_);
    readParameterNumber_ = number;
}

void DeviceRecord::resetFailedParameter() {
    std::lock_guard guard(valuesLock_);
    // 0xFFFF lies outside the parameter numbers 0..104, so it cannot be taken for a real failure.
    values_.firstFailedParameter = kNoFailedParameter;
}

std::uint16_t DeviceRecord::firstFailedParameter() const {
    std::lock_guard guard(valuesLock_);
    return values_.firstFailedParameter;
}
