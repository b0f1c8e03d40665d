// zeltctl scaled VALUE DECIMALS: the text of an integer with implied decimals.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "model/ValueFormat.h"

#include <cstdint>
#include <cstdio>
#include <limits>

namespace {
int runScaled(const CliArgs& args) {
    if (args.size() != 2)
        throw UsageError{"expected VALUE and DECIMALS"};
    const auto value = static_cast<std::int32_t>(numericArgument(args[0], "VALUE", std::numeric_limits<std::int32_t>::min(),
                                                                 std::numeric_limits<std::int32_t>::max()));
    const auto decimals = static_cast<std::uint8_t>(numericArgument(args[1], "DECIMALS", 0, 255));
    std::printf("%s\n", formatScaled(value, decimals).c_str());
    return 0;
}

CommandRegistration reg{{"scaled", "scaled VALUE DECIMALS", runScaled}};
} // namespace
