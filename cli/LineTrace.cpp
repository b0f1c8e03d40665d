/*
 * Turns port events into readable lines and translates exchange names to and from their kinds. A
 * port calls the function from sink(), which holds a pointer to its LineTrace, so that object must
 * outlive the port's use of it.
 */
#include "cli/LineTrace.h"

namespace {
// Indexed by the numeric value of TransactionKind, so the order must follow the enum's values
// 0..3.
constexpr const char* kNames[] = {"read-parameter", "read-state", "read-analog", "write-parameter"};
}

const char* transactionKindName(TransactionKind kind) {
    const auto index = static_cast<unsigned>(kind);
    // Going through unsigned also sends a negative value to "other".
    return index < 4 ? kNames[index] : "other";
}

std::optional<TransactionKind> parseTransactionKind(const std::string& name) {
    for (unsigned i = 0; i < 4; ++i)
        if (name == kNames[i])
            return static_cast<TransactionKind>(i);
    return std::nullopt;
}

std::string hexBytes(const std::uint8_t* bytes, int length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < length; ++i) {
        if (i)
            text += ' ';
        // High half first: 0x4A gives digit 4, then digit 10, "4A".
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

void LineTrace::print(const PortTraceEvent& event) const {
    const double ms = event.timeMs - startMs_;
    const char* kind = transactionKindName(static_cast<TransactionKind>(tagKind(event.tag)));
    switch (event.kind) {
    case PortTraceKind::RequestSent:
        std::fprintf(out_, "%10.3f ms  -> %s %s\n", ms, kind, hexBytes(event.bytes, event.length).c_str());
        break;
    case PortTraceKind::ReplyCollected:
        std::fprintf(out_, "%10.3f ms  <- %s %s\n", ms, kind, hexBytes(event.bytes, event.length).c_str());
        break;
    case PortTraceKind::Silence:
        std::fprintf(out_, "%10.3f ms  <- %s (silence)\n", ms, kind);
        break;
    }
    // Flushed per event, so that each line shows at once even when the stream is buffered.
    std::fflush(out_);
}
