/*
 * Builds the page by appending to one string, section by section: line, state, differences,
 * parameters and an optional picture. Texts from the report pass through escapedHtml on their way
 * in, while literals of this code, such as tags, class names and column titles, are appended as
 * they are. appendHead opens a table and the section that called it writes the rows and closes it.
 * The markup has to stay well-formed XML, so every element is closed, including empty ones.
 */
#include "model/CommissioningReportHtml.h"

#include <initializer_list>

namespace {

// The table-header-group rule lets a heading row repeat on each printed page, and
// page-break-inside keeps a row from being split between two pages. The text goes into the style
// element unescaped, so it must stay free of < and &, which XML would read as markup.
constexpr const char* kStyle = R"(body { font-family: "DejaVu Sans", sans-serif; font-size: 9pt; color: #000; }
h1 { font-size: 15pt; margin: 0 0 6pt 0; }
h2 { font-size: 11pt; margin: 10pt 0 4pt 0; }
table { border-collapse: collapse; }
th, td { border: 1px solid #555; padding: 1px 3px; text-align: left; vertical-align: top; }
th { background: #e4e4e4; white-space: nowrap; }
td.n { text-align: right; white-space: nowrap; }
td.k { white-space: nowrap; }
tr.reserved td { color: #777; }
tr.unknown td.v { font-style: italic; }
thead { display: table-header-group; }
tr { page-break-inside: avoid; }
p.note { margin: 2pt 0; }
@page { size: A4; margin: 15mm; }
)";

void appendEscaped(std::string& out, const std::string& text) { out += escapedHtml(text); }

// cssClass is inserted without escaping, so pass only literals; null gives a plain cell.
void appendCell(std::string& out, const std::string& text, const char* cssClass = nullptr) {
    out += cssClass ? std::string("<td class=\"") + cssClass + "\">" : std::string("<td>");
    appendEscaped(out, text);
    out += "</td>";
}

struct Column {
    const char* title;
    int width; // per cent of the page's width
};

// Leaves table and tbody open: the caller must end with the closing tags of both. Titles are not
// escaped. The widths of a table are percentages and should add up to 100, as in 70 + 10 + 20 for
// the line table.
void appendHead(std::string& out, std::initializer_list<Column> columns) {
    out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">\n<thead><tr>";
    for (const Column& column : columns) {
        out += "<th width=\"" + std::to_string(column.width) + "%\">";
        out += column.title;
        out += "</th>";
    }
    out += "</tr></thead>\n<tbody>\n";
}

void appendLine(std::string& out, const CommissioningReport& report) {
    out += "<h2>Линия связи</h2>\n";
    appendHead(out, {{"Порт", 70}, {"Адрес", 10}, {"Скорость", 20}});
    out += "<tr>";
    appendCell(out, report.portName);
    appendCell(out, std::to_string(report.address));
    appendCell(out, std::to_string(report.baud) + " бит/с");
    out += "</tr>\n</tbody></table>\n";
}

void appendState(std::string& out, const CommissioningReport& report) {
    out += "<h2>Состояние устройства</h2>\n";
    // Without a known state the heading is followed by a note in place of a table, so the reader
    // sees that the section was not forgotten.
    if (!report.stateKnown) {
        out += "<p class=\"note\">Состояние не получено: нет связи с устройством.</p>\n";
        return;
    }
    appendHead(out, {{"Величина", 40}, {"Значение", 60}});
    for (const ReportStateItem& item : report.state) {
        out += "<tr>";
        appendCell(out, item.name);
        appendCell(out, item.value);
        out += "</tr>\n";
    }
    out += "</tbody></table>\n";
}

void appendDifferences(std::string& out, const CommissioningReport& report) {
    out += "<h2>Сравнение с файлом</h2>\n";
    // Three endings are kept apart: no comparison made, a comparison without differences, and a
    // table of differences. An empty list alone would not tell the first two from each other.
    if (!report.compared) {
        out += "<p class=\"note\">Сравнение с файлом параметров не выполнялось.</p>\n";
        return;
    }
    out += "<p class=\"note\">Файл: ";
    appendEscaped(out, report.fileName);
    out += "</p>\n";
    if (report.differences.empty()) {
        out += "<p class=\"note\">Отличий нет: устройство совпадает с файлом.</p>\n";
        return;
    }
    out += "<p class=\"note\">Отличий: " + std::to_string(report.differences.size()) + "</p>\n";
    appendHead(out, {{"Номер", 8}, {"Название", 44}, {"На устройстве", 14}, {"В файле", 12}, {"Запись из файла", 22}});
    for (const ReportDifference& difference : report.differences) {
        out += "<tr>";
        appendCell(out, difference.identifier);
        appendCell(out, difference.name);
        appendCell(out, difference.deviceText, "n");
        appendCell(out, difference.fileText, "n");
        // writable comes from the comparison; here it only chooses the wording.
        appendCell(out, difference.writable ? "возможна" : "невозможна: вне диапазона");
        out += "</tr>\n";
    }
    out += "</tbody></table>\n";
}

void appendParameters(std::string& out, const CommissioningReport& report) {
    out += "<h2>Параметры</h2>\n";
    if (report.unknownValues > 0)
        out += "<p class=\"note\">Не считано с устройства: " + std::to_string(report.unknownValues) +
               " параметров; их значения не показаны.</p>\n";
    appendHead(out, {{"Номер", 7},
                     {"Название", 33},
                     {"Значение", 9},
                     {"Байт", 6},
                     {"Биты", 7},
                     {"Диапазон", 13},
                     {"По умолч.", 10},
                     {"Источник", 15}});
    for (const ParameterTableRow& row : report.parameters) {
        // An unread value is recognised by its text, so the row must carry kValueNotReadText
        // unchanged; trimming or translating it in one place only would lose the style. Reserved
        // rows take their own class whatever their text is.
        const bool unknown = !row.reserved && row.valueText == kValueNotReadText;
        out += row.reserved ? "<tr class=\"reserved\">" : unknown ? "<tr class=\"unknown\">" : "<tr>";
        appendCell(out, row.identifier);
        appendCell(out, row.name);
        // Two classes: n aligns the cell to the right, and v is what the rule for unknown rows
        // looks for to set this cell alone in italics.
        appendCell(out, row.valueText, "n v");
        appendCell(out, row.rawText, "n");
        appendCell(out, row.bitsText, "n");
        appendCell(out, row.rangeText, "k");
        appendCell(out, row.defaultText, "n");
        appendCell(out, row.originText);
        out += "</tr>\n";
    }
    out += "</tbody></table>\n";
}

void appendPicture(std::string& out, const ReportPicture& picture) {
    out += "<h2>Осциллограмма</h2>\n<p><img src=\"";
    // Escaped because it stands inside a quoted attribute, where a quotation mark would end the
    // value early.
    appendEscaped(out, picture.source);
    out += "\" width=\"" + std::to_string(picture.width) + "\" height=\"" + std::to_string(picture.height) +
           "\" alt=\"Осциллограмма\" /></p>\n";
}

} // namespace

// Works in a single pass over the input, so the ampersands of the entities it writes are not
// escaped again: a<b&c becomes a&lt;b&amp;c. Bytes of multi-byte UTF-8 characters are all above
// 0x7F, match no case and are copied unchanged, so Russian text stays whole.
std::string escapedHtml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            // The numeric form, because HTML 4 does not define the named entity for the
            // apostrophe.
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string commissioningReportHtml(const CommissioningReport& report, const ReportPicture* picture) {
    std::string title = "Отчёт о наладке";
    // A negative number means that the device is not named, neither in the title nor in the
    // paragraph below; 0 is a real device.
    if (report.deviceNumber >= 0)
        title += ": устройство " + std::to_string(report.deviceNumber);
    std::string out = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"ru\" xml:lang=\"ru\">\n"
                      "<head>\n<meta charset=\"utf-8\" />\n<title>";
    appendEscaped(out, title);
    out += "</title>\n<style type=\"text/css\">\n";
    out += kStyle;
    out += "</style>\n</head>\n<body>\n<h1>";
    appendEscaped(out, title);
    // The title is used twice, in the head and as the visible heading, and is escaped each time.
    out += "</h1>\n<p class=\"note\">Дата и время: ";
    appendEscaped(out, report.timeText);
    out += "</p>\n";
    if (report.deviceNumber >= 0)
        out += "<p class=\"note\">Устройство " + std::to_string(report.deviceNumber) + "</p>\n";
    appendLine(out, report);
    appendState(out, report);
    appendDifferences(out, report);
    appendParameters(out, report);
    // A null picture leaves out the whole section, heading included.
    if (picture)
        appendPicture(out, *picture);
    out += "</body>\n</html>\n";
    return out;
}
