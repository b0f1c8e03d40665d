// Small helpers the file tests share: a file's bytes, and the plain write a
// save route falls back to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

inline Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline ssize_t realWrite(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }
