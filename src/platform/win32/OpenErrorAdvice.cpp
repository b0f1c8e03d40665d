#include "platform/OpenErrorMessage.h"

// Windows tells nothing about who holds a port or why a COM number is
// missing, so the advice says where to look instead.
std::string openErrorAdvice(const SerialOpenError& error, int, const LineDiagnosis&) {
    switch (error.kind) {
    case SerialErrorKind::NotFound:
        return "Проверьте в Диспетчере устройств (раздел «Порты (COM и LPT)»), что адаптер подключён и для него "
               "установлен драйвер: без драйвера USB-адаптер не получает номера COM-порта.\n"
               "Если адаптер получил номер выше COM9, назначьте ему свободный номер от COM1 до COM9: свойства порта, "
               "«Параметры порта», «Дополнительно», «Номер COM-порта».";
    case SerialErrorKind::Busy:
    case SerialErrorKind::Permission:
        return "Порт занят другой программой (терминал, другой конфигуратор, программа адаптера): закройте её или "
               "выберите другой порт.";
    default:
        return {};
    }
}

bool openErrorAdviceNeedsLine(const SerialOpenError&) { return false; }
