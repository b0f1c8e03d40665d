/*
 * Turns the text of options and operands into range-checked numbers and gathers the serial line's
 * settings. parseNumber reports bad text as nullopt, and the functions above it turn that, or a
 * value out of range, into a UsageError that names the accepted range. parseLineOptions builds on
 * them and stops at the first bad setting. No state is kept between calls.
 */
#include "cli/CliOptions.h"

#include "comm/SerialPort.h"

#include <cctype>
#include <cstdlib>

std::optional<long> parseNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    // A bare "0x" is too short to count as hex and fails later at the 'x'. Hex takes no sign:
    // "-0x10" is read as decimal and fails the same way.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool negative = !hex && text[0] == '-';
    const std::string digits = hex ? text.substr(2) : (negative ? text.substr(1) : text);
    // A lone "-" leaves no digits. Leading zeros count towards the nine, so "0000000001" is
    // refused.
    if (digits.empty() || digits.size() > 9)
        return std::nullopt;
    for (char c : digits) {
        const bool ok =
            hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c));
        if (!ok)
            return std::nullopt;
    }
    const long magnitude = std::strtol(digits.c_str(), nullptr, hex ? 16 : 10);
    return negative ? -magnitude : magnitude;
}

long numericOption(const ParsedCommandLine& args, const std::string& name, long low, long high, long fallback) {
    const auto text = args.value(name);
    // The fallback is returned as it stands, without the range check.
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

LineOptions parseLineOptions(const ParsedCommandLine& args, const char* traceName) {
    LineOptions line;
    const std::string port = args.value("--port").value_or("COM1");
    // "COM7" selects port 7 and "COM31" is an error, but "COMx" or "com7" is taken as a device
    // path.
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
    // The range above is only a first sieve; a negative index here refuses the rates the port does
    // not support.
    line.speedIndex = SerialPort::speedIndexForBaud(line.baud);
    if (line.speedIndex < 0)
        throw UsageError{"unsupported baud rate " + std::to_string(line.baud) + " (9600, 19200, 38400, 57600, 115200)"};
    line.trace = args.has(traceName);
    return line;
}
