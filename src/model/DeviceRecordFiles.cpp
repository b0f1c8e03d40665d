// The parameter file of a DeviceRecord.
#include "model/DeviceRecord.h"

ParameterFileResult DeviceRecord::loadParameterFile(const std::string& path) {
    ParameterValues values = parameterValues();
    const ParameterFileResult result = ::loadParameterFile(path, values);
    if (result.ok()) {
        setParameterValues(values);
        parameterFileName = path;
    }
    return result;
}

ParameterFileResult DeviceRecord::saveParameterFile(const std::string& path) {
    const ParameterFileResult result = ::saveParameterFile(path, parameterValues());
    if (result.ok())
        parameterFileName = path;
    return result;
}
