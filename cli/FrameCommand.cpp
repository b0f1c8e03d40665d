// zeltctl frame: prints the request of one of the four exchanges as sent on
// the line.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/LineTrace.h"
#include "comm/ModbusFrames.h"
#include "model/ParameterCatalogue.h"

#include <cstdio>

namespace {
// The final 0 is a default that is not reached, because a missing option has already thrown.
long requiredOption(const ParsedCommandLine& args, const std::string& name, long low, long high) {
    if (!args.has(name))
        throw UsageError{"this exchange needs " + name};
    return numericOption(args, name, low, high, 0);
}

// Checks the options against the exchange, fills a local transaction and prints its request bytes.
// No port is involved, so this works without a relay.
int runFrame(const ParsedCommandLine& args) {
    const std::string& exchange = args.operands().front();
    const auto kind = parseTransactionKind(exchange);
    if (!kind)
        throw UsageError{"unknown exchange " + exchange + " (" + kKindNames + ")"};
    const long address = numericOption(args, "--address", 1, 247, 1);
    // Only the two parameter exchanges carry a number, and only the write carries a value. An
    // option that does not fit is refused, so that it is not silently left out of the frame.
    const bool numbered = *kind == TransactionKind::ReadParameter || *kind == TransactionKind::WriteParameter;
    if (!numbered && args.has("--number"))
        throw UsageError{exchange + " takes no --number"};
    if (*kind != TransactionKind::WriteParameter && args.has("--value"))
        throw UsageError{exchange + " takes no --value"};
    const long number = numbered ? requiredOption(args, "--number", 0, kParameterCount - 1) : 0;
    // A signed value travels as its two's-complement byte.
    const long value = *kind == TransactionKind::WriteParameter ? requiredOption(args, "--value", -128, 255) : 0;

    ModbusTransaction transaction;
    initTransaction(transaction, 0, *kind);
    // Masking keeps the low byte: -5 becomes 251 (0xFB), the same byte as entering 251. That is
    // why --value accepts both signed and unsigned spellings, -128..255.
    fillRequest(transaction, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(number),
                static_cast<std::uint8_t>(value & 0xFF));
    std::printf("%s\n", hexBytes(transaction.request, transaction.requestLength).c_str());
    return 0;
}

// The 0..104 in the option's text is written by hand; the limit enforced is kParameterCount - 1,
// so a change to the catalogue needs both.
CommandRegistration frameCommandRegistration{
    {
        .name = "frame",
        .operands = "read-parameter|read-state|read-analog|write-parameter",
        .minOperands = 1,
        .maxOperands = 1,
        .brief = "the request of an exchange as it is sent on the line",
        .summary = "Prints the request of one of the four exchanges as it is sent on the line, in hex.",
        .options =
            {
                {"--address", "A", "the slave address 1..247 (default 1)"},
                {"--number", "N", "the parameter number 0..104 (read-parameter, write-parameter)"},
                {"--value", "V", "the value written, -128..255 (write-parameter)"},
            },
    },
    runFrame};
} // namespace
