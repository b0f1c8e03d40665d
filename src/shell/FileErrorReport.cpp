/*
 * Builds the text for a failed file access from its direction and kind of failure, and shows it
 * through the installed prompts.
 */
#include "platform/UserPrompts.h"

#include "shell/FileErrorReport.h"

std::string fileErrorText(FileAccess access, const std::string& path, FileFailure failure) {
    const bool reading = access == FileAccess::Reading;
    if (failure == FileFailure::NotRegularFile)
        return "Файл " + path +
               (reading ? " не является обычным файлом и не был прочитан."
                        : " не является обычным файлом и не был заменён.");
    if (failure == FileFailure::OpenFailed)
        return (reading ? "Не удалось открыть файл " : "Не удалось создать файл ") + path + ".";
    // What remains is IoError, a failure after the file was opened or created.
    return (reading ? "Ошибка при чтении файла " : "Ошибка при записи файла ") + path + ".";
}

void reportFileError(const std::string& text, const std::string& detail) {
    prompts().showMessage({text, "", MessageIcon::Warning, MessageButtons::Ok, detail});
}
