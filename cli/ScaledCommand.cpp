// zeltctl scaled VALUE DECIMALS: the text of an integer with implied decimals.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ValueFormat.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace {
int runScaled(const ParsedCommandLine& parsed) {
    const CliArgs& args = parsed.operands();
    // The limits handed to numericArgument are those of the target type, so neither cast can
    // change a value: 2147483647 is the largest VALUE accepted, and DECIMALS stops at 255 instead
    // of letting 256 wrap to 0. Both indices are valid because the registration demands exactly
    // two operands.
    const auto value = static_cast<std::int32_t>(numericArgument(
        args[0], "VALUE", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    const auto decimals = static_cast<std::uint8_t>(numericArgument(args[1], "DECIMALS", 0, 255));
    std::printf("%s\n", formatScaled(value, decimals).c_str());
    return 0;
}

CommandRegistration scaledCommandRegistration{
    {
        .name = "scaled",
        .operands = "VALUE DECIMALS",
        .minOperands = 2,
        .maxOperands = 2,
        .brief = "the text of an integer with implied decimals",
        .summary = "The text of a 32-bit integer with DECIMALS implied decimal places, as the state\n"
                   "panel writes measured values.",
    },
    runScaled};
} // namespace
