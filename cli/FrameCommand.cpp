// zeltctl frame: prints the request of one of the four exchanges as sent on
// the line.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/LineTrace.h"
#include "comm/ModbusFrames.h"

#include <cstdio>

namespace {
constexpr int kParameterCount = 105;

long requiredOption(const CliArgs& args, const std::string& name, long low, long high) {
    if (!optionValue(args, name))
        throw UsageError{"this exchange needs " + name};
    return numericOption(args, name, low, high, 0);
}

int runFrame(const CliArgs& args) {
    const CliArgs positional = positionalArgs(args, {"--address", "--number", "--value"});
    if (positional.size() != 1)
        throw UsageError{"name one exchange: " + std::string(kKindNames)};
    const auto kind = parseTransactionKind(positional[0]);
    if (!kind)
        throw UsageError{"unknown exchange " + positional[0] + " (" + kKindNames + ")"};
    const long address = numericOption(args, "--address", 1, 247, 1);
    const bool numbered = *kind == TransactionKind::ReadParameter || *kind == TransactionKind::WriteParameter;
    const long number = numbered ? requiredOption(args, "--number", 0, kParameterCount - 1) : 0;
    // A signed value travels as its two's-complement byte.
    const long value = *kind == TransactionKind::WriteParameter ? requiredOption(args, "--value", -128, 255) : 0;

    ModbusTransaction transaction;
    initTransaction(transaction, 0, *kind);
    fillRequest(transaction, static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(number),
                static_cast<std::uint8_t>(value & 0xFF));
    std::printf("%s\n", hexBytes(transaction.request, transaction.requestLength).c_str());
    return 0;
}

CommandRegistration reg{{"frame",
                         "frame read-parameter|read-state|read-analog|write-parameter --address A [--number N] "
                         "[--value V]",
                         runFrame}};
} // namespace
