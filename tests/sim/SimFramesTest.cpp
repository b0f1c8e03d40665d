// The relay's replies on a real pseudo-terminal: the configurator's four
// exchanges, the standard register functions, exceptions, addressing and the
// framing of requests.
#include "RelayOnPty.h"

#include "comm/ModbusCrc.h"
#include "comm/ModbusFrames.h"
#include "model/ParameterCatalogue.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
using namespace std::chrono_literals;

class SimFrames : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can use line.client
    // unchecked.
    void SetUp() override { ASSERT_TRUE(line.ready()) << line.relay.lastError(); }

    ReceivedReply exchange(ModbusTransaction& t) { return line.client->exchange(t); }

    // gtest builds a new fixture for each test, so parameters, pinned values and counters set by
    // one test don't reach the next.
    RelayOnPty line;
};

TEST_F(SimFrames, ParameterReadsStartAtTheCatalogueDefaults) {
    for (int row = 0; row < kParameterCount; ++row) {
        const ParameterDescriptor& d = catalogueRow(row);
        ModbusTransaction t = makeRequest(TransactionKind::ReadParameter, 1, static_cast<std::uint8_t>(d.number));
        exchange(t);
        ASSERT_TRUE(checkModbusReply(t.tag, t)) << "parameter " << d.number;
        // Address, function, byte count 2, then the value with its high byte first. The two CRC
        // bytes that follow are left out of the comparison.
        EXPECT_EQ(Bytes(t.reply, t.reply + 5), (Bytes{0x01, 0x03, 0x02, 0x00, d.defaultValue})) << d.number;
    }
}

TEST_F(SimFrames, WriteStoresTheLowByteAndRepliesWithRegisterAndCount) {
    ModbusTransaction write = makeRequest(TransactionKind::WriteParameter, 1, 0x13, 0x9C);
    // Two bytes each for register and count and one for the byte count put the value at index 7
    // (high) and 8 (low, 0x9C). The CRC covers all nine bytes, so it has to be computed again
    // after this change.
    write.request[7] = 0x7F; // a high byte is ignored
    appendModbusCrc(write.request, 9);
    exchange(write);
    ASSERT_TRUE(checkModbusReply(write.tag, write));
    EXPECT_EQ(Bytes(write.reply, write.reply + write.replyLength), withCrc({0x01, 0x10, 0x00, 0x13, 0x00, 0x01}));
    EXPECT_EQ(line.relay.parameter(0x13), 0x9C);

    ModbusTransaction read = makeRequest(TransactionKind::ReadParameter, 1, 0x13);
    exchange(read);
    ASSERT_TRUE(checkModbusReply(read.tag, read));
    EXPECT_EQ(read.reply[4], 0x9C);
}

TEST_F(SimFrames, StateAndAnalogRepliesCarryPinnedValuesInOrder) {
    line.relay.setStateByte(0, 0x5A);
    line.relay.setStateByte(15, 0x01);
    line.relay.setStateByte(31, 0xA5);
    // Words follow a two-byte header, so word n starts at reply offset 2 + 2n: word 3 at 8, word
    // 31 at 64. 16384 travels as 40 00 and -2 as FF FE, which pins both byte order and sign.
    line.relay.setAnalogValue(0, 0x1234);
    line.relay.setAnalogValue(3, 16384);
    line.relay.setAnalogValue(31, -2);

    ModbusTransaction state = makeRequest(TransactionKind::ReadState, 1);
    exchange(state);
    ASSERT_TRUE(checkModbusReply(state.tag, state));
    EXPECT_EQ(state.reply[0], 0x01);
    EXPECT_EQ(state.reply[2 + 0], 0x5A);
    EXPECT_EQ(state.reply[2 + 15], 0x01);
    EXPECT_EQ(state.reply[2 + 31], 0xA5);

    ModbusTransaction analog = makeRequest(TransactionKind::ReadAnalogValues, 1);
    exchange(analog);
    ASSERT_TRUE(checkModbusReply(analog.tag, analog));
    EXPECT_EQ(Bytes(analog.reply + 2, analog.reply + 4), (Bytes{0x12, 0x34}));   // word 0, high byte first
    EXPECT_EQ(Bytes(analog.reply + 8, analog.reply + 10), (Bytes{0x40, 0x00}));  // word 3
    EXPECT_EQ(Bytes(analog.reply + 64, analog.reply + 66), (Bytes{0xFF, 0xFE})); // word 31
}

