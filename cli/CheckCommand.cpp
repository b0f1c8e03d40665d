// zeltctl check: runs the reply test of an exchange on bytes given in hex;
// prints "accepted" (exit 0) or "rejected" (exit 1).
#include "cli/CliCommand.h"
#include "cli/CliOptions.h"
#include "cli/LineTrace.h"
#include "comm/ModbusFrames.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {
// Gives 0 to 15, or -1 for a character that is no hex digit. The casts matter because the cctype
// functions are undefined for a negative char. 'b' becomes 'B' - 'A' + 10 = 11.
int hexDigit(char c) {
    if (!std::isxdigit(static_cast<unsigned char>(c)))
        return -1;
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                       : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

// Each word is one or more bytes of two hex digits: "01 03" or "0103".
std::vector<std::uint8_t> parseHexWords(const CliArgs& words) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& word : words) {
        // Digits pair up within a word only, so "01 3" is refused at "3" and never joined with a
        // neighbour.
        if (word.empty() || word.size() % 2 != 0)
            throw UsageError{"not hex bytes: " + word};
        for (std::size_t i = 0; i < word.size(); i += 2) {
            const int high = hexDigit(word[i]);
            const int low = hexDigit(word[i + 1]);
            if (high < 0 || low < 0)
                throw UsageError{"not hex bytes: " + word};
            // Tested before each push, so the result never exceeds kFrameCapacity bytes; runCheck
            // copies it without a length test of its own.
            if (bytes.size() == static_cast<std::size_t>(kFrameCapacity))
                throw UsageError{"a reply holds at most " + std::to_string(kFrameCapacity) + " bytes"};
            // "3F" gives 3 * 16 + 15 = 63.
            bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
    }
    return bytes;
}

int runCheck(const ParsedCommandLine& parsed) {
    const CliArgs& args = parsed.operands();
    // args[0] exists because the syntax below asks for at least one operand, which
    // parseCommandLine enforces before this function runs.
    const auto kind = parseTransactionKind(args[0]);
    if (!kind)
        throw UsageError{"unknown exchange " + args[0] + " (" + kKindNames + ")"};
    // With no hex words the reply is empty, and it still goes through the test with length 0.
    const std::vector<std::uint8_t> reply = parseHexWords(CliArgs(args.begin() + 1, args.end()));

    ModbusTransaction transaction;
    initTransaction(transaction, 0, *kind);
    std::copy(reply.begin(), reply.end(), transaction.reply);
    transaction.replyLength = static_cast<int>(reply.size());
    // The tag passed is the transaction's own, so the two agree and the verdict rests on the kind
    // and the reply.
    const bool accepted = checkModbusReply(transaction.tag, transaction) != 0;
    std::printf("%s\n", accepted ? "accepted" : "rejected");
    return accepted ? 0 : 1;
}

CommandRegistration checkCommandRegistration{
    {
        .name = "check",
        .operands = "read-parameter|read-state|read-analog|write-parameter [HEX...]",
        .minOperands = 1,
        .maxOperands = kAnyOperandCount,
        .brief = "runs the reply test of an exchange on bytes given in hex",
        .summary = "Runs the reply test of an exchange on the bytes of a reply given in hex (\"01 03\" or\n"
                   "\"0103\"); prints \"accepted\" (exit status 0) or \"rejected\" (exit status 1).",
    },
    runCheck};
} // namespace
