// A commissioning report as one self-contained, well-formed XHTML page
// (UTF-8, Russian, styled for A4 print): heading, device and line, time,
// the decoded state, the differences from the compared file, the parameter
// table and, when given, the oscilloscope's picture.
#pragma once

#include "model/CommissioningReport.h"

#include <string>

struct ReportPicture {
    std::string source; // the img element's src: a data: URL or a resource name
    int width = 0;      // as shown, in CSS pixels
    int height = 0;
};

// `text` with &, <, >, " and ' replaced by their entities.
std::string escapedHtml(const std::string& text);

std::string commissioningReportHtml(const CommissioningReport& report, const ReportPicture* picture = nullptr);
