// zeltctl scan: searches serial lines for relays with ReadState at each speed
// and address, the likely ones first (ScanOrder.h), and lists each relay that
// answers: its line, speed, address and condition. Progress goes to stderr;
// SIGINT ends the search with what was found so far.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/DeviceSession.h"
#include "cli/ExitStatus.h"
#include "comm/LineScanner.h"
#include "comm/SerialPort.h"
#include "platform/PortNames.h"
#include "state/StateDecoder.h"

#include <cstdio>
#include <sstream>
#include <unistd.h>

namespace {
constexpr int kMaxComNumber = 30;
constexpr int kMaxAddress = 247;

std::vector<std::string> commaSeparated(const std::string& text) {
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        items.push_back(item);
    return items;
}

// "COMn" -> n, or 0 when `text` is not a COM name.
int comNumberOf(const std::string& text) {
    // Three outcomes: a text without the prefix, or with no number after it, gives 0 and can still
    // be a device path; COM1 to COM30 give their number; a number outside that range, such as
    // COM31, throws rather than passing for a path.
    if (text.rfind("COM", 0) != 0)
        return 0;
    const auto n = parseNumber(text.substr(3));
    if (!n)
        return 0;
    if (*n < 1 || *n > kMaxComNumber)
        throw UsageError{"invalid port " + text + " (COM1..COM30 or a device path)"};
    return static_cast<int>(*n);
}

struct NamedLine {
    ScanLine line;
    std::string name; // as listed: COMn or the path
};

// COMn, COMa..COMb and device paths, comma-separated.
std::vector<NamedLine> parsePorts(const std::string& text) {
    std::vector<NamedLine> lines;
    for (const std::string& item : commaSeparated(text)) {
        // An empty item has to stop here, since comNumberOf gives 0 for it and it would end up as
        // a device path with no name.
        if (item.empty())
            throw UsageError{"invalid value for --ports: " + text};
        const std::size_t dots = item.find("..");
        // The dots mean a range when a COM name stands before them; a path such as ../tty has
        // nothing there and falls through to the device path branch.
        if (dots != std::string::npos && comNumberOf(item.substr(0, dots)) != 0) {
            const int first = comNumberOf(item.substr(0, dots));
            const int last = comNumberOf(item.substr(dots + 2));
            // Also catches a right end that is no COM name: in "COM3..5" the text "5" gives 0,
            // which is below 3.
            if (last < first)
                throw UsageError{"invalid port range " + item + " (COMa..COMb, a <= b)"};
            for (int n = first; n <= last; ++n)
                lines.push_back({{n, ""}, comPortName(n)});
        } else if (const int n = comNumberOf(item); n != 0) {
            lines.push_back({{n, ""}, comPortName(n)});
        } else {
            lines.push_back({{1, item}, item});
        }
    }
    return lines;
}

// The result holds speed indices, not baud rates, which is the form scanOrder takes; baudForIndex
// turns them back for display.
std::vector<int> parseBauds(const std::string& text) {
    std::vector<int> speeds;
    if (text == "all") {
        for (int speed = 0; speed < kSpeedCount; ++speed)
            speeds.push_back(speed);
        return speeds;
    }
    for (const std::string& item : commaSeparated(text)) {
        const auto baud = parseNumber(item);
        const int speed = baud ? SerialPort::speedIndexForBaud(static_cast<int>(*baud)) : -1;
        if (speed < 0)
            throw UsageError{"invalid baud rate " + item + " (all, or some of 9600, 19200, 38400, 57600, 115200)"};
        speeds.push_back(speed);
    }
    return speeds;
}

// "1-247", "1,5,9-12".
std::vector<int> parseAddresses(const std::string& text) {
    std::vector<int> addresses;
    for (const std::string& item : commaSeparated(text)) {
        // The search starts at the second character so that a leading minus stays with its number:
        // "-5" goes to numericArgument whole and fails the lower bound of 1. For "9-12" the dash
        // is at index 1, and 9, 10, 11 and 12 are added.
        const std::size_t dash = item.find('-', 1);
        const long first = numericArgument(item.substr(0, dash), "address", 1, kMaxAddress);
        const long last =
            dash == std::string::npos ? first : numericArgument(item.substr(dash + 1), "address", 1, kMaxAddress);
        if (last < first)
            throw UsageError{"invalid address range " + item + " (a-b, a <= b)"};
        for (long address = first; address <= last; ++address)
            addresses.push_back(static_cast<int>(address));
    }
    if (addresses.empty())
        throw UsageError{"invalid value for --addresses: " + text};
    return addresses;
}

std::optional<ScanProbe> lastUsed(const ParsedCommandLine& args) {
    if (!args.has("--last-baud") && !args.has("--last-address"))
        return std::nullopt;
    // -1 marks the half that was not given, so one of the two options is enough; it lies outside
    // the valid speeds and addresses.
    ScanProbe probe{-1, -1};
    if (const auto baud = args.value("--last-baud")) {
        probe.speedIndex = parseBauds(*baud).front();
        if (commaSeparated(*baud).size() != 1 || *baud == "all")
            throw UsageError{"invalid value for --last-baud: " + *baud};
    }
    probe.address = static_cast<int>(numericOption(args, "--last-address", 1, kMaxAddress, -1));
    return probe;
}

std::string conditionText(const ScanFind& find) {
    // Builds just enough of a DeviceValues for the state decoder: the link marked as up, since the
    // relay did answer, and the state bytes of its reply. The decoded name is dropped.
    DeviceValues values;
    values.linkState = 1;
    std::copy(find.stateBytes.begin(), find.stateBytes.end(), values.stateBytes.begin());
    std::string name, value;
    decodeStateItem(values, static_cast<int>(StateItem::DeviceCondition), name, value);
    return value;
}

// One line that a terminal overwrites; a line per speed elsewhere.
class ScanProgressPrinter {
public:
    // Descriptor 2 is stderr, the stream the progress goes to, so redirecting stdout does not
    // change the mode.
    explicit ScanProgressPrinter(std::string lineName) : name_(std::move(lineName)), terminal_(isatty(2) != 0) {}
    ~ScanProgressPrinter() { clear(); }
    void show(const ScanStep& step) {
        const int baud = SerialPort::baudForIndex(step.at.speedIndex);
        if (terminal_) {
            // step.probe counts from 0, so the first of 1235 probes shows as 1/1235. The closing
            // escape erases what is left of a longer previous line.
            std::fprintf(stderr, "\rscan %s %d baud, address %d (%d/%d)\033[K", name_.c_str(), baud, step.at.address,
                         step.probe + 1, step.probes);
            shown_ = true;
        } else if (step.at.speedIndex != lastSpeed_) {
            std::fprintf(stderr, "scan %s %d baud from address %d (%d/%d)\n", name_.c_str(), baud, step.at.address,
                         step.probe + 1, step.probes);
        }
        lastSpeed_ = step.at.speedIndex;
        std::fflush(stderr);
    }
    // May be called twice: shown_ is reset, so after runScan's own call the destructor writes
    // nothing. The destructor's call covers a scan left by an exception.
    void clear() {
        if (shown_)
            std::fprintf(stderr, "\r\033[K");
        shown_ = false;
    }

private:
    std::string name_;
    bool terminal_;
    bool shown_ = false;
    // No valid speed index is -1, so the first step counts as a change of speed and is printed.
    int lastSpeed_ = -1;
};

int runScan(const ParsedCommandLine& args) {
    const std::vector<NamedLine> lines = parsePorts(args.value("--ports").value_or("COM1..COM9"));
    const std::vector<int> speeds = parseBauds(args.value("--bauds").value_or("all"));
    const std::vector<int> addresses = parseAddresses(args.value("--addresses").value_or("1-247"));
    // One order serves every port. It is built after the lists are parsed, so a usage error
    // appears before any port is opened.
    const std::vector<ScanProbe> order = scanOrder(speeds, addresses, lastUsed(args));
    const bool findAll = args.has("--all");
    installInterruptHandler();

    int relays = 0;
    int opened = 0;
    bool stopped = false;
    for (const NamedLine& named : lines) {
        LineScanner scanner;
        ScanProgressPrinter printer(named.name);
        scanner.stopRequested = [] { return interrupted(); };
        scanner.progress = [&printer](const ScanStep& step) { printer.show(step); };
        const LineScanner::Outcome outcome = scanner.scan(named.line, order, findAll);
        // Removes the unfinished progress line before results go to stdout, which may be the same
        // terminal.
        printer.clear();
        // Adds 1 for a port that opened. A port whose outcome is OpenFailed still counts if it has
        // finds, since it must have been open to get them.
        opened += outcome != LineScanner::Outcome::OpenFailed || !scanner.found().empty();
        for (const ScanFind& find : scanner.found()) {
            std::printf("%s\t%d\t%d\t%s\n", named.name.c_str(), SerialPort::baudForIndex(find.speedIndex), find.address,
                        conditionText(find).c_str());
            ++relays;
        }
        std::fflush(stdout);
        // Tested after the finds are printed, so relays found before SIGINT are still listed.
        if (outcome == LineScanner::Outcome::Stopped) {
            stopped = true;
            break;
        }
    }
    // The order of these tests sets the exit status: a find outweighs an interrupt, and an
    // interrupt outweighs ports that did not open.
    if (relays > 0)
        return 0;
    if (stopped)
        return kExitInterrupted;
    if (opened == 0)
        return kExitOpenFailed; // each port has printed why
    std::fprintf(stderr, "zeltctl scan: no relay answered\n");
    return kExitNoReply;
}

// The defaults quoted in the option texts repeat the value_or arguments in runScan and must change
// with them.
CommandRegistration scanCommandRegistration{
    {
        .name = "scan",
        .brief = "searches serial lines for relays",
        .summary = "Searches serial lines for relays: sends ReadState to each speed and address and lists each\n"
                   "relay that answers as a line of port, baud rate, address and its condition, tab-separated.\n"
                   "The speed and address last used go first, then address 1 at each speed from the fastest,\n"
                   "then the other addresses. A port's search ends at its first relay unless --all is given.\n"
                   "Progress goes to stderr; SIGINT ends the search with what was found so far. Exit status 0\n"
                   "when a relay answered, 2 when no port could be opened, 3 when none answered, 130 when\n"
                   "interrupted before any did.",
        .options =
            {
                {"--ports", "LIST", "COMn, COMa..COMb and device paths, comma-separated (default COM1..COM9)"},
                {"--bauds", "all|LIST", "baud rates to try, comma-separated (default all)"},
                {"--addresses", "LIST", "addresses to try: a, a-b, comma-separated (default 1-247)"},
                {"--last-baud", "B", "the baud rate last used: tried first"},
                {"--last-address", "A", "the address last used: tried first"},
                {"--all", nullptr, "go on after a port's first relay"},
            },
    },
    runScan};
} // namespace
