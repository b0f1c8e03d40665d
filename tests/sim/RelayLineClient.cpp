/*
 * Plays the master on a serial line: it opens the device raw and non-blocking, writes requests and
 * gathers reply bytes until the line falls silent. `exchange` joins the two halves, taking the
 * expected reply length from the transaction's kind so that a complete reply ends the wait early.
 * The free functions build the requests that go out. A failed open shows only in `isOpen()`, so
 * callers check that before sending.
 */
#include "RelayLineClient.h"

#include "comm/ModbusCrc.h"
#include "comm/ModbusFrames.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// A rate outside the list, such as 4800, runs at 9600.
speed_t speedOf(int baud) {
    switch (baud) {
    case 1200:
        return B1200;
    case 19200:
        return B19200;
    case 115200:
        return B115200;
    default:
        return B9600;
    }
}

// Raw, 8 data bits, two stop bits, no parity.
bool makeRaw(int fd, int baud) {
    termios settings{};
    if (tcgetattr(fd, &settings) != 0)
        return false;
    cfmakeraw(&settings);
    settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
    settings.c_cflag &= ~static_cast<tcflag_t>(PARENB);
    cfsetispeed(&settings, speedOf(baud));
    cfsetospeed(&settings, speedOf(baud));
    return tcsetattr(fd, TCSANOW, &settings) == 0;
}
} // namespace

RelayLineClient::RelayLineClient(const std::string& path, int baud) {
    // O_NOCTTY keeps the opened terminal from becoming the test process's controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd_ >= 0 && !makeRaw(fd_, baud)) {
        ::close(fd_);
        // Marks the client as not open and keeps the destructor from closing the descriptor a
        // second time.
        fd_ = -1;
    }
}

RelayLineClient::~RelayLineClient() {
    if (fd_ >= 0)
        ::close(fd_);
}

void RelayLineClient::send(const Bytes& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

ReceivedReply RelayLineClient::receive(int silenceMs, int firstByteMs, std::size_t enough) {
    using Clock = std::chrono::steady_clock;
    ReceivedReply received;
    const Clock::time_point start = Clock::now();
    for (;;) {
        pollfd entry{fd_, POLLIN, 0};
        // The long wait applies only until the first byte; after that each chunk restarts the
        // shorter silence window. A timeout is the normal end of a reply, and the result is empty
        // if nothing came.
        if (poll(&entry, 1, received.bytes.empty() ? firstByteMs : silenceMs) <= 0)
            return received;
        std::uint8_t buffer[512];
        const ssize_t count = ::read(fd_, buffer, sizeof buffer);
        if (count <= 0)
            return received;
        received.bytes.insert(received.bytes.end(), buffer, buffer + count);
        ++received.reads;
        received.elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // Tested after a whole chunk is stored, so the result can hold more than `enough` bytes.
        if (enough > 0 && received.bytes.size() >= enough)
            return received;
    }
}

ReceivedReply RelayLineClient::exchange(ModbusTransaction& transaction, int silenceMs, int firstByteMs) {
    send(requestBytes(transaction));
    const TransactionShape shape = transactionShape(static_cast<TransactionKind>(tagKind(transaction.tag)));
    ReceivedReply received = receive(silenceMs, firstByteMs, static_cast<std::size_t>(shape.replyLength));
    // Capped so the copy stays inside the transaction's buffer; the returned reply still holds
    // every byte read.
    const std::size_t length = std::min<std::size_t>(received.bytes.size(), kFrameCapacity);
    std::memcpy(transaction.reply, received.bytes.data(), length);
    transaction.replyLength = static_cast<std::int32_t>(length);
    return received;
}

ModbusTransaction makeRequest(TransactionKind kind, std::uint8_t address, std::uint8_t number, std::uint8_t value) {
    ModbusTransaction transaction;
    initTransaction(transaction, 0, kind);
    fillRequest(transaction, address, number, value);
    return transaction;
}

Bytes withCrc(Bytes bytes) {
    const auto length = static_cast<std::uint16_t>(bytes.size());
    // Makes room for the two CRC bytes first, while `length` still counts the payload alone: 5
    // bytes become 7.
    bytes.resize(length + 2u);
    appendModbusCrc(bytes.data(), length);
    return bytes;
}

Bytes requestBytes(const ModbusTransaction& transaction) {
    return Bytes(transaction.request, transaction.request + transaction.requestLength);
}
