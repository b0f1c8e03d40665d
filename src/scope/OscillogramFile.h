// The oscillogram file on disk: loading a device's four traces from it and
// saving them into it.
#pragma once

#include "platform/AtomicFileSave.h"
#include "scope/OscillogramCodec.h"

#include <string>

struct OscillogramFileResult {
    OscillogramFileStatus status = OscillogramFileStatus::Ok;
    int error = 0;                     // errno for OpenFailed and IoError
    FileKind kind = FileKind::Regular; // what the path names, for NotRegularFile

    bool ok() const { return status == OscillogramFileStatus::Ok; }
    // Reported to the user when loading: an input/output error, or a path
    // that is no regular file; the other failures end silently.
    bool isFileError() const {
        return status == OscillogramFileStatus::Malformed || status == OscillogramFileStatus::IoError ||
               status == OscillogramFileStatus::NotRegularFile;
    }
    std::string description() const; // short English text, e.g. "not an oscillogram file"
};

// Loads into `traces` only what was read whole and valid; anything but a
// regular file is refused without waiting on it. The caller keeps
// the record's file name, recording flag, counters and list rows.
OscillogramFileResult loadOscillogramFile(const std::string& path, ScopeTraces& traces,
                                          OscillogramFileCounts* counts = nullptr);
// The previous file at `path` survives any failure; anything there but a
// regular file is refused.
OscillogramFileResult saveOscillogramFile(const std::string& path, const ScopeTraces& traces,
                                          const FileWriteOps& ops = systemFileWriteOps());
