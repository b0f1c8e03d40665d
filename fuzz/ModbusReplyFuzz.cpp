// Feeds arbitrary bytes as the reply of one of a record's four transactions,
// through the reply check and, when it accepts, the reply store. The first
// byte picks the device, the second the transaction; its top bit appends a
// correct CRC, so that accepted replies of every shape are explored too.
// Checks that a rejected reply changes no value and not the link, and that an
// accepted one changes only what its kind may change.
#include "FuzzSupport.h"
#include "comm/ModbusCrc.h"
#include "comm/ModbusFrames.h"
#include "model/CZELTConfigurationDoc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
CZELTConfigurationDoc& document() {
    static MemoryProfile profile;
    static CZELTConfigurationDoc doc(profile);
    return doc;
}

ModbusTransaction& transactionOf(DeviceRecord& record, std::uint8_t selector) {
    switch (selector % 4) {
    case 0:
        return record.transaction(TransactionKind::ReadParameter);
    case 1:
        return record.transaction(TransactionKind::ReadState);
    case 2:
        return record.transaction(TransactionKind::ReadAnalogValues);
    default:
        return record.transaction(TransactionKind::WriteParameter);
    }
}

// Rows other than `row` keep their values; `row` keeps its value or takes `value`.
void checkOnlyRowChanged(const DeviceValues& before, const DeviceValues& after, int row, std::uint8_t value) {
    for (int r = 0; r < kParameterCount; ++r)
        if (r != row)
            check(before.parameterValues[r] == after.parameterValues[r] &&
                  before.parameterStates[r] == after.parameterStates[r]);
    check(after.parameterValues[row] == before.parameterValues[row] || after.parameterValues[row] == value);
}

void checkChange(const ModbusTransaction& transaction, const DeviceValues& before, const DeviceValues& after,
                 bool accepted) {
    const auto kind = static_cast<TransactionKind>(tagKind(transaction.tag));
    if (!accepted) {
        check(std::memcmp(&before.parameterValues, &after.parameterValues, sizeof before.parameterValues) == 0);
        check(before.stateBytes == after.stateBytes && before.analogValues == after.analogValues);
        check(before.linkState == after.linkState && before.missedReplies == after.missedReplies);
        return;
    }
    check(after.linkState == 1 && after.missedReplies == 0);
    const int row = numberToRow[transaction.request[3] % kParameterCount];
    if (kind == TransactionKind::ReadParameter)
        checkOnlyRowChanged(before, after, row, transaction.reply[4]);
    else if (kind == TransactionKind::WriteParameter) // a confirmed write shows the value written
        checkOnlyRowChanged(before, after, row, transaction.request[8]);
    else
        check(before.parameterValues == after.parameterValues && before.parameterStates == after.parameterStates);
    if (kind != TransactionKind::ReadState)
        check(before.stateBytes == after.stateBytes);
    if (kind != TransactionKind::ReadAnalogValues)
        check(before.analogValues == after.analogValues);
    check(std::all_of(after.stateBytes.begin() + 32, after.stateBytes.end(), [](std::uint8_t b) { return b == 0; }));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    DeviceRecord& record = document().devices[data[0] % kDeviceCount];
    ModbusTransaction& transaction = transactionOf(record, data[1]);
    record.setReadParameterNumber(data[1] % kParameterCount);
    record.writeParameter(data[1] % kParameterCount, data[0]);
    transaction.prepare(transaction.tag, transaction);

    const bool withCrc = (data[1] & 0x80) != 0;
    const std::size_t payload = std::min<std::size_t>(size - 2, kFrameCapacity - (withCrc ? 2 : 0));
    std::memcpy(transaction.reply, data + 2, payload);
    if (withCrc)
        appendModbusCrc(transaction.reply, static_cast<std::uint16_t>(payload));
    const std::size_t length = payload + (withCrc ? 2 : 0);
    transaction.replyLength = static_cast<std::int32_t>(length);
    const DeviceValues before = record.values();
    const bool accepted = length > 0 && transaction.checkReply(transaction.tag, transaction) != 0;
    if (accepted)
        transaction.onReply(transaction.tag, transaction);
    else if (length > 0)
        transaction.onBadReply(transaction.tag, transaction);
    checkChange(transaction, before, record.values(), accepted);
    if (accepted)
        check(static_cast<int>(length) ==
              transactionShape(static_cast<TransactionKind>(tagKind(transaction.tag))).replyLength);
    return 0;
}
