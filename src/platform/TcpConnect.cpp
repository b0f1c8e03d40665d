#include "platform/TcpConnect.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

std::string connectFailure(int errnoValue) {
    const std::string system = std::strerror(errnoValue);
    switch (errnoValue) {
    case ECONNREFUSED:
        return "шлюз отказал в соединении: " + system;
    case ETIMEDOUT:
        return "шлюз не ответил: " + system;
    case EHOSTUNREACH:
    case ENETUNREACH:
        return "шлюз недоступен по сети: " + system;
    case ECANCELED:
        return "соединение прервано закрытием порта";
    default:
        return "соединение не установлено: " + system;
    }
}

// 0 once connected, else the errno value of the failure (ETIMEDOUT when the
// time limit passed first, ECANCELED when `abortFd` had input first).
int finishConnect(int fd, Clock::time_point deadline, int abortFd) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ETIMEDOUT;
        pollfd entries[2] = {{fd, POLLOUT, 0}, {abortFd, POLLIN, 0}};
        const int ready = poll(entries, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        if (ready == 0)
            return ETIMEDOUT;
        if (entries[0].revents == 0)
            return ECANCELED;
        int result = 0;
        socklen_t length = sizeof result;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &length) != 0)
            return errno;
        return result;
    }
}

// A connected socket to one resolved address, or -1 with errno value in `failure`.
int connectAddress(const addrinfo& address, Clock::time_point deadline, int abortFd, int& failure) {
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) {
        failure = errno;
        return -1;
    }
    failure = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
    if (failure == EINPROGRESS || failure == EINTR)
        failure = finishConnect(fd, deadline, abortFd);
    const int on = 1;
    if (failure == 0 && setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        failure = errno;
    // A gateway that vanished without closing the connection (power lost)
    // leaves requests unacknowledged: the connection then fails after this
    // long instead of the system's many minutes, and the line is opened anew.
    const unsigned userTimeoutMs = kTcpUnacknowledgedLimitMs;
    if (failure == 0)
        setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
    if (failure == 0)
        return fd;
    ::close(fd);
    return -1;
}
// getaddrinfo for a stream connection to any address family; 0 or its error code.
int resolve(const TcpEndpoint& endpoint, addrinfo*& found) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    return getaddrinfo(endpoint.host.c_str(), std::to_string(endpoint.port).c_str(), &hints, &found);
}
} // namespace

std::optional<std::string> resolvedAddresses(const TcpEndpoint& endpoint, std::string& error) {
    addrinfo* found = nullptr;
    const int resolved = resolve(endpoint, found);
    if (resolved != 0) {
        error = gai_strerror(resolved);
        return std::nullopt;
    }
    std::string text;
    for (const addrinfo* address = found; address; address = address->ai_next) {
        char shown[INET6_ADDRSTRLEN] = {};
        const void* raw =
            address->ai_family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address->ai_addr)->sin6_addr)
                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address->ai_addr)->sin_addr);
        if (inet_ntop(address->ai_family, raw, shown, sizeof shown))
            text += (text.empty() ? "" : ", ") + std::string(shown);
    }
    freeaddrinfo(found);
    return text;
}

int connectTcp(const TcpEndpoint& endpoint, const std::string& linePath, SerialOpenError& error, int limitMs,
               int abortFd) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    addrinfo* found = nullptr;
    const int resolved = resolve(endpoint, found);
    if (resolved != 0) {
        const int errnoValue = resolved == EAI_SYSTEM ? errno : ENOENT;
        error = {SerialErrorKind::Network, errnoValue,
                 "имя " + endpoint.host + " не найдено: " + gai_strerror(resolved), linePath};
        return -1;
    }
    int failure = ETIMEDOUT;
    int fd = -1;
    // Each address the name resolves to, in order, within the one time limit.
    for (const addrinfo* address = found; address && fd < 0 && failure != ECANCELED && Clock::now() < deadline;
         address = address->ai_next)
        fd = connectAddress(*address, deadline, abortFd, failure);
    freeaddrinfo(found);
    if (fd < 0)
        error = {SerialErrorKind::Network, failure, connectFailure(failure), linePath};
    return fd;
}
