// What a port's three workers share: the line, the six hand-over events, the
// transaction lists and the trace. The open flag and the line are changed
// by openPort and closePort while no worker runs; besides, the scheduler
// reopens a lost line and waits for a quiet line between transactions, while
// the writer and the reader wait for their next request (the hand-over below
// orders the line for them).
// The writer and the reader report a line that has gone away in lineLost.
//
// Hand-over: the scheduler sets writeRequest or readRequest and blocks on
// transferDone; the writer (request sent) or the reader (reply complete)
// sets transferDone. So the current transaction's request and reply are
// touched by one thread at a time, and each event's write/read orders the
// buffers between them.
#pragma once

#include "comm/PortTrace.h"
#include "comm/TransactionLists.h"
#include "platform/AutoResetEvent.h"
#include "platform/PlatformSerialLine.h"

#include <atomic>

struct PortSignals {
    AutoResetEvent readRequest;
    AutoResetEvent writeRequest;
    AutoResetEvent transferDone;
    AutoResetEvent stopReader;
    AutoResetEvent stopWriter;
    AutoResetEvent stopScheduler;

    void resetAll();
};

struct PortContext {
    PlatformSerialLine line;
    std::atomic<bool> open{false};
    std::atomic<bool> lineLost{false};
    PortSignals events;
    TransactionLists lists;
    PortTrace trace;
};

// The writer's hand-over time and the reader's silence that ends a reply;
// while the bytes so far are only the beginning of a well-formed reply, the
// longer silence.
inline constexpr int kWriterHandOverMs = 4;
inline constexpr int kReplySilenceMs = 4;
inline constexpr int kPartialReplySilenceMs = 40;
// After a missing or rejected reply: the silence the next request waits for,
// and the longest it waits.
inline constexpr int kQuietLineMs = 40;
inline constexpr int kQuietLineLimitMs = 500;
// How often a lost line is opened again.
inline constexpr int kReopenIntervalMs = 1000;
// The scheduler's pause after every reply, and its poll while idle.
inline constexpr int kAfterReplyPauseMs = 20;
inline constexpr int kIdlePollMs = 1;
inline constexpr int kClosedPollMs = 4;
