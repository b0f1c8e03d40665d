// Where a parameter's value in the record came from, as far as the current
// connection knows: the relay (read, or written and confirmed), the user
// (edited, its write not yet confirmed), a file, or an exchange that failed.
// Only Read and Written mean the relay holds the value shown.
#pragma once

#include <cstdint>

enum class ParameterStatus : std::uint8_t {
    NotRead,     // nothing heard from the relay about it in this connection
    Read,        // read from the relay in this connection
    Written,     // written, and the relay confirmed the write
    Edited,      // edited here; its write is queued or in flight
    Loaded,      // set from a file (or by a caller), not written since
    ReadFailed,  // its last read got no reply or a rejected one
    WriteFailed, // its last write got no reply or a rejected one
};

enum class ParameterFailure : std::uint8_t { None, NoReply, BadReply };

struct ParameterState {
    ParameterStatus status = ParameterStatus::NotRead;
    ParameterFailure failure = ParameterFailure::None;

    bool onRelay() const { return status == ParameterStatus::Read || status == ParameterStatus::Written; }
    bool failed() const { return status == ParameterStatus::ReadFailed || status == ParameterStatus::WriteFailed; }
    // The value held came from the relay, a file or an edit: a never-read or
    // failed-read row holds only a placeholder.
    bool known() const { return status != ParameterStatus::NotRead && status != ParameterStatus::ReadFailed; }
    friend bool operator==(const ParameterState&, const ParameterState&) = default;
};
