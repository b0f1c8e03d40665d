// The Win32 line under the port's workers, against a simulated relay whose
// line is linked as a COM port (scripts/test-windows): ZELT_TEST_COM names
// one that answers at once, ZELT_TEST_SPLIT_COM one that pauses 30 ms in the
// middle of every reply. Both serve address 1 at 19200 baud.
#include "FrameBytes.h"

#include "comm/ModbusFrames.h"
#include "comm/SerialPort.h"
#include "platform/OpenErrorMessage.h"
#include "platform/PlatformSerialLine.h"
#include "platform/PortNames.h"
#include "platform/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
constexpr int kSpeedIndex19200 = 1;
constexpr std::uint8_t kAddress = 1;

// Gives 0 when the variable is unset or does not start with a number, and SetUp takes 0 as the
// sign to skip.
int comFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : 0;
}

enum class Outcome { None, Reply, BadReply, NoReply };
// The callbacks record their result here, as they are plain functions with no access to the local
// Exchange. It is atomic so that they may run on another thread than the test. There is one for
// the whole program, so exchanges must run one after another.
std::atomic<Outcome> outcome{Outcome::None};
void onReply(std::uint32_t, ModbusTransaction&) { outcome = Outcome::Reply; }
void onBadReply(std::uint32_t, ModbusTransaction&) { outcome = Outcome::BadReply; }
void onNoReply(std::uint32_t, ModbusTransaction&) { outcome = Outcome::NoReply; }

struct Exchange {
    Outcome outcome = Outcome::None;
    Bytes request, reply;
};

// One transaction through an open port, waited for to its end.
Exchange exchange(SerialPort& port, TransactionKind kind, std::uint8_t address, std::uint8_t number = 0,
                  std::uint8_t value = 0) {
    ModbusTransaction t;
    initTransaction(t, 0, kind);
    fillRequest(t, address, number, value);
    t.checkReply = checkModbusReply;
    t.onReply = onReply;
    t.onBadReply = onBadReply;
    t.onNoReply = onNoReply;
    // Cleared before the transaction is queued; a later reset could wipe out a result already
    // recorded, and none at all would leave the previous exchange's.
    outcome = Outcome::None;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(port.enqueueOneShot(&t));
    // The port works on `t`, a local variable, so this function must not return while the
    // transaction is pending.
    port.waitUntilNotPending(&t);
    // The frames are copied out by their recorded lengths, since `t` ends with this call.
    return {outcome.load(), Bytes(t.request, t.request + t.requestLength), Bytes(t.reply, t.reply + t.replyLength)};
}

class Win32Line : public ::testing::Test {
protected:
    void SetUp() override {
        com_ = comFromEnvironment(comVariable());
        // A machine without the linked port skips the test instead of failing it; after a skip or
        // a failed ASSERT in SetUp, the test body does not run.
        if (com_ == 0)
            GTEST_SKIP() << comVariable() << " names no COM port linked to a simulator";
        port_.setLineSettings(com_, kSpeedIndex19200);
        ASSERT_TRUE(port_.openPort()) << port_.lastOpenError().detail();
    }
    // SetUp asks for the variable's name through this virtual call, so a derived fixture changes
    // the port and inherits all the rest.
    virtual const char* comVariable() const { return "ZELT_TEST_COM"; }

    // Declared before port_ and therefore destroyed after it, so the scripted prompts are still in
    // place while the port is torn down.
    ScopedScriptedPrompts prompts_;
    int com_ = 0;
    SerialPort port_;
};

class Win32SplitLine : public Win32Line {
    const char* comVariable() const override { return "ZELT_TEST_SPLIT_COM"; }
};
} // namespace

