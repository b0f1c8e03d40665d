#include "platform/LineDiagnosis.h"

// Windows tells nothing of this kind about a COM port; the open error's own
// advice (win32/OpenErrorAdvice.cpp) says what to look at.
LineDiagnosis diagnoseLine(const std::string& path, const std::string&, const std::string&) {
    LineDiagnosis diagnosis;
    diagnosis.path = path;
    return diagnosis;
}

std::string modeText(const LineDiagnosis&) { return {}; }
