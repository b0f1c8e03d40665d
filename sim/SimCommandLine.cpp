/*
 * Turns the argument list into a SimProgramOptions, or throws SimUsageError with the text to
 * print. parseSimCommandLine walks the arguments once from left to right: flags are set on the
 * spot, and options with a value go through the table of valueOptions(), whose handlers check the
 * value and store it. A repeated option keeps its last value. Rules that span several options wait
 * for checkLineChoice after the walk, so the order in which the options are given does not matter
 * to them.
 */
#include "sim/SimCommandLine.h"

#ifdef _WIN32
#include "platform/Win32SerialLine.h"
#else
#include "sim/BaudRates.h"
#endif

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>

namespace {
#ifdef _WIN32
// The speeds --baud accepts are those the serial layer of the platform can set.
bool lineSpeedSupported(int baud) { return win32BaudSupported(baud); }
#else
bool lineSpeedSupported(int baud) { return termiosSpeed(baud).has_value(); }
#endif

// One minute, the upper bound of --reply-delay and --split-ms; it also keeps their casts to int in
// range.
constexpr long kMaxDelayMs = 60000;

// Decimal, or hexadecimal after 0x; the whole text must be the number.
long long parseInteger(const std::string& option, const std::string& text, long long low, long long high) {
    // The base is chosen here and not left to strtoll, so a leading zero does not mean octal:
    // "010" is 10 and "0x10" is 16. A bare "0x" is too short to count as hexadecimal and then
    // fails as a decimal at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* digits = text.c_str() + (hex ? 2 : 0);
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(digits, &end, hex ? 16 : 10);
    // strtoll itself would skip leading spaces and take a sign. Testing the first character
    // rejects " 5", "+5" and "-5", and also an empty text, for which strtoll returns 0 with `end`
    // at the terminator.
    const auto first = static_cast<unsigned char>(*digits);
    if ((hex ? !std::isxdigit(first) : !std::isdigit(first)) || *end != '\0' || errno == ERANGE)
        throw SimUsageError(option + ": not a number: '" + text + "'");
    if (value < low || value > high)
        throw SimUsageError(option + ": " + text + " is outside " + std::to_string(low) + ".." + std::to_string(high));
    return value;
}

double parseProbability(const std::string& option, const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The range test is written as a negation so that "nan", which strtod accepts, fails it: every
    // comparison with NaN is false. The empty text needs its own test, because it would otherwise
    // pass as 0.
    if (text.empty() || *end != '\0' || !(value >= 0.0 && value <= 1.0))
        throw SimUsageError(option + ": expected a probability 0..1, got '" + text + "'");
    return value;
}

// Splits at the commas and parses each piece on its own: "3,0x10" gives "3", then "0x10", and so
// the set {3, 16}. Duplicates collapse in the set. An empty piece, as after the comma in "3,", is
// refused by parseInteger. The range 0..104 is that of the parameter numbers.
std::set<int> parseMuteList(const std::string& option, const std::string& text) {
    std::set<int> numbers;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t comma = text.find(',', begin);
        const std::string item = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        numbers.insert(static_cast<int>(parseInteger(option, item, 0, 104)));
        if (comma == std::string::npos)
            return numbers;
        begin = comma + 1;
    }
}

using ValueHandler = std::function<void(SimProgramOptions&, const std::string& option, const std::string& value)>;

