#include "cli/CliOptions.h"

#include "comm/SerialPort.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

std::optional<long> parseNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool negative = !hex && text[0] == '-';
    const std::string digits = hex ? text.substr(2) : (negative ? text.substr(1) : text);
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    for (char c : digits) {
        const bool ok = hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
        if (!ok)
            return std::nullopt;
    }
    const long magnitude = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
    return negative ? -magnitude : magnitude;
}

std::optional<std::string> optionValue(const CliArgs& args, const std::string& name) {
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == name)
            return args[i + 1];
    for (const auto& arg : args)
        if (arg.rfind(name + "=", 0) == 0)
            return arg.substr(name.size() + 1);
    if (!args.empty() && args.back() == name)
        throw UsageError{"option " + name + " needs a value"};
    return std::nullopt;
}

bool hasFlag(const CliArgs& args, const std::string& name) {
    return std::find(args.begin(), args.end(), name) != args.end();
}

CliArgs positionalArgs(const CliArgs& args, const std::vector<std::string>& valued) {
    CliArgs result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
            ++i;
            continue;
        }
        if (arg.size() > 2 && arg.rfind("--", 0) == 0)
            continue;
        result.push_back(arg);
    }
    return result;
}

long numericOption(const CliArgs& args, const std::string& name, long low, long high, long fallback) {
    const auto text = optionValue(args, name);
    if (!text)
        return fallback;
    const auto value = parseNumber(*text);
    if (!value || *value < low || *value > high)
        throw UsageError{"invalid value for " + name + ": " + *text + " (expected " + std::to_string(low) + ".." +
                         std::to_string(high) + ")"};
    return *value;
}

long numericArgument(const std::string& text, const std::string& what, long low, long high) {
    const auto value = parseNumber(text);
    if (!value || *value < low || *value > high)
        throw UsageError{"invalid " + what + ": " + text + " (expected " + std::to_string(low) + ".." +
                         std::to_string(high) + ")"};
    return *value;
}

LineOptions parseLineOptions(const CliArgs& args) {
    LineOptions line;
    const std::string port = optionValue(args, "--port").value_or("COM1");
    if (port.rfind("COM", 0) == 0 && parseNumber(port.substr(3))) {
        const long n = *parseNumber(port.substr(3));
        if (n < 1 || n > 30)
            throw UsageError{"invalid port " + port + " (COM1..COM30 or a device path)"};
        line.comNumber = static_cast<int>(n);
    } else {
        line.devicePath = port;
    }
    line.address = static_cast<int>(numericOption(args, "--address", 1, 247, 1));
    line.baud = static_cast<int>(numericOption(args, "--baud", 1, 1000000, 9600));
    line.speedIndex = SerialPort::speedIndexForBaud(line.baud);
    if (line.speedIndex < 0)
        throw UsageError{"unsupported baud rate " + std::to_string(line.baud) + " (9600, 19200, 38400, 57600, 115200)"};
    line.trace = hasFlag(args, "--trace");
    return line;
}
