// How far the bytes collected for a transaction are from a whole reply: the
// reader uses it to tell a reply interrupted by a pause from one that has
// ended. A well-formed reply is the accepted layout of the transaction's
// kind or the 5-byte exception reply (address, function | 0x80, code, CRC);
// its address is the request's, its function code the kind's, and a
// ReadParameter reply's byte count is 2.
#pragma once

#include "comm/ModbusTransaction.h"

inline constexpr int kExceptionReplyLength = 5;

struct ReplyProgress {
    enum class Stage {
        Foreign,  // no bytes, a kind without layouts, or bytes no well-formed reply begins with
        Partial,  // a proper prefix of a well-formed reply
        Complete, // exactly a well-formed reply's length, with its leading bytes
    };
    Stage stage = Stage::Foreign;
    int missingBytes = 0; // Partial: bytes to the shortest well-formed reply it can still become
};

ReplyProgress replyProgress(const ModbusTransaction& transaction);
