// The message shown when a serial line cannot be opened: "Ошибка открытия
// порта <name>" with the system's reason and what the user can do about it as
// detail. The one place that composes it; the port shows it, zeltctl prints it
// through the same prompts.
#pragma once

#include "platform/LineDiagnosis.h"
#include "platform/SerialError.h"

#include <string>

struct OpenErrorMessage {
    std::string text;
    std::string detail;
};

// portNumber is the COM number the line was chosen by (the advice names its
// mapping link); shownName is COMn or the path given instead. The advice on a
// refused or busy line comes from `line`, the look at error.devicePath.
OpenErrorMessage openErrorMessage(const SerialOpenError& error, int portNumber, const std::string& shownName,
                                  const LineDiagnosis& line);

// The same, looking at the line only where the advice needs it.
OpenErrorMessage openErrorMessage(const SerialOpenError& error, int portNumber, const std::string& shownName);

// What the user can do about the error, in this system's terms; empty when
// there is nothing to say. Each system has its own (OpenErrorAdvice.cpp).
std::string openErrorAdvice(const SerialOpenError& error, int portNumber, const LineDiagnosis& line);
// Whether openErrorAdvice looks at the line for this error.
bool openErrorAdviceNeedsLine(const SerialOpenError& error);
