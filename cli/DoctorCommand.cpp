// zeltctl doctor: what stands between the configurator and a relay on one
// line: where COMn leads, the device node, its driver and by-id name, who may
// open it and whether this user can, which processes hold it, a USB
// adapter's latency timer, and one ReadState exchange with its round trip.
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "comm/ModbusFrames.h"
#include "comm/SerialPort.h"
#include "platform/Clock.h"
#include "platform/LineDiagnosis.h"
#include "platform/PortNames.h"
#include "platform/TcpConnect.h"
#include "platform/TcpEndpoint.h"
#include "platform/UsbLatency.h"

#include <atomic>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The exchange's times, written on the scheduler thread.
std::atomic<double> requestSentAt{0};
// Zero means that no reply has been noted since exchange() last cleared it.
std::atomic<double> replyAt{0};

// exchange() has already filled in the request, so this hook only takes the time.
void notePrepare(std::uint32_t, ModbusTransaction&) { requestSentAt = monotonicMillisPrecise(); }
void noteReply(std::uint32_t, ModbusTransaction&) { replyAt = monotonicMillisPrecise(); }

// Pads the name to ten columns; a longer name would push its value out of line.
void field(const char* name, const std::string& value) { std::printf("%-10s %s\n", name, value.c_str()); }

// States owner, group and mode first, then whether the user can open the node. The user's standing
// is consulted only when they cannot, to choose the explanation.
std::string accessText(const LineDiagnosis& d) {
    std::string text = "owner " + d.owner + ", group " + d.group + ", mode " + modeText(d) + "; ";
    if (d.userCanOpen)
        return text + "this user can open it";
    text += "this user cannot open it: ";
    switch (d.standing) {
    // The user already has the owner's or the group's rights, so the text points at the mode bits
    // for that class.
    case GroupStanding::Owner:
    case GroupStanding::Member:
        return text + "the mode does not let the " +
               std::string(d.standing == GroupStanding::Owner ? "owner" : "group") + " read and write";
    // A process gets its groups at login, so a membership added later does not reach sessions that
    // are already running.
    case GroupStanding::JoinedNotActive:
        return text + "the user joined group " + d.group + " after logging in; log in again";
    // Leaves the switch because the advice for a non-member depends on the group's mode bits,
    // tested below.
    case GroupStanding::NotMember:
        break;
    }
    // Octal 060 is the group's read and write bits. Mode 0640 gives 040, so joining the group
    // would not be enough and this text is used; mode 0660 gives 060, and the advice to join the
    // group follows.
    if ((d.mode & 060) != 060)
        return text + "the mode lets neither this user nor group " + d.group + " read and write";
    return text + "the user is not in group " + d.group + " (sudo usermod -aG " + d.group +
           " $USER, then log in again)";
}

// Lists the holders as "812 (cat), 901 (sh)". The remark about processes that could not be looked
// at is added to an empty list as well, since "no other process" is then only what could be seen.
std::string holdersText(const LineDiagnosis& d) {
    const std::string unseen = d.holdersIncomplete ? " (other users' processes could not be looked at)" : "";
    if (d.holders.empty())
        return "no other process" + unseen;
    std::string text;
    for (const LineHolder& holder : d.holders)
        text += (text.empty() ? "" : ", ") + std::to_string(holder.pid) + " (" + holder.command + ")";
    return text + unseen;
}

// One ReadState; 0 with a reply, kExitNoReply without.
int exchange(SerialPort& port, int address) {
    // The port is handed the address of this local object, so the function must not return before
    // waitUntilNotPending() does.
    ModbusTransaction transaction;
    // The kind is given here and not to fillRequest(), so this call has to come before the request
    // is filled.
    initTransaction(transaction, 0, TransactionKind::ReadState);
    transaction.checkReply = checkModbusReply;
    transaction.prepare = notePrepare;
    transaction.onReply = noteReply;
    fillRequest(transaction, static_cast<std::uint8_t>(address), 0, 0);
    // Cleared before queuing: the hook runs on the scheduler thread, and clearing afterwards could
    // wipe out the time of a quick reply.
    replyAt = 0;
    port.enqueueOneShot(&transaction);
    port.waitUntilNotPending(&transaction);
    const std::string at =
        "ReadState to address " + std::to_string(address) + " at " + std::to_string(port.baudRate()) + " baud: ";
    // Success needs both a noted reply and the asked address in its first byte, where a Modbus
    // serial frame carries the slave address. A reply from another address is reported as bad.
    if (replyAt.load() != 0 && transaction.reply[0] == address) {
        char rtt[32];
        std::snprintf(rtt, sizeof rtt, "%.1f ms", replyAt.load() - requestSentAt.load());
        field("exchange", at + "reply after " + rtt);
        return 0;
    }
    // A length of zero is silence; a positive length means that bytes came but were not accepted.
    // Both give the same exit status.
    field("exchange",
          at + (transaction.replyLength == 0 ? "no reply"
                                             : "bad reply (" + std::to_string(transaction.replyLength) + " bytes)"));
    return kExitNoReply;
}

// Opens the line, makes the test exchange and gives the verdict.
int openAndExchange(int comNumber, const std::string& path, int speedIndex, int address, const char* opened) {
    // A comNumber of 0 means that the user gave a path. The constructor still gets a number, so 1
    // stands in and setDevicePath() then names the real line. With a COM number, `path` is not
    // used here.
    SerialPort port(comNumber == 0 ? 1 : comNumber, speedIndex);
    if (comNumber == 0)
        port.setDevicePath(path);
    if (!port.openPort()) { // the port layer has printed why
        field("open", "failed: " + port.lastOpenError().detail());
        field("verdict", "not usable");
        return kExitOpenFailed;
    }
    field("open", opened);
    // The exchange's status is also the command's exit status: 0 gives "usable", kExitNoReply the
    // other verdict.
    const int status = exchange(port, address);
    port.closePort();
    field("verdict", status == 0 ? "usable" : "opens, but the relay does not answer");
    return status;
}

