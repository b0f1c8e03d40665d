/*
 * Turns the kind of an open error into advice for the user. Permission and Busy draw on the
 * diagnosis of the line, NotFound only on the port number, and other kinds give an empty text.
 * openErrorAdviceNeedsLine names the kinds that use the diagnosis, so it must change together with
 * the switch.
 */
#include "platform/OpenErrorMessage.h"

#include "platform/PortNames.h"

namespace {
std::string permissionAdvice(const LineDiagnosis& line) {
    const std::string group = line.exists ? line.group : "dialout";
    // Checked before membership, since joining a group that lacks read or write would not help:
    // 0620 & 060 is 020, not 060.
    if (line.exists && (line.mode & 060) != 060)
        return "Права устройства " + modeText(line) + " не дают группе " + group + " читать и писать.";
    if (line.standing == GroupStanding::JoinedNotActive)
        return "Пользователь добавлен в группу " + group + " после входа в систему: войдите в систему заново.";
    return "Добавьте пользователя в группу " + group + " (sudo usermod -aG " + group +
           " $USER) и войдите в систему заново.";
}

// "Порт занят: 1234 (minicom).\n" or nothing when no holder is seen.
std::string holdersText(const LineDiagnosis& line) {
    std::string text;
    // The empty text marks the first holder, which gets the heading; later ones get a comma.
    for (const LineHolder& holder : line.holders)
        text += (text.empty() ? "Порт занят: " : ", ") + std::to_string(holder.pid) + " (" + holder.command + ")";
    return text.empty() ? text : text + ".\n";
}
} // namespace

std::string openErrorAdvice(const SerialOpenError& error, int portNumber, const LineDiagnosis& line) {
    switch (error.kind) {
    case SerialErrorKind::NotFound:
        return "Подключите адаптер или свяжите " + comPortName(portNumber) +
               " с устройством ссылкой:\n  ln -sf /dev/ttyUSB0 \"" + portMappingLink(portNumber) + "\"";
    case SerialErrorKind::Permission:
        return permissionAdvice(line);
    case SerialErrorKind::Busy:
        // With no holder seen, the general advice stands alone.
        return holdersText(line) +
               "Отключите устройство или закройте программу, которая использует этот порт, или выберите другой порт.";
    default:
        return {};
    }
}

bool openErrorAdviceNeedsLine(const SerialOpenError& error) {
    return error.kind == SerialErrorKind::Permission || error.kind == SerialErrorKind::Busy;
}
