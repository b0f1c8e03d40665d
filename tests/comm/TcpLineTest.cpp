// A line behind a serial-to-Ethernet gateway: the endpoint a port file or a
// tcp:// path names, the frames carried over the connection byte for byte,
// a connection the gateway closes, and the connections that cannot be made.
#include "comm/ModbusFrames.h"
#include "platform/PosixSerialLine.h"
#include "platform/TcpConnect.h"
#include "platform/TcpEndpoint.h"
#include "sim/SerialLine.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<std::uint8_t>;

// Everything `fd` delivers within `ms` of silence.
Bytes drain(int fd, int ms = 200) {
    Bytes got;
    for (;;) {
        pollfd readable{fd, POLLIN, 0};
        // A timeout and a poll error both end the collection with whatever has arrived.
        if (poll(&readable, 1, ms) <= 0)
            return got;
        std::uint8_t buffer[256];
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // Zero is the end of the stream. An empty result therefore means either silence or a
        // closed connection, and callers must know which one they expect.
        if (count <= 0)
            return got;
        got.insert(got.end(), buffer, buffer + count);
        // The long first wait is only for the data to begin; after that, 20 ms of silence ends it.
        ms = 20;
    }
}

// Reads until the expected count, an error, or 2 seconds. A read of zero bytes means nothing has
// arrived yet, so it is tried again after 1 ms. The result can be longer than expected, because
// each read takes up to 256 bytes; comparing it whole also catches surplus bytes.
Bytes readLine(PosixSerialLine& line, std::size_t expected) {
    Bytes got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < expected && std::chrono::steady_clock::now() < deadline) {
        std::uint8_t buffer[256];
        const PosixSerialLine::IoResult result = line.read(buffer, sizeof buffer);
        if (result.bytes < 0)
            break;
        got.insert(got.end(), buffer, buffer + result.bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

// A free port of 127.0.0.1 that nobody listens on.
int closedPort() {
    // Listening on port 0 lets the system choose a free port, which the probe's path then names.
    // Once the probe is closed, a connection to that port is refused.
    SerialLine probe;
    std::string error;
    EXPECT_TRUE(probe.listenTcp(0, error)) << error;
    const int port = parseTcpEndpoint(probe.path())->port;
    probe.close();
    return port;
}

TEST(TcpLine, CarriesFramesExactlyDropsWaitingInputAndReadsAClosedConnectionAsGone) {
    SerialLine gateway;
    std::string error;
    ASSERT_TRUE(gateway.listenTcp(0, error)) << error;
    PosixSerialLine line;
    ASSERT_EQ(line.open(gateway.path(), 19200).kind, SerialErrorKind::None);
    EXPECT_TRUE(line.isTcp());
    EXPECT_EQ(line.baud(), 19200);
    // The system completes the connection while it waits in the listener's queue, so open can
    // return before this accept and one thread serves both ends. Only after it does the gateway
    // have a client to read from and write to.
    ASSERT_TRUE(gateway.acceptClient());

    ModbusTransaction request;
    initTransaction(request, 0, TransactionKind::ReadParameter);
    fillRequest(request, 7, 0x1A, 0);
    const Bytes frame(request.request, request.request + request.requestLength);
    ASSERT_EQ(line.write(frame.data(), frame.size()).bytes, static_cast<long>(frame.size()));
    EXPECT_EQ(drain(gateway.fd()), frame);

    // Zero bytes and 0xFF are included because a layer that treats them as text or control codes
    // would change them.
    const Bytes reply = {0x07, 0x03, 0x02, 0x00, 0x2A, 0x00, 0x00, 0xFF, 0x00};
    ASSERT_EQ(::write(gateway.fd(), reply.data(), reply.size()), static_cast<ssize_t>(reply.size()));
    EXPECT_EQ(readLine(line, reply.size()), reply);

    // Input that waits when the next request goes out answers nobody.
    ASSERT_EQ(::write(gateway.fd(), reply.data(), 4), 4);
    // Gives the four bytes time to reach the line's receive buffer; any that arrived after
    // discardInput would show up in the read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    line.discardInput();
    std::uint8_t byte = 0;
    // Zero rather than a negative count: the input is empty, but the connection still stands.
    EXPECT_EQ(line.read(&byte, 1).bytes, 0);

    gateway.dropClient();
    // Waits for the close to arrive: readLine stops at the first failed read and returns nothing.
    // The read after it must report Gone again.
    EXPECT_EQ(readLine(line, 1), Bytes{});
    EXPECT_EQ(line.read(&byte, 1).error, SerialErrorKind::Gone);
    // Writing into the closed connection fails (no SIGPIPE ends the test).
    SerialErrorKind written = SerialErrorKind::None;
    // A write just after the far end has closed may still succeed, since the system accepts the
    // bytes locally and learns of the reset later. Up to 50 tries, 5 ms apart, allow for that.
    for (int i = 0; i < 50 && written == SerialErrorKind::None; ++i) {
        written = line.write(frame.data(), frame.size()).error;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(written, SerialErrorKind::Gone);

    // The gateway takes connections again: reopen makes a new one.
    ASSERT_EQ(line.reopen().kind, SerialErrorKind::None);
    // The dropped client's descriptor is gone, so the gateway must accept the new connection
    // before it can see the frame.
    ASSERT_TRUE(gateway.acceptClient());
    ASSERT_EQ(line.write(frame.data(), frame.size()).bytes, static_cast<long>(frame.size()));
    EXPECT_EQ(drain(gateway.fd()), frame);
    line.close();
    EXPECT_EQ(drain(gateway.fd()), Bytes{}); // the gateway sees the end of the stream
}

TEST(TcpLine, ConnectionsThatCannotBeMadeSayWhyAndLeaveTheLineClosed) {
    const std::string refused = "tcp://127.0.0.1:" + std::to_string(closedPort());
    const struct {
        std::string path;
        SerialErrorKind kind;
        const char* reason;
    } cases[] = {
        {refused, SerialErrorKind::Network, "шлюз отказал в соединении"},
        {"tcp://zelt-no-such-gateway.invalid:502", SerialErrorKind::Network,
         "имя zelt-no-such-gateway.invalid не найдено"},
        {"tcp://127.0.0.1:0", SerialErrorKind::Other, "не адрес вида tcp://HOST:PORT"},
        {"tcp://127.0.0.1", SerialErrorKind::Other, "не адрес вида tcp://HOST:PORT"},
    };
    // The first two rows are well-formed addresses that fail on the network; names under .invalid
    // are reserved and never resolve. Port 0 and a missing port make the address itself malformed,
    // hence Other instead of Network.
    for (const auto& c : cases) {
        PosixSerialLine line;
        const SerialOpenError error = line.open(c.path, 9600);
        EXPECT_EQ(error.kind, c.kind) << c.path;
        EXPECT_FALSE(line.isOpen()) << c.path;
        EXPECT_NE(error.detail().find(c.path + ": "), std::string::npos) << error.detail();
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    }
}

// A gateway that takes no more connections: a listener with no room left in
// its queue drops further connection requests, so connecting waits as for a
// host that does not answer.
class UnansweredGateway {
public:
    // The zeroed port lets the system choose one, and getsockname reads it back for endpoint().
    // With a backlog of 0, Linux still queues one connection that nobody accepts, and the filler
    // takes that place.
    UnansweredGateway() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 0), 0);
        EXPECT_EQ(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length), 0);
        port_ = ntohs(address.sin_port);
        // Must stay open as long as the object lives; it is never accepted, so it keeps the queue
        // full.
        filler_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~UnansweredGateway() {
        ::close(filler_);
        ::close(listener_);
    }
    TcpEndpoint endpoint() const { return {"127.0.0.1", port_}; }

private:
    int listener_ = -1;
    int filler_ = -1;
    int port_ = 0;
};

