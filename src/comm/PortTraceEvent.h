// What a port reports to its trace sink: each request handed to the line and
// each reply collected, or the silence where a reply was awaited. The bytes
// point into the transaction and are valid only during the sink's call.
#pragma once

#include <cstdint>

enum class PortTraceKind { RequestSent, ReplyCollected, Silence };

struct PortTraceEvent {
    PortTraceKind kind = PortTraceKind::RequestSent;
    double timeMs = 0; // monotonicMillisPrecise() when the request was handed over / the reply ended
    std::uint32_t tag = 0;
    const std::uint8_t* bytes = nullptr;
    int length = 0;
};
