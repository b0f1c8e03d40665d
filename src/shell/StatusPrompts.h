// The status-bar prompts of the six device commands. The prompts exist in a
// Russian and an English-interface variant; the English one words three of
// them differently and is used when the interface language is English.
#pragma once

#include <QLocale>
#include <QString>

enum class PromptLanguage { Russian, English };

// English when the first interface language of `locale` is English.
PromptLanguage promptLanguageFor(const QLocale& locale);
QString commandStatusPrompt(int id, PromptLanguage language);
