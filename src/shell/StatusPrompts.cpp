/*
 * Picks the wording of the status-bar prompts and looks up the prompt of a command. The caller
 * chooses the language once with promptLanguageFor and passes it in with each id.
 */
#include "shell/StatusPrompts.h"

#include "shell/DeviceCommands.h"

#include <QStringList>

PromptLanguage promptLanguageFor(const QLocale& locale) {
    const QStringList languages = locale.uiLanguages();
    // Only the most preferred language counts: "en-US" before "ru-RU" gives English, while "de-DE"
    // first gives Russian even if English follows. An empty list falls back to the locale itself.
    const QLocale first = languages.isEmpty() ? locale : QLocale(languages.first());
    return first.language() == QLocale::English ? PromptLanguage::English : PromptLanguage::Russian;
}

QString commandStatusPrompt(int id, PromptLanguage language) {
    const bool english = language == PromptLanguage::English;
    switch (id) {
    case CommandId::ReadDeviceParameters:
        return QStringLiteral("Считывание параметров с устройства");
    case CommandId::WriteDeviceParameters:
        return QStringLiteral("Запись параметров в устройство");
    case CommandId::LoadParameterFile:
        return english ? QStringLiteral("Считывание параметров из файла")
                       : QStringLiteral("Считывание параметров с файла");
    case CommandId::SaveParameterFile:
        return english ? QStringLiteral("Запись параметров в файл")
                       : QStringLiteral("Запись текущих параметров в файл");
    case CommandId::LoadOscillogramFile:
        return QStringLiteral("Считывание осциллограммы с файла");
    case CommandId::SaveOscillogramFile:
        return english ? QStringLiteral("Запись осциллограммы в файл")
                       : QStringLiteral("Сохранение осциллограммы в файл");
    default:
        // Other ids get an empty string, so callers need no check of their own beforehand.
        return {};
    }
}
