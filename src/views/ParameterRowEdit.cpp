/*
 * Runs one edit from start to finish: checks the current device, fills a modal dialog with the
 * parameter's present value or the reason it is missing, and writes the chosen byte if the dialog
 * is accepted.
 */
#include "views/ParameterRowEdit.h"

#include "model/CZELTConfigurationDoc.h"
#include "model/DeviceValueTexts.h"
#include "views/CZELTConfigurationView.h"
#include "views/ParameterEditDialog.h"

bool editParameterOfCurrentDevice(CZELTConfigurationView& view, const ParameterDescriptor& descriptor) {
    CZELTConfigurationDoc& document = view.document();
    // Has to come before current(), which is used to pick the record.
    if (document.currentDevice < 0 || document.currentDevice >= kDeviceCount)
        return false;
    // Bound before the dialog runs, so the value goes to the device that was current when it
    // opened.
    DeviceRecord& record = document.current();
    ParameterEditDialog dialog(view.window());
    // A value the relay has not given is not shown as one: the field then
    // says why ("не считан", "не считан: нет ответа" ...).
    const DeviceValues values = record.values();
    const ParameterState state = values.parameterState(descriptor.number);
    std::string realValue;
    if (state.known())
        formatParameterValue(values, descriptor.number, descriptor.flags, realValue);
    else
        realValue = parameterStatusNote(state);
    dialog.SetContent(QString::fromStdString(formatParameterNumber(descriptor.number)),
                      QString::fromUtf8(descriptor.name), QString(), QString::fromStdString(realValue), descriptor);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record.writeParameter(descriptor.number, dialog.newValue());
    return true;
}
