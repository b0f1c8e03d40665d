// The parameter and oscillogram files of a DeviceRecord.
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

OscillogramFileResult DeviceRecord::loadOscillogramFile(const std::string& path) {
    ScopeTraces traces = scope.traces;
    const OscillogramFileResult result = ::loadOscillogramFile(path, traces);
    if (result.ok()) {
        scope.traces = std::move(traces);
        oscillogramFileName = path;
    }
    return result;
}

OscillogramFileResult DeviceRecord::saveOscillogramFile(const std::string& path) {
    const OscillogramFileResult result = ::saveOscillogramFile(path, scope.traces);
    if (result.ok())
        oscillogramFileName = path;
    return result;
}
