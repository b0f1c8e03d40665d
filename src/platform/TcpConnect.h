// Opens the TCP connection of a line behind a gateway: resolves the host,
// connects without blocking beyond a time limit, and sets TCP_NODELAY so
// that a request leaves at once rather than waiting for more bytes.
#pragma once

#include "platform/SerialError.h"
#include "platform/TcpEndpoint.h"

#include <optional>
#include <string>

inline constexpr int kTcpConnectLimitMs = 3000;
inline constexpr unsigned kTcpUnacknowledgedLimitMs = 5000; // sent bytes unacknowledged this long end the connection

// The addresses `endpoint.host` resolves to ("127.0.0.1, ::1"), or nothing
// with `error` set to the resolver's reason.
std::optional<std::string> resolvedAddresses(const TcpEndpoint& endpoint, std::string& error);

// A connected non-blocking socket, or -1 with `error` set (kind Network, the
// reason in Russian with the system's text, `linePath` as the path tried).
// Input on `abortFd` (an event's descriptor; -1 for none) ends the wait for
// the connection early, so that closing a port does not wait out the limit.
int connectTcp(const TcpEndpoint& endpoint, const std::string& linePath, SerialOpenError& error,
               int limitMs = kTcpConnectLimitMs, int abortFd = -1);
