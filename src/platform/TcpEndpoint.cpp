#include "platform/TcpEndpoint.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sys/stat.h>

namespace {
constexpr std::string_view kScheme = "tcp://";
constexpr std::size_t kPortFileLimit = 4096; // a port file is one short line

std::string_view trimmed(std::string_view text) {
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

bool validHost(std::string_view host) {
    if (host.empty())
        return false;
    for (const char c : host)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '/' || c == '[' || c == ']' || c == '@')
            return false;
    return true;
}

// The first line of `text`, shortened, for an error message.
std::string excerpt(std::string_view text) {
    text = trimmed(text);
    text = text.substr(0, text.find('\n'));
    constexpr std::size_t kShown = 40;
    std::string shown(text.substr(0, kShown));
    // Control characters become '?', while bytes from 0x80 up stay, so that UTF-8 text remains
    // readable in the message.
    for (char& c : shown)
        if (!std::isprint(static_cast<unsigned char>(c)) && !(static_cast<unsigned char>(c) & 0x80))
            c = '?';
    return text.size() > kShown ? shown + "..." : shown;
}
} // namespace

std::string TcpEndpoint::text() const {
    // A colon can occur in a stored host only if it is an IPv6 address; the brackets put back here
    // let parseTcpEndpoint() read the text again.
    const bool v6 = host.find(':') != std::string::npos;
    return std::string(kScheme) + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::optional<TcpEndpoint> parseTcpEndpoint(std::string_view text) {
    text = trimmed(text);
    if (text.substr(0, kScheme.size()) != kScheme)
        return std::nullopt;
    text.remove_prefix(kScheme.size());
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view host = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    else if (host.find(':') != std::string_view::npos)
        return std::nullopt; // an IPv6 address needs its brackets
    int port = 0;
    // from_chars stops at the first character that is no digit, so the end must be compared too,
    // or "502x" would pass as 502. A number too large for int is reported through the error code.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() || port < 1 || port > 65535)
        return std::nullopt;
    if (!validHost(host))
        return std::nullopt;
    return TcpEndpoint{std::string(host), port};
}

LineTarget lineTargetOf(const std::string& path) {
    if (path.rfind(kScheme, 0) == 0) {
        if (auto endpoint = parseTcpEndpoint(path))
            return {LineTarget::Kind::Tcp, *endpoint, {}};
        return {LineTarget::Kind::Invalid, {}, "не адрес вида tcp://HOST:PORT: " + excerpt(path)};
    }
    // A tty (or a link to one) is a character device; a regular file in its
    // place is a port file.
    struct stat info {};
    // stat follows links, so a link to a port file counts as a port file. A path that does not
    // exist stays a Device, and opening it then reports the error.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    std::ifstream file(path, std::ios::binary);
    // One byte more than the limit is asked for: a file of 4097 bytes or more fills the buffer and
    // is refused below without being parsed.
    std::string text(kPortFileLimit + 1, '\0');
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets eofbit and failbit, which is the normal case here;
    // badbit alone marks a read error.
    if (file.bad())
        return {LineTarget::Kind::Invalid, {}, "файл порта не читается"};
    text.resize(static_cast<std::size_t>(file.gcount()));
    if (text.size() <= kPortFileLimit) {
        if (auto endpoint = parseTcpEndpoint(text))
            return {LineTarget::Kind::Tcp, *endpoint, {}};
    }
    return {LineTarget::Kind::Invalid,
            {},
            text.empty() ? "файл порта пуст, а должен содержать tcp://HOST:PORT"
                         : "файл порта должен содержать tcp://HOST:PORT, а содержит «" + excerpt(text) + "»"};
}
