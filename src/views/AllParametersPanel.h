// The table of all 105 catalogue rows of one device in row order: identifier,
// name, value, raw byte, bits of a mask, legal range, default and where the
// value came from, reserved rows greyed. A filter text keeps the rows whose
// number or name matches. Activating a writable row (double click, Enter)
// edits it through the edit dialog; the view's timer refreshes the texts
// every 100 ms, touching only cells whose text changed.
//
// "Сравнить с файлом..." puts a parameter file's values beside the device's
// (column "В файле") and marks every differing row; the comparison follows
// the device's values at every refresh. "Записать отличия" writes the file's
// value of every differing writable row, write by write with the progress
// window, and names the rows that still differ afterwards. "Отчёт о наладке..."
// writes the device's commissioning report as a PDF or an HTML page.
#pragma once

#include "model/ParameterComparison.h"
#include "model/ParameterTableRow.h"
#include "views/DevicePanel.h"

#include <QFont>
#include <array>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

class AllParametersPanel : public DevicePanel {
public:
    enum Column { Identifier, Name, Value, Raw, Bits, Range, Default, Origin, FileValue, ColumnCount };

    explicit AllParametersPanel(CZELTConfigurationView& owner);
    ~AllParametersPanel() override;

    void Activate(std::uint8_t deviceIndex, std::uint16_t subIndex) override;
    void Refresh() override;
    void Hide() override;
    void Focus() override;
    void FocusNext(int controlId) override;
    void Paint(QPainter& dc) override;
    void Resize(int cx, int cy) override;

    // The edit dialog for catalogue row `row` when it is writable; the table
    // is refreshed whatever the answer.
    void editRow(int row);
    void setFilterText(const QString& text);

    // Asks for a parameter file and compares the current device with it; a
    // file that cannot be read is reported and the comparison left as it was.
    void chooseComparisonFile();
    bool compareWithFile(const std::string& path);
    // Writes the differing writable rows from the compared file; false when
    // the device is not connected or the line closed during the writes.
    bool writeDifferences();
    // The differences of the current device, empty without a comparison.
    const std::vector<ParameterDifference>& differences() const { return differences_; }
    bool rowMarked(int row) const { return marked_[static_cast<std::size_t>(row)]; }
    QString summaryText() const;
    // Asks for the report's file (PDF, or HTML by the chosen name) and writes
    // it; writeReport reports a failure and leaves no partial file.
    void chooseReportFile();
    bool writeReport(const std::string& path);
    QPushButton* compareButton() const { return compare_; }
    QPushButton* reportButton() const { return report_; }
    QPushButton* writeButton() const { return write_; }

    QTableWidget* table() const { return table_; }
    QLineEdit* filterEdit() const { return filter_; }
    QString cellText(int row, Column column) const;
    bool rowShown(int row) const;
    int shownRowCount() const;

private:
    void createTable();
    // Sets the cells whose text differs from the shown one; true when any did.
    bool showRow(int row, const ParameterTableRow& texts);
    void applyFilter();
    void showComparison(const DeviceValues& values);
    void markRow(int row, bool marked);
    QPushButton* createButton(int id, const char* label);
    std::array<QWidget*, 6> controls() const;

    QFont headingFont_;
    QTableWidget* table_ = nullptr; // child of the view, deleted by the panel
    QLineEdit* filter_ = nullptr;
    QPushButton* compare_ = nullptr;
    QPushButton* write_ = nullptr;
    QPushButton* report_ = nullptr;
    QLabel* summary_ = nullptr;
    std::array<ParameterTableRow, kParameterCount> shown_{};
    // Per device: the compared file's values and name.
    std::array<std::optional<ParameterValues>, 8> files_{};
    std::array<std::string, 8> fileNames_{};
    std::vector<ParameterDifference> differences_;
    std::array<bool, kParameterCount> marked_{};
    std::array<std::string, kParameterCount> fileTexts_{};
};
