// The table of all 105 catalogue rows of one device in row order: identifier,
// name, value, raw byte, bits of a mask, legal range, default and where the
// value came from, reserved rows greyed. A filter text keeps the rows whose
// number or name matches. Activating a writable row (double click, Enter)
// edits it through the edit dialog; the view's timer refreshes the texts
// every 100 ms, touching only cells whose text changed.
#pragma once

#include "model/ParameterTableRow.h"
#include "views/DevicePanel.h"

#include <QFont>
#include <array>

class QLineEdit;
class QTableWidget;

class AllParametersPanel : public DevicePanel {
public:
    enum Column { Identifier, Name, Value, Raw, Bits, Range, Default, Origin, ColumnCount };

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

    QFont headingFont_;
    QTableWidget* table_ = nullptr; // child of the view, deleted by the panel
    QLineEdit* filter_ = nullptr;
    std::array<ParameterTableRow, kParameterCount> shown_{};
};