TEST_F(SimFrames, StandardRegisterFunctionsReadAndWriteSeveralRegisters) {
    // Write 0x10..0x12 with 0x10, then 0x20 alone with 0x06, then read them back at once.
    ReceivedReply written = line.ask(withCrc({0x01, 0x10, 0x00, 0x10, 0x00, 0x03, 0x06, 0x00, 7, 0x00, 8, 0x01, 9}));
    EXPECT_EQ(written.bytes, withCrc({0x01, 0x10, 0x00, 0x10, 0x00, 0x03}));
    ReceivedReply single = line.ask(withCrc({0x01, 0x06, 0x00, 0x20, 0x00, 0x1F}));
    EXPECT_EQ(single.bytes, withCrc({0x01, 0x06, 0x00, 0x20, 0x00, 0x1F}));

    ReceivedReply read = line.ask(withCrc({0x01, 0x03, 0x00, 0x10, 0x00, 0x03}));
    // The third value was sent as 01 09 and comes back as 00 09: a write of several registers also
    // keeps only the low bytes.
    EXPECT_EQ(read.bytes, withCrc({0x01, 0x03, 0x06, 0x00, 7, 0x00, 8, 0x00, 9}));
    EXPECT_EQ(line.relay.parameter(0x20), 0x1F);
    // The last register of the memory can still be read together with its neighbour.
    ReceivedReply tail = line.ask(withCrc({0x01, 0x03, 0x00, 0x67, 0x00, 0x02}));
    // 0x67 and 0x68 are registers 103 and 104, the last two of 105; a limit one too low would
    // refuse this read.
    EXPECT_EQ(tail.bytes, withCrc({0x01, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00}));
}

struct ExceptionCase {
    const char* what;
    Bytes request; // without CRC
    // The request's function with the top bit set, as Modbus marks an exception: 0x03 gives 0x83,
    // 0x10 gives 0x90.
    std::uint8_t function;
    std::uint8_t code;
};

TEST_F(SimFrames, RejectedRequestsGetExceptionRepliesAndChangeNothing) {
    const std::array<std::uint8_t, 105> before = line.relay.parameterMemory();
    // Ranges are judged by their end: six registers from 100 and two from 104 both run past
    // register 104 and get code 2. The count is judged first: 126 registers from 0 would also
    // leave the memory, yet the answer is code 3, since Modbus allows at most 125 in one read.
    const ExceptionCase cases[] = {
        {"read register 105", {0x01, 0x03, 0x00, 0x69, 0x00, 0x01}, 0x83, 0x02},
        {"read register 0x0100", {0x01, 0x03, 0x01, 0x00, 0x00, 0x01}, 0x83, 0x02},
        {"read running past the memory", {0x01, 0x03, 0x00, 0x64, 0x00, 0x06}, 0x83, 0x02},
        {"read of no register", {0x01, 0x03, 0x00, 0x00, 0x00, 0x00}, 0x83, 0x03},
        {"read of 126 registers", {0x01, 0x03, 0x00, 0x00, 0x00, 0x7E}, 0x83, 0x03},
        {"write register 105", {0x01, 0x10, 0x00, 0x69, 0x00, 0x01, 0x02, 0x00, 0x05}, 0x90, 0x02},
        {"write running past the memory", {0x01, 0x10, 0x00, 0x68, 0x00, 0x02, 0x04, 0, 1, 0, 2}, 0x90, 0x02},
        {"write whose byte count disagrees", {0x01, 0x10, 0x00, 0x05, 0x00, 0x02, 0x02, 0x00, 0x05}, 0x90, 0x03},
        {"single write to register 200", {0x01, 0x06, 0x00, 0xC8, 0x00, 0x05}, 0x86, 0x02},
        {"unknown function 0x07", {0x01, 0x07}, 0x87, 0x01},
        {"unknown function 0x41 with data", {0x01, 0x41, 0x00, 0x10}, 0xC1, 0x01},
    };
    for (const ExceptionCase& c : cases) {
        ReceivedReply reply = line.ask(withCrc(c.request));
        EXPECT_EQ(reply.bytes, withCrc({0x01, c.function, c.code})) << c.what;
    }
    EXPECT_EQ(line.relay.parameterMemory(), before);
    EXPECT_EQ(line.relay.stats().exceptions, static_cast<long>(std::size(cases)));
}

TEST_F(SimFrames, BadCrcIsCountedAndNotAnsweredAndTheNextRequestIs) {
    Bytes corrupted = withCrc({0x01, 0x03, 0x00, 0x10, 0x00, 0x01});
    corrupted.back() ^= 0x01;
    EXPECT_TRUE(line.ask(corrupted).bytes.empty());
    Bytes write = withCrc({0x01, 0x10, 0x00, 0x10, 0x00, 0x01, 0x02, 0x00, 0x33});
    // Index 8 is the low byte of the value, so 0x33 becomes 0x73 while the CRC still belongs to
    // the original bytes.
    write[8] ^= 0x40; // value damaged on the way: nothing may be stored
    EXPECT_TRUE(line.ask(write).bytes.empty());
    EXPECT_EQ(line.relay.parameter(0x10), 100);
    EXPECT_EQ(line.relay.stats().crcErrors, 2);

    ModbusTransaction good = makeRequest(TransactionKind::ReadParameter, 1, 0x10);
    exchange(good);
    EXPECT_TRUE(checkModbusReply(good.tag, good));
}

