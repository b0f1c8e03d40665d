// The parameter and oscillogram files of a DeviceRecord.
#include "model/DeviceRecord.h"

// The file is read into a local copy of the current values, so a failed load leaves the record
// alone and no lock is held during file access. The leading :: picks the free function; without it
// the name would resolve to this method.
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
    // parameterValues() takes one locked snapshot, so the file cannot hold a half-applied change.
    const ParameterFileResult result = ::saveParameterFile(path, parameterValues());
    if (result.ok())
        parameterFileName = path;
    return result;
}

OscillogramFileResult DeviceRecord::loadOscillogramFile(const std::string& path) {
    // The loader swaps the traces in only when the whole file is valid.
    const OscillogramFileResult result = ::loadOscillogramFile(path, scope.traces);
    if (result.ok())
        oscillogramFileName = path;
    return result;
}

OscillogramFileResult DeviceRecord::saveOscillogramFile(const std::string& path) {
    const OscillogramFileResult result = ::saveOscillogramFile(path, scope.traces);
    if (result.ok())
        oscillogramFileName = path;
    return result;
}