// A line behind a gateway: the endpoint, what its host resolves to, the
// connection and the exchange.
int diagnoseGateway(const LineTarget& target, int comNumber, const std::string& path, int speedIndex, int address) {
    // The caller sends each target that is not a device here, malformed gateway addresses
    // included, so this check has to precede any use of the endpoint.
    if (target.kind == LineTarget::Kind::Invalid) {
        field("gateway", "invalid: " + target.problem);
        field("verdict", "not usable");
        return kExitOpenFailed;
    }
    field("gateway", "host " + target.endpoint.host + ", TCP port " + std::to_string(target.endpoint.port));
    std::string error;
    // The name is resolved as a step of its own, so that a host that cannot be found is reported
    // apart from a connection that fails.
    const auto addresses = resolvedAddresses(target.endpoint, error);
    if (!addresses) {
        field("resolves", "failed: " + error);
        field("verdict", "not usable");
        return kExitOpenFailed;
    }
    field("resolves", *addresses);
    return openAndExchange(comNumber, path, speedIndex, address, "connected");
}

// Works from the outside in: the arguments, where the name leads, the device node, then the live
// exchange. Each stage that fails prints its verdict and ends the command, so later fields appear
// only when the earlier stages held.
int runDoctor(const ParsedCommandLine& args) {
    const std::string operand = args.operands().empty() ? "COM1" : args.operands().front();
    const int address = static_cast<int>(numericOption(args, "--address", 1, 247, 1));
    const int baud = static_cast<int>(numericOption(args, "--baud", 1, 1000000, 9600));
    // The range given above is only a coarse bound. A speed such as 12345 passes it but has no
    // index, and is refused here before any line is touched.
    const int speedIndex = SerialPort::speedIndexForBaud(baud);
    if (speedIndex < 0)
        throw UsageError{"unsupported baud rate " + std::to_string(baud) + " (9600, 19200, 38400, 57600, 115200)"};

    int comNumber = 0;
    std::string path = operand;
    // "COM5" becomes port 5, while "COMx" has no number after the prefix and stays a path. "COM31"
    // does parse as a number, so it is held to 1..30 instead of being taken for a path.
    if (operand.rfind("COM", 0) == 0 && parseNumber(operand.substr(3))) {
        comNumber = static_cast<int>(numericArgument(operand.substr(3), "port number", 1, 30));
        path = resolvePortName(comNumber);
        // lstat() looks at the mapping entry itself without following it, which tells a symbolic
        // link from a regular port file. The structure starts zeroed, so st_mode can be read even
        // when the call fails; `kind` is then not printed.
        struct stat link {};
        const bool mapped = lstat(portMappingLink(comNumber).c_str(), &link) == 0;
        const char* kind = S_ISREG(link.st_mode) ? " -> port file " : " -> mapping link ";
        field("port", operand + (mapped ? kind + path
                                        : " -> " + path + " (no mapping link in " + portMappingDirectory() + ")"));
    } else {
        field("port", path);
    }
    if (const LineTarget target = lineTargetOf(path); target.kind != LineTarget::Kind::Device)
        return diagnoseGateway(target, comNumber, path, speedIndex, address);
    const LineDiagnosis d = diagnoseLine(path);
    if (!d.exists) {
        field("device", "missing: " + path + " leads to no device node");
        field("verdict", "not usable");
        return kExitOpenFailed;
    }
    field("device", d.node + (d.characterDevice ? "" : " (not a character device)"));
    field("driver", d.driver.empty() ? "unknown" : d.driver);
    field("by-id", d.byIdName.empty() ? "none" : d.byIdName);
    field("access", accessText(d));
    field("held by", holdersText(d));
    // The latency is optional: without a value the line is reported as having no timer, and the
    // remark about split replies appears only above kMaxLatencyTimerMs.
    field("latency", d.latencyTimerMs
                         ? std::to_string(*d.latencyTimerMs) + " ms" +
                               (*d.latencyTimerMs > kMaxLatencyTimerMs ? " (above 4 ms: replies split)" : "")
                         : "no latency timer (not a USB adapter)");
    return openAndExchange(comNumber, path, speedIndex, address, "ok");
}

// The limits of 0 and 1 operands match runDoctor(), which reads only the front operand and falls
// back to COM1 when there is none.
CommandRegistration doctorCommandRegistration{
    {
        .name = "doctor",
        .operands = "[COMn|PATH|tcp://HOST:PORT]",
        .minOperands = 0,
        .maxOperands = 1,
        .brief = "diagnoses a serial line",
        .summary = "Diagnoses one line (default COM1): where COMn leads, the device node, its driver and\n"
                   "/dev/serial/by-id name, owner, group and mode and whether this user can open it, which\n"
                   "processes hold it, a USB adapter's latency timer, and one ReadState exchange with its round\n"
                   "trip. For a line behind a gateway (tcp://HOST:PORT, or a port file holding it): the host\n"
                   "and port, the addresses the host resolves to, whether it connects, and the exchange.\n"
                   "Exit status 0 when the relay answered, 2 when the line cannot be opened, 3 when it\n"
                   "opens but the relay does not answer.",
        .options =
            {
                {"--address", "A", "the relay's address for the test exchange (default 1)"},
                {"--baud", "B", "the speed of the test exchange (default 9600)"},
            },
    },
    runDoctor};
} // namespace
