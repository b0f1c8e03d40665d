// The commissioning report of one device on disk: an A4 PDF drawn from the
// report's HTML page (with the oscilloscope's picture when given), or the
// page itself as an HTML file with the picture inside it. Either file is
// replaced whole or not at all.
#pragma once

#include "model/CommissioningReport.h"

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DeviceRecord;

// What went wrong, worded for the user: the message and its detail.
struct ReportFileError {
    std::string text;
    std::string detail;
};

// The report of `record` now (device `device` of the document), with the
// differences from `file` when there is one.
CommissioningReport currentCommissioningReport(const DeviceRecord& record, int device,
                                               const std::optional<ParameterValues>& file, const std::string& fileName);

// Whether the device's oscilloscope holds samples to show.
bool scopeHoldsRecording(const DeviceRecord& record);

// Paths ending in ".html" or ".htm" (any letter case) get the HTML page.
bool isHtmlReportPath(const std::string& path);

// The PDF's bytes: A4, the page laid out by Qt's rich text; empty on failure.
std::vector<std::uint8_t> commissioningReportPdf(const CommissioningReport& report, const QImage& picture);
// The HTML page with `picture` (when not null) as an embedded PNG.
std::string commissioningReportPage(const CommissioningReport& report, const QImage& picture);

// Writes the PDF, or the HTML page for an HTML path.
std::optional<ReportFileError> saveCommissioningReport(const std::string& path, const CommissioningReport& report,
                                                       const QImage& picture);
