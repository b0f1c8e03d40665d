// zeltctl's exit statuses beside 0 (done) and each command's own 1.
#pragma once

inline constexpr int kExitOpenFailed = 2;    // the line (or an output file) cannot be opened
inline constexpr int kExitNoReply = 3;       // the relay did not answer, or the link was lost
inline constexpr int kExitUsage = 64;        // a wrong command line; nothing was opened or written
inline constexpr int kExitSoftware = 70;     // a fault of zeltctl itself
inline constexpr int kExitInterrupted = 130; // SIGINT/SIGTERM before there was anything to show
