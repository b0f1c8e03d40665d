/*
 * Composes the message from the system's reason and, on a new line, the advice if there is any.
 */
#include "platform/OpenErrorMessage.h"

OpenErrorMessage openErrorMessage(const SerialOpenError& error, int portNumber, const std::string& shownName,
                                  const LineDiagnosis& line) {
    OpenErrorMessage message{"Ошибка открытия порта " + shownName, error.detail()};
    if (const std::string advice = openErrorAdvice(error, portNumber, line); !advice.empty())
        message.detail += "\n" + advice;
    return message;
}

OpenErrorMessage openErrorMessage(const SerialOpenError& error, int portNumber, const std::string& shownName) {
    // The diagnosis walks through /proc, so it is made only for errors whose advice reads it;
    // others get a default LineDiagnosis.
    return openErrorMessage(error, portNumber, shownName,
                            openErrorAdviceNeedsLine(error) ? diagnoseLine(error.devicePath) : LineDiagnosis{});
}
