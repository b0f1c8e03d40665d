/*
 * Builds the option table shared by the commands that talk to a relay, and joins two such tables
 * into one.
 */
#include "cli/CommandSyntax.h"

OptionSyntaxes lineOptionSyntaxes(const char* traceName) {
    return {
        {"--port", "COMn|PATH",
         "the relay's line: COM1..COM30 (port mapping), a tty path or tcp://HOST:PORT (a gateway; default COM1)"},
        {"--address", "A", "the relay's Modbus address 1..247 (default 1)"},
        {"--baud", "B", "9600, 19200, 38400, 57600 or 115200 (default 9600)"},
        {traceName, nullptr, "print every request and reply on stderr"},
    };
}

// `first` is a copy, so appending leaves the caller's table unchanged.
OptionSyntaxes concatenated(OptionSyntaxes first, const OptionSyntaxes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}
