#include "views/ParameterRowEdit.h"

#include "model/CZELTConfigurationDoc.h"
#include "model/DeviceValueTexts.h"
#include "views/CZELTConfigurationView.h"
#include "views/ParameterEditDialog.h"

bool editParameterOfCurrentDevice(CZELTConfigurationView& view, const ParameterDescriptor& descriptor) {
    CZELTConfigurationDoc& document = view.document();
    if (document.currentDevice < 0 || document.currentDevice >= kDeviceCount)
        return false;
    DeviceRecord& record = document.current();
    ParameterEditDialog dialog(view.window());
    std::string realValue;
    formatParameterValue(record.values(), descriptor.number, descriptor.flags, realValue);
    dialog.SetContent(QString::fromStdString(formatParameterNumber(descriptor.number)),
                      QString::fromUtf8(descriptor.name), QString(), QString::fromStdString(realValue), descriptor);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    record.writeParameter(descriptor.number, dialog.newValue());
    return true;
}