TEST_F(SimFrames, RequestsArrivingTogetherAreFramedByTheirLengths) {
    Bytes burst = requestBytes(makeRequest(TransactionKind::ReadState, 1));
    const Bytes second = requestBytes(makeRequest(TransactionKind::ReadParameter, 1, 0x00));
    burst.insert(burst.end(), second.begin(), second.end());
    // Both requests go out in one send with no silence between them, so the relay can tell where
    // the first ends only from its content.
    line.client->send(burst);
    ASSERT_TRUE(line.waitForStats([](const SimStats& s) { return s.replies == 2; }));
    ReceivedReply both = line.client->receive();
    // A state reply is 2 header bytes, 32 state bytes and 2 CRC bytes; a one-register reply is 3
    // header bytes, 2 data bytes and 2 CRC bytes.
    ASSERT_EQ(both.bytes.size(), 36u + 7u);
    EXPECT_EQ(both.bytes[1], 0x40);
    EXPECT_EQ(Bytes(both.bytes.begin() + 36, both.bytes.end()), withCrc({0x01, 0x03, 0x02, 0x00, 15}));
}

struct AddressCase {
    int relayAddress;
    std::uint8_t requestAddress;
    bool answered;
};

TEST(SimAddressing, AnswersOnlyItsOwnAddressUnlessSetToZero) {
    const AddressCase cases[] = {{1, 1, true},  {1, 2, false}, {7, 7, true},
                                 {7, 1, false}, {0, 5, true},  {0, 247, true}};
    for (const AddressCase& c : cases) {
        SimOptions options;
        options.address = c.relayAddress;
        RelayOnPty line(options);
        ASSERT_TRUE(line.ready());
        ReceivedReply reply = line.ask(requestBytes(makeRequest(TransactionKind::ReadState, c.requestAddress)));
        SCOPED_TRACE("relay " + std::to_string(c.relayAddress) + ", request " + std::to_string(c.requestAddress));
        if (!c.answered) {
            EXPECT_TRUE(reply.bytes.empty());
            EXPECT_EQ(line.relay.stats().otherAddress, 1);
            continue;
        }
        ASSERT_EQ(reply.bytes.size(), 36u);
        // A relay set to 0 replies under the address that was asked, such as 5 or 247, not under
        // its own 0.
        EXPECT_EQ(reply.bytes[0], c.requestAddress);
    }
}

// Address 0 speaks to all units on a Modbus line at once, where replies would collide. The write
// is therefore stored silently, and the read, which can have no effect, still counts as a
// broadcast.
TEST(SimAddressing, BroadcastWritesTakeEffectWithoutReply) {
    RelayOnPty line;
    ASSERT_TRUE(line.ready());
    EXPECT_TRUE(line.ask(requestBytes(makeRequest(TransactionKind::WriteParameter, 0, 0x2D, 42))).bytes.empty());
    EXPECT_EQ(line.relay.parameter(0x2D), 42);
    EXPECT_TRUE(line.ask(requestBytes(makeRequest(TransactionKind::ReadState, 0))).bytes.empty());
    EXPECT_EQ(line.relay.stats().broadcasts, 2);
}

// At 1200 baud the end-of-request silence is 32 ms, far from the gaps used here.
TEST(SimFraming, ASilenceInsideARequestDiscardsItAndAShortPauseDoesNot) {
    SimOptions options;
    options.baud = 1200;
    RelayOnPty line(options);
    ASSERT_TRUE(line.ready());
    const Bytes request = requestBytes(makeRequest(TransactionKind::ReadParameter, 1, 0x00));
    const Bytes head(request.begin(), request.begin() + 5);
    const Bytes tail(request.begin() + 5, request.end());

    line.client->send(head);
    std::this_thread::sleep_for(150ms);
    line.client->send(tail);
    // The 150 ms gap ends the first five bytes as an incomplete request; the last three are then
    // taken as a request of their own and fail the CRC. Hence one count of each and no reply.
    ASSERT_TRUE(line.waitForStats([](const SimStats& s) { return s.incomplete == 1 && s.crcErrors == 1; }));
    EXPECT_TRUE(line.client->receive(30, 100).bytes.empty());

    // 2 ms is well under the silence limit, so the same two pieces join into one request and the
    // default 15 comes back.
    line.client->send(head);
    std::this_thread::sleep_for(2ms);
    line.client->send(tail);
    EXPECT_EQ(line.client->receive().bytes, withCrc({0x01, 0x03, 0x02, 0x00, 15}));
}
} // namespace