// The map is built on the first call and the same one is returned from then on. The caller depends
// on that, since it compares an iterator from one call with end() from another. Each handler is
// given the option's name only for its error messages.
const std::map<std::string, ValueHandler>& valueOptions() {
    static const std::map<std::string, ValueHandler> handlers{
        {"--com", [](SimProgramOptions& o, const std::string& n,
                     const std::string& v) { o.comNumber = static_cast<int>(parseInteger(n, v, 1, 30)); }},
        {"--port",
         [](SimProgramOptions& o, const std::string& n, const std::string& v) {
             // An empty portPath stands for "not given", so "--port=" is refused here and not
             // mistaken for a missing option.
             if (v.empty())
                 throw SimUsageError(n + ": empty path");
             o.portPath = v;
         }},
        {"--tcp", [](SimProgramOptions& o, const std::string& n,
                     const std::string& v) { o.tcpPort = static_cast<int>(parseInteger(n, v, 0, 65535)); }},
        {"--tcp-drop-after", [](SimProgramOptions& o, const std::string& n,
                                const std::string& v) { o.relay.tcpDropAfter = parseInteger(n, v, 1, 2147483647L); }},
        {"--parameters",
         [](SimProgramOptions& o, const std::string& n, const std::string& v) {
             // An empty parametersPath means starting with the defaults, so "--parameters=" would
             // otherwise be ignored without a word.
             if (v.empty())
                 throw SimUsageError(n + ": empty path");
             o.parametersPath = v;
         }},
        {"--baud",
         [](SimProgramOptions& o, const std::string& n, const std::string& v) {
             // The range check comes first, so the value fits an int before it is looked up as a
             // speed.
             const long baud = parseInteger(n, v, 1, 1000000);
             if (!lineSpeedSupported(static_cast<int>(baud)))
                 throw SimUsageError(n + ": unsupported speed " + v);
             o.relay.baud = static_cast<int>(baud);
         }},
        {"--address", [](SimProgramOptions& o, const std::string& n,
                         const std::string& v) { o.relay.address = static_cast<int>(parseInteger(n, v, 0, 247)); }},
        {"--reply-delay",
         [](SimProgramOptions& o, const std::string& n, const std::string& v) {
             o.relay.replyDelayMs = static_cast<int>(parseInteger(n, v, 0, kMaxDelayMs));
         }},
        {"--seed",
         [](SimProgramOptions& o, const std::string& n, const std::string& v) {
             // The upper bound is the largest 32-bit unsigned value, so the cast loses nothing.
             o.relay.seed = static_cast<unsigned>(parseInteger(n, v, 0, 4294967295LL));
         }},
        {"--drop", [](SimProgramOptions& o, const std::string& n,
                      const std::string& v) { o.relay.dropProbability = parseProbability(n, v); }},
        {"--corrupt", [](SimProgramOptions& o, const std::string& n,
                         const std::string& v) { o.relay.corruptProbability = parseProbability(n, v); }},
        {"--split-ms",
         [](SimProgramOptions& o, const std::string& n, const std::string& v) {
             o.relay.splitMs = static_cast<int>(parseInteger(n, v, 0, kMaxDelayMs));
         }},
        {"--mute", [](SimProgramOptions& o, const std::string& n,
                      const std::string& v) { o.relay.mutedParameters = parseMuteList(n, v); }},
        {"--silent-after", [](SimProgramOptions& o, const std::string& n,
                              const std::string& v) { o.relay.silentAfter = parseInteger(n, v, 0, 2147483647L); }},
    };
    return handlers;
}

void checkLineChoice(const SimProgramOptions& options) {
    // Port 0 is a valid choice (any free port), so "not given" is -1 and the test is for zero or
    // more.
    const bool tcp = options.tcpPort >= 0;
#ifdef _WIN32
    if (options.pty || tcp)
        throw SimUsageError("--pty, --com and --tcp are not available on Windows: serve a COM port with --port COMn");
#endif
    // Adds up the choices made, each counting 1. --com has already set `pty` by now, so "--com 3
    // --tcp 0" counts 2 and is refused.
    if (static_cast<int>(options.pty) + static_cast<int>(!options.portPath.empty()) + static_cast<int>(tcp) > 1)
        throw SimUsageError("--pty/--com, --port and --tcp exclude each other");
    if (!options.pty && options.portPath.empty() && !tcp)
        throw SimUsageError("choose a line: --pty, --com N, --port PATH or --tcp PORT");
    // tcpDropAfter stays at -1 unless the option was given, and its handler accepts nothing below
    // 1.
    if (!tcp && options.relay.tcpDropAfter > 0)
        throw SimUsageError("--tcp-drop-after needs --tcp");
}
} // namespace