TEST(TcpLine, AGatewayThatDoesNotAnswerFailsAtTheTimeLimitOrWhenAborted) {
    UnansweredGateway gateway;
    SerialOpenError error;
    // Nothing answers, so the 300 ms limit ends the attempt, and -1 stands for no descriptor.
    EXPECT_EQ(connectTcp(gateway.endpoint(), "COM9", error, 300), -1);
    EXPECT_EQ(error.kind, SerialErrorKind::Network);
    EXPECT_NE(error.reason.find("шлюз не ответил"), std::string::npos) << error.reason;
    // rfind with position 0 matches only at the start, so the detail has to begin with the given
    // name.
    EXPECT_EQ(error.detail().rfind("COM9: нет соединения со шлюзом (", 0), 0u) << error.detail();

    // Closing the port during a reconnection sets the scheduler's stop event.
    AutoResetEvent stop;
    // Set before the call, so the attempt must end through the event's descriptor; otherwise the
    // test would hang for the 60000 ms limit.
    stop.set();
    EXPECT_EQ(connectTcp(gateway.endpoint(), "COM9", error, 60000, stop.fd()), -1);
    EXPECT_NE(error.reason.find("прервано"), std::string::npos) << error.reason;
}

// Blanks and line ends around a single address are ignored, but a second address is refused. An
// IPv6 host needs brackets, and is returned without them. Port 65535 is the highest accepted;
// 65536 and a signed +502 are refused.
TEST(TcpLine, APortFileNamesAGatewayOrIsRefusedByName) {
    const fs::path file = fs::temp_directory_path() / ("zelt-port-file-" + std::to_string(getpid()));
    const struct {
        const char* text;
        const char* host; // nullptr: refused
        int port;
        const char* problem;
    } cases[] = {
        {"tcp://127.0.0.1:4001\n", "127.0.0.1", 4001, ""},
        {"  tcp://gw-3.plant.local:502 \r\n\n", "gw-3.plant.local", 502, ""},
        {"tcp://[::1]:65535", "::1", 65535, ""},
        {"junk\n", nullptr, 0, "а содержит «junk»"},
        {"", nullptr, 0, "файл порта пуст"},
        {"tcp://127.0.0.1:4001\ntcp://127.0.0.1:4002\n", nullptr, 0, "а содержит «tcp://127.0.0.1:4001»"},
        {"tcp://127.0.0.1:65536", nullptr, 0, "tcp://HOST:PORT"},
        {"tcp://::1:502", nullptr, 0, "tcp://HOST:PORT"},
        {"tcp://a b:502", nullptr, 0, "tcp://HOST:PORT"},
        {"tcp://:502", nullptr, 0, "tcp://HOST:PORT"},
        {"tcp://127.0.0.1:+502", nullptr, 0, "tcp://HOST:PORT"},
    };
    for (const auto& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before lineTargetOf reads it. Binary mode keeps the \r\n of the second row as written,
        // and trunc drops the previous row.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const LineTarget target = lineTargetOf(file.string());
        if (c.host) {
            ASSERT_EQ(target.kind, LineTarget::Kind::Tcp) << c.text << target.problem;
            EXPECT_EQ(target.endpoint.host, c.host);
            EXPECT_EQ(target.endpoint.port, c.port);
            // Accepted rows are only parsed; no connection to the named host is tried.
            continue;
        }
        EXPECT_EQ(target.kind, LineTarget::Kind::Invalid) << c.text;
        EXPECT_NE(target.problem.find(c.problem), std::string::npos) << target.problem;
        PosixSerialLine line;
        // Opening the same file must fail with the same problem, prefixed with the file's path so
        // the user knows which file to correct.
        const SerialOpenError error = line.open(file.string(), 9600);
        EXPECT_FALSE(line.isOpen());
        EXPECT_EQ(error.detail().rfind(file.string() + ": ", 0), 0u) << error.detail();
        EXPECT_NE(error.detail().find(target.problem), std::string::npos) << error.detail();
    }
    // Removed before the last check, which needs the path to be missing.
    fs::remove(file);
    EXPECT_EQ(lineTargetOf("/dev/null").kind, LineTarget::Kind::Device);
    EXPECT_EQ(lineTargetOf(file.string()).kind, LineTarget::Kind::Device); // missing: a device not found
}
} // namespace
