// A line reached over TCP through a serial-to-Ethernet gateway in transparent
// mode: "tcp://HOST:PORT", given directly as a line's path or held by a
// regular file of the port mapping (instead of a link to a tty).
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct TcpEndpoint {
    std::string host;         // a name or an address; an IPv6 address without its brackets
    int port = 0;             // 1..65535
    std::string text() const; // "tcp://HOST:PORT"
};

// "tcp://HOST:PORT" (IPv6 as [ADDR]), white space around it allowed; nothing
// for any other text.
std::optional<TcpEndpoint> parseTcpEndpoint(std::string_view text);

// What a line's path names: a device node (a tty, a link to one, or a path
// that does not exist), a TCP endpoint, or neither (a port file or a tcp://
// text that holds no endpoint; `problem` says what it holds).
struct LineTarget {
    enum class Kind { Device, Tcp, Invalid };
    Kind kind = Kind::Device;
    TcpEndpoint endpoint;
    std::string problem;
};

LineTarget lineTargetOf(const std::string& path);