SimProgramOptions parseSimCommandLine(int argc, const char* const* argv) {
    SimProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool inlineValue = false;
        // Splits "--name=value" at the first equals sign, so "--port=/dev/a=b" keeps "/dev/a=b" as
        // its path. An argument without the leading dashes stays whole and appears complete in the
        // error message.
        if (const std::size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            inlineValue = true;
        }
        // Returns at once, before checkLineChoice, so --help works without a line being chosen.
        // Later arguments are not looked at, but an error in an earlier one has already been
        // thrown. --version behaves the same way.
        if (name == "--help" || name == "-h") {
            options.help = true;
            return options;
        }
        if (name == "--version") {
            options.version = true;
            return options;
        }
        const bool flag = name == "--pty" || name == "--wire-time" || name == "--match-baud";
        // Refuses "--pty=no", which would otherwise switch the flag on.
        if (flag && inlineValue)
            throw SimUsageError(name + " takes no value");
        if (name == "--pty") {
            options.pty = true;
            continue;
        }
        if (name == "--wire-time") {
            options.relay.wireTime = true;
            continue;
        }
        if (name == "--match-baud") {
            options.relay.matchBaud = true;
            continue;
        }
        const auto handler = valueOptions().find(name);
        // Gives a stray word its own message, apart from that for a misspelled option.
        if (name.rfind("-", 0) != 0)
            throw SimUsageError("unexpected argument '" + name + "'");
        if (handler == valueOptions().end())
            throw SimUsageError("unknown option '" + name + "'");
        // The next argument is taken as the value whatever it looks like, so in "--com -1" the
        // handler gets "-1" and refuses it. Advancing `i` keeps the loop from reading the value
        // again as an option.
        if (!inlineValue) {
            if (i + 1 >= argc)
                throw SimUsageError(name + " needs a value");
            value = argv[++i];
        }
        handler->second(options, name, value);
    }
    // The handler accepts 1..30 only, so 0 still means that --com was not given. This must precede
    // checkLineChoice, which looks at `pty` alone.
    if (options.comNumber != 0)
        options.pty = true;
    checkLineChoice(options);
    return options;
}

// The text is one literal joined from adjacent pieces; the semicolon stands on its own line so
// that the Windows sentence can be joined in as well.
std::string simUsageText() {
    return "Usage: zelt-sim (--pty [--com N] | --port PATH | --tcp PORT) [options]\n"
           "A simulated relay answering Modbus RTU on a serial line.\n"
           "\n"
           "Line:\n"
           "  --pty              create a pseudo-terminal and print 'PTY <path>'\n"
           "  --com N            also link it as COMN (1..30) in the port mapping; implies --pty\n"
           "  --port PATH        serve a real serial line; prints 'PORT <path>' once serving\n"
           "  --tcp PORT         act as a serial-to-Ethernet gateway on 127.0.0.1:PORT (0 picks a\n"
           "                     free port) and print 'TCP tcp://127.0.0.1:<port>'; one client at a\n"
           "                     time, a new client replaces the connected one\n"
           "  --baud B           1200..230400 (default 9600), 8 data bits, 2 stop bits, no parity\n"
           "  --address A        slave address 1..247; 0 answers every address (default 1)\n"
           "  --wire-time        behave as a real line at the baud: wait the request's wire time,\n"
           "                     then send each reply byte at the character time (11 bits)\n"
           "  --match-baud       on a pseudo-terminal, leave requests unanswered while the master has\n"
           "                     set the line to another speed (as garbled bytes on a real line)\n"
           "  --reply-delay MS   extra delay before each reply\n"
           "  --parameters FILE  start with the parameter set of FILE.prm instead of the defaults\n"
           "\n"
           "Dynamics and faults:\n"
           "  --seed S           seed of the motor simulation and of the faults (default 1)\n"
           "  --drop P           leave a reply out with probability P (0..1)\n"
           "  --corrupt P        flip one bit of a reply with probability P (0..1)\n"
           "  --split-ms MS      pause MS in the middle of every reply\n"
           "  --mute LIST        parameter numbers (decimal or 0x-hex, comma-separated) never answered\n"
           "  --silent-after N   stop answering after N replies\n"
           "  --tcp-drop-after N with --tcp: close the connection in the middle of the N-th reply (once)\n"
           "\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "Ends on SIGINT or SIGTERM; an invalid command line exits with status 64.\n"
#ifdef _WIN32
           "On Windows only --port COMn serves a line (no --pty or --com); Ctrl+C ends.\n"
#endif
        ;
}
