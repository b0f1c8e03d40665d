// What a path names, as far as loading and saving a user's file care: only a
// regular file is read or replaced.
#pragma once

#include <string>
#include <sys/types.h>

enum class FileKind { Regular, Directory, CharacterDevice, BlockDevice, Fifo, Socket, Other };

FileKind fileKindOf(mode_t mode);

// "not a regular file (a FIFO)", the reason given for refusing one.
std::string notRegularFileText(FileKind kind);
