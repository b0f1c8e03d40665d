/*
 * Gathers a device's current settings and readings into a report and turns it into PDF or HTML
 * bytes for saving. Both formats start from the same HTML text and differ in how the picture is
 * referred to: the PDF names a document resource, the page carries the image in a data URI.
 * saveCommissioningReport picks the format from the path, builds all bytes in memory and only then
 * touches the disk.
 */
#include "views/CommissioningReportFiles.h"

#include "model/CommissioningReportHtml.h"
#include "model/DeviceRecord.h"
#include "platform/AtomicFileSave.h"

#include <QBuffer>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <ctime>

namespace {
// Used both as the image source in the HTML and as the resource's URL; the two must match or the
// PDF loses its picture.
constexpr const char* kPictureResource = "zelt-report-scope.png";
// The picture's width within an A4 page's text: in CSS pixels for a browser,
// in the rich text's units for the PDF.
constexpr int kPagePictureWidth = 640;
constexpr int kPdfPictureWidth = 560;

ReportPicture pictureFor(const QImage& picture, std::string source, int width) {
    // Scales the height with the width, multiplying before the integer division: 1120 x 700 at
    // width 560 gives 700 * 560 / 1120 = 350. A null image has width 0 and gets height 0 instead
    // of a division by zero.
    const int height = picture.width() > 0 ? picture.height() * width / picture.width() : 0;
    return {std::move(source), width, height};
}

std::string lowered(std::string text) {
    // Changes ASCII letters only, so the bytes of other UTF-8 characters in a path stay intact
    // whatever the locale.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}
} // namespace

CommissioningReport currentCommissioningReport(const DeviceRecord& record, int device,
                                               const std::optional<ParameterValues>& file,
                                               const std::string& fileName) {
    ReportSource source;
    source.deviceNumber = device;
    source.portName = record.portName();
    const std::string path = record.resolvedDevicePath();
    // The resolved path is added in brackets only when it says more than the port name does.
    if (!path.empty() && path != source.portName)
        source.portName += " (" + path + ")";
    // The choice is a zero-based list row, so row 0 is address 1.
    source.address = record.addressChoice + 1;
    source.baud = SerialPort::baudForIndex(record.speedChoice);
    source.time = std::time(nullptr);
    source.values = record.values();
    source.file = file;
    source.fileName = fileName;
    // Freshness is asked of the copy in `source`, so it describes the very values being reported.
    source.stateKnown = source.values.stateFresh() && source.values.analogFresh();
    return assembleCommissioningReport(source);
}

bool scopeHoldsRecording(const DeviceRecord& record) {
    return std::any_of(record.scope.traces.begin(), record.scope.traces.end(),
                       [](const ScopeTrace& trace) { return trace.buffer.size() > 0; });
}

bool isHtmlReportPath(const std::string& path) {
    const std::string name = lowered(path);
    const auto endsWith = [&name](const std::string& suffix) {
        // The size test comes first; for a shorter name the subtraction would wrap around.
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    return endsWith(".html") || endsWith(".htm");
}

std::vector<std::uint8_t> commissioningReportPdf(const CommissioningReport& report, const QImage& picture) {
    QByteArray bytes;
    {
        // The inner block destroys the writer and then the buffer before `bytes` is read, so the
        // PDF is finished by then.
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return {};
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        // The rich text's printing keeps a 2 cm margin of its own.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(QStringLiteral("Отчёт о наладке"));
        writer.setCreator(QStringLiteral("zelt-configurator"));
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        const ReportPicture shown = pictureFor(picture, kPictureResource, kPdfPictureWidth);
        // Registered before the HTML that refers to it is set and printed. Without a picture,
        // `shown` is left unused and the report gets a null pointer.
        if (!picture.isNull())
            document.addResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(kPictureResource)),
                                 QVariant(picture));
        document.setHtml(QString::fromStdString(commissioningReportHtml(report, picture.isNull() ? nullptr : &shown)));
        document.print(&writer);
    }
    return {bytes.begin(), bytes.end()};
}

std::string commissioningReportPage(const CommissioningReport& report, const QImage& picture) {
    if (picture.isNull())
        return commissioningReportHtml(report);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Base64 inside the page makes the HTML a single file that needs no image beside it.
    const ReportPicture shown =
        pictureFor(picture, "data:image/png;base64," + png.toBase64().toStdString(), kPagePictureWidth);
    return commissioningReportHtml(report, &shown);
}

std::optional<ReportFileError> saveCommissioningReport(const std::string& path, const CommissioningReport& report,
                                                       const QImage& picture) {
    std::vector<std::uint8_t> bytes;
    // Any path without an HTML ending gets a PDF, including one with no extension.
    if (isHtmlReportPath(path)) {
        const std::string page = commissioningReportPage(report, picture);
        bytes.assign(page.begin(), page.end());
    } else {
        bytes = commissioningReportPdf(report, picture);
        // Returning here keeps a failed conversion from replacing an existing file with an empty
        // one.
        if (bytes.empty())
            return ReportFileError{"Ошибка при записи файла " + path + ".", "Отчёт не удалось преобразовать в PDF."};
    }
    const FileSaveResult saved = saveFileAtomically(path, bytes);
    if (saved.failedStep == FileSaveStep::Done)
        return std::nullopt;
    if (saved.failedStep == FileSaveStep::Refused)
        return ReportFileError{"Ошибка при записи файла " + path + ".", "Это не обычный файл."};
    // The remaining failures carry an errno value, which strerror words for the user.
    return ReportFileError{"Ошибка при записи файла " + path + ".", std::strerror(saved.error)};
}