TEST_F(Win32Line, EachKindOfExchangeCarriesItsFramesExactly) {
    // The value written here is the one the read below expects, so the order of the two exchanges
    // matters.
    const Exchange written = exchange(port_, TransactionKind::WriteParameter, kAddress, 0x24, 0x5A);
    ASSERT_EQ(written.outcome, Outcome::Reply);
    // A write is answered with the first six bytes of its request.
    EXPECT_EQ(written.reply, withCrc(Bytes(written.request.begin(), written.request.begin() + 6)));

    const Exchange read = exchange(port_, TransactionKind::ReadParameter, kAddress, 0x24);
    ASSERT_EQ(read.outcome, Outcome::Reply);
    // The reply holds the address, function 3, a count of two data bytes, and the value with its
    // high byte first: 00 5A.
    EXPECT_EQ(read.reply, withCrc({kAddress, 0x03, 0x02, 0x00, 0x5A}));

    for (const TransactionKind kind : {TransactionKind::ReadState, TransactionKind::ReadAnalogValues}) {
        const Exchange values = exchange(port_, kind, kAddress);
        ASSERT_EQ(values.outcome, Outcome::Reply);
        // The length is asserted before the last two bytes are cut off, so a reply of the wrong
        // size ends the test first.
        ASSERT_EQ(static_cast<int>(values.reply.size()), transactionShape(kind).replyLength);
        // The CRC is checked bit by bit here, apart from the code under test.
        const Bytes body(values.reply.begin(), values.reply.end() - 2);
        EXPECT_EQ(values.reply, withCrc(body));
    }
}

TEST_F(Win32Line, ARelayThatDoesNotAnswerIsReportedAsNoReplyAndTheLineGoesOn) {
    // Address 0x63 is not the one the simulator serves, so the request goes out and nothing comes
    // back.
    const Exchange silent = exchange(port_, TransactionKind::ReadParameter, 0x63, 0x24);
    EXPECT_EQ(silent.outcome, Outcome::NoReply);
    EXPECT_TRUE(silent.reply.empty());
    // A normal exchange right after the timeout shows that the port's state has recovered.
    EXPECT_EQ(exchange(port_, TransactionKind::ReadParameter, kAddress, 0x24).outcome, Outcome::Reply);
}

TEST_F(Win32Line, ASecondOpenOfTheSamePortIsRefusedWhileTheFirstWorks) {
    PlatformSerialLine second;
    // Windows gives a COM port to one opener at a time, and port_ already holds this one from
    // SetUp.
    const SerialOpenError refused = second.open(resolvePortName(com_), 19200);
    EXPECT_EQ(refused.kind, SerialErrorKind::Busy) << refused.detail();
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(exchange(port_, TransactionKind::ReadParameter, kAddress, 0x24).outcome, Outcome::Reply);
}

TEST_F(Win32SplitLine, AReplyInterruptedByAPauseIsReadWhole) {
    // These kinds differ in their requests, and the 30 ms gap falls inside each reply. Taking the
    // gap for the end of the frame would give a short reply, which the length check would reveal.
    for (const TransactionKind kind :
         {TransactionKind::ReadParameter, TransactionKind::ReadState, TransactionKind::ReadAnalogValues}) {
        const Exchange values = exchange(port_, kind, kAddress);
        EXPECT_EQ(values.outcome, Outcome::Reply) << "kind " << static_cast<int>(kind);
        EXPECT_EQ(static_cast<int>(values.reply.size()), transactionShape(kind).replyLength);
    }
}

TEST(Win32PortNames, AreTheSystemsOwnComPorts) {
    // Unescaped, the name is \\.\COM3. Windows needs this device prefix from COM10 upwards, and it
    // works for the lower numbers too.
    EXPECT_EQ(resolvePortName(3), "\\\\.\\COM3");
    EXPECT_EQ(resolvePortName(12), "\\\\.\\COM12");
    EXPECT_TRUE(portMappingLink(3).empty());
}

TEST(Win32SerialLineOpen, AMissingPortSaysWhatToCheck) {
    PlatformSerialLine line;
    // Relies on the machine having no COM29.
    const SerialOpenError missing = line.open(resolvePortName(29), 19200);
    EXPECT_EQ(missing.kind, SerialErrorKind::NotFound) << missing.detail();
    const std::string advice = openErrorMessage(missing, 29, "COM29").detail;
    EXPECT_NE(advice.find("драйвер"), std::string::npos);
    // "COM29" does not contain "COM9", so the port's own name in the advice cannot satisfy this
    // check.
    EXPECT_NE(advice.find("COM9"), std::string::npos);
}
