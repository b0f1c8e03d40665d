/*
 * Judges how far a reply has come from its length and leading bytes alone. The bytes are compared
 * with two layouts, the accepted reply of the transaction's kind and the exception reply, and the
 * closer match decides. The CRC is not looked at, so Complete does not mean that the reply is
 * intact.
 */
#include "comm/ReplyProgress.h"

#include "comm/ModbusFrames.h"

#include <algorithm>

namespace {
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::uint8_t kReadParameterByteCount = 2;

struct ReplyLayout {
    std::uint8_t function;
    int length;
    int byteCount; // expected value of byte 2, or -1 when the layout has no byte count
};

// Whether the collected bytes agree with the leading bytes of `layout`.
bool agrees(const ModbusTransaction& transaction, const ReplyLayout& layout) {
    // Bytes past the end of the layout are not compared; a reply longer than both layouts
    // therefore agrees here but matches no length in replyProgress and stays Foreign.
    const int collected = std::min(transaction.replyLength, layout.length);
    if (collected >= 1 && transaction.reply[kAddressOffset] != transaction.request[kAddressOffset])
        return false;
    if (collected >= 2 && transaction.reply[kFunctionOffset] != layout.function)
        return false;
    if (collected > kReplyByteCountOffset && layout.byteCount >= 0 &&
        transaction.reply[kReplyByteCountOffset] != layout.byteCount)
        return false;
    return true;
}
} // namespace

ReplyProgress replyProgress(const ModbusTransaction& transaction) {
    const unsigned kind = tagKind(transaction.tag);
    const int length = transaction.replyLength;
    if (kind > 3 || length <= 0)
        return {};
    const TransactionShape shape = transactionShape(static_cast<TransactionKind>(kind));
    const ReplyLayout layouts[] = {
        {shape.function, shape.replyLength,
         kind == static_cast<unsigned>(TransactionKind::ReadParameter) ? kReadParameterByteCount : -1},
        {static_cast<std::uint8_t>(shape.function | kExceptionBit), kExceptionReplyLength, -1},
    };
    ReplyProgress progress;
    for (const ReplyLayout& layout : layouts) {
        if (!agrees(transaction, layout))
            continue;
        if (length == layout.length)
            return {ReplyProgress::Stage::Complete, 0};
        if (length < layout.length) {
            const int missing = layout.length - length;
            // The smaller gap wins: with just the right address byte collected both layouts agree,
            // and the exception reply counts as 5 - 1 = 4 bytes missing unless the kind's own
            // reply is shorter.
            if (progress.stage != ReplyProgress::Stage::Partial || missing < progress.missingBytes)
                progress = {ReplyProgress::Stage::Partial, missing};
        }
    }
    return progress;
}
