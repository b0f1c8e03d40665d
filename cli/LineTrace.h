// zeltctl's view of a line: the names of the four exchanges, frames as hex
// text, and the --trace printer (each request sent, each reply collected or
// the silence, with milliseconds since the start).
#pragma once

#include "comm/ModbusTransaction.h"
#include "comm/PortTraceEvent.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// "read-parameter", "read-state", "read-analog", "write-parameter".
const char* transactionKindName(TransactionKind kind);
std::optional<TransactionKind> parseTransactionKind(const std::string& name);
inline constexpr const char* kKindNames = "read-parameter|read-state|read-analog|write-parameter";

// Upper-case hex bytes separated by single spaces: "01 03 00 10".
std::string hexBytes(const std::uint8_t* bytes, int length);

class LineTrace {
public:
    LineTrace(std::FILE* out, double startMs) : out_(out), startMs_(startMs) {}
    // "   12.345 ms  -> read-state 01 40 01 D0", "<- ..." or "<- (silence)".
    void print(const PortTraceEvent& event) const;
    std::function<void(const PortTraceEvent&)> sink() const {
        return [this](const PortTraceEvent& event) { print(event); };
    }

private:
    std::FILE* out_;
    double startMs_;
};
