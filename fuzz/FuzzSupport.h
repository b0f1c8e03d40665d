// What the fuzz targets share: a failed check aborts (libFuzzer reports it),
// and an input is written to one in-memory file that is then opened by path,
// as a user's file would be.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

inline void check(bool condition) {
    if (!condition)
        std::abort();
}

// Replaces the in-memory file's contents with the input and returns its path.
inline const std::string& writeInputFile(const std::uint8_t* data, std::size_t size) {
    static const int file = ::memfd_create("fuzz-input", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(file);
    check(file >= 0);
    check(::ftruncate(file, 0) == 0);
    check(size == 0 || ::pwrite(file, data, size, 0) == static_cast<ssize_t>(size));
    return path;
}
