// The oscillogram file on disk: loading a device's four traces from it and
// saving them into it.
#pragma once

#include "model/AtomicFileSave.h"
#include "scope/OscillogramCodec.h"

#include <string>

struct OscillogramFileResult {
    OscillogramFileStatus status = OscillogramFileStatus::Ok;
    int error = 0; // errno for OpenFailed and IoError

    bool ok() const { return status == OscillogramFileStatus::Ok; }
    // Reported to the user as an input/output error; the other failures end
    // silently.
    bool isFileError() const {
        return status == OscillogramFileStatus::Malformed || status == OscillogramFileStatus::IoError;
    }
    std::string description() const; // short English text, e.g. "not an oscillogram file"
};

// Loads into `traces` only what was read whole and valid. The caller keeps
// the record's file name, recording flag, counters and list rows.
OscillogramFileResult loadOscillogramFile(const std::string& path, ScopeTraces& traces,
                                          OscillogramFileCounts* counts = nullptr);
// The previous file at `path` survives any failure.
OscillogramFileResult saveOscillogramFile(const std::string& path, const ScopeTraces& traces,
                                          const FileWriteOps& ops = systemFileWriteOps());
