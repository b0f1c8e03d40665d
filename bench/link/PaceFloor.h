// What the link benchmarks measure against: the floor of one transaction
// (24 ms of reply silence and pause after the reply, plus the larger of the
// 12 ms hand-over and reply delay and the wire time of request and reply at
// 11 bits per byte), and this process's CPU time.
#pragma once

#include "comm/ModbusFrames.h"

#include <algorithm>
#include <sys/resource.h>

inline double transactionFloorMs(TransactionKind kind, int baud) {
    const TransactionShape shape = transactionShape(kind);
    const double wire = (shape.requestLength + shape.replyLength) * 11.0 * 1000.0 / baud;
    return 24.0 + std::max(12.0, wire);
}

// User and system time of all threads of this process.
inline double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
