// The message of a file command whose file could not be used: a text naming
// the file and what failed with it, and the system's reason as the detail.
#pragma once

#include <string>

enum class FileAccess { Reading, Writing };
enum class FileFailure { OpenFailed, IoError, NotRegularFile };

// "Не удалось открыть файл P." / "Не удалось создать файл P." for a file that
// could not be opened or created; "Ошибка при чтении файла P." /
// "Ошибка при записи файла P." for a failure after that;
// "Файл P не является обычным файлом и не был прочитан." /
// "Файл P не является обычным файлом и не был заменён." for a directory,
// FIFO, device or socket, refused and left as it is.
std::string fileErrorText(FileAccess access, const std::string& path, FileFailure failure);

// A warning with an OK button.
void reportFileError(const std::string& text, const std::string& detail);
