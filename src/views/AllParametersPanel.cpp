/*
 * Shows all catalogue rows of the device chosen by Activate and lays a parameter file's values
 * over them. Refresh copies the device's values once, then showRow brings the texts up to date and
 * showComparison works out the differences, the marks and the state of the write button. Compared
 * files are kept per device, so switching devices brings each one's own comparison back, while
 * shown_, fileTexts_, marked_ and differences_ describe only what the table displays now. Loading
 * a file, editing a row and writing the differences therefore end in Refresh, and the messages
 * after a write are based on the differences it recalculates.
 */
#include "views/AllParametersPanel.h"

#include "model/CZELTConfigurationDoc.h"
#include "model/ValueFormat.h"
#include "platform/UserPrompts.h"
#include "scope/OscilloscopePanel.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/CommissioningReportFiles.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"
#include "views/ParameterRowEdit.h"
#include "views/ProgressDialog.h"
#include "views/StaticTextDelegate.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <algorithm>

namespace {
constexpr int kControlsTop = 26;
constexpr int kControlsHeight = 22;
// The filter, the buttons and the summary share one strip, and the table starts 4 pixels below it:
// 26 + 22 + 4 = 52.
constexpr int kTableTop = kControlsTop + kControlsHeight + 4;

// Indexed by Column, so the titles must stay in the order of the enumerators.
const char* const kColumnTitles[AllParametersPanel::ColumnCount] = {
    "Номер", "Название", "Значение", "Байт", "Биты", "Диапазон", "По умолчанию", "Источник", "В файле",
};
const QColor kDifferenceColour(255, 224, 160);

// Gives the text of a column by reference, valid as long as row is. Origin is served by the
// default branch, and FileValue would land there too, so callers must stop before FileValue: its
// text is not part of a ParameterTableRow.
const std::string& field(const ParameterTableRow& row, int column) {
    switch (column) {
    case AllParametersPanel::Identifier:
        return row.identifier;
    case AllParametersPanel::Name:
        return row.name;
    case AllParametersPanel::Value:
        return row.valueText;
    case AllParametersPanel::Raw:
        return row.rawText;
    case AllParametersPanel::Bits:
        return row.bitsText;
    case AllParametersPanel::Range:
        return row.rangeText;
    case AllParametersPanel::Default:
        return row.defaultText;
    default:
        return row.originText;
    }
}
} // namespace

// Controls are created as children of the view and stay hidden until Resize shows them. The filter
// is connected before the table exists, and applyFilter uses table_, so the filter text must not
// be changed here before createTable has run.
AllParametersPanel::AllParametersPanel(CZELTConfigurationView& owner)
    : DevicePanel(owner), headingFont_(makePanelFont(14, 400)) {
    filter_ = new QLineEdit(&owner);
    filter_->setPlaceholderText(QStringLiteral("Номер или часть названия"));
    filter_->setClearButtonEnabled(true);
    owner.addControl(filter_, ControlId::ParameterFilter);
    connect(filter_, &QLineEdit::textChanged, this, &AllParametersPanel::applyFilter);
    filter_->hide();
    compare_ = createButton(ControlId::CompareButton, "Сравнить с файлом...");
    connect(compare_, &QPushButton::clicked, this, &AllParametersPanel::chooseComparisonFile);
    write_ = createButton(ControlId::WriteDifferencesButton, "Записать отличия");
    connect(write_, &QPushButton::clicked, this, &AllParametersPanel::writeDifferences);
    report_ = createButton(ControlId::ReportButton, "Отчёт о наладке...");
    connect(report_, &QPushButton::clicked, this, &AllParametersPanel::chooseReportFile);
    summary_ = new QLabel(&owner);
    owner.addControl(summary_, ControlId::ComparisonSummary);
    summary_->hide();
    createTable();
}

QPushButton* AllParametersPanel::createButton(int id, const char* label) {
    auto* button = new QPushButton(QString::fromUtf8(label), &owner());
    owner().addControl(button, id);
    button->hide();
    return button;
}

// Deleting a child widget also removes it from its parent, so the view does not delete it again.
// The panel has to go while these children still exist, as the pointers are not cleared if the
// view destroys them first.
AllParametersPanel::~AllParametersPanel() {
    delete table_;
    delete filter_;
    delete compare_;
    delete write_;
    delete report_;
    delete summary_;
}

// Creates an item for every cell up front. The other methods call item(row, column) without a null
// check and rely on this.
void AllParametersPanel::createTable() {
    table_ = new QTableWidget(kParameterCount, ColumnCount, &owner());
    owner().addControl(table_, ControlId::AllParametersTable);
    table_->setFont(makePanelFont(13));
    // Typing into a cell would change only its text, not the device's value, so editing goes
    // through editRow instead.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setWordWrap(false);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Texts are shaped once, not at every repaint of the refresh.
    table_->setItemDelegate(new StaticTextDelegate(table_));
    for (int column = 0; column < ColumnCount; ++column)
        table_->setHorizontalHeaderItem(column, new QTableWidgetItem(QString::fromUtf8(kColumnTitles[column])));
    // Widths in Column order; the last visible column is stretched over the remaining space, which
    // is Origin as long as FileValue is hidden.
    const std::array<int, ColumnCount> widths = {52, 340, 70, 44, 60, 100, 108, 170, 64};
    for (int column = 0; column < ColumnCount; ++column)
        table_->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    const QColor reservedColour(128, 128, 128);
    for (int row = 0; row < kParameterCount; ++row) {
        // A catalogue maximum of 0 marks a reserved row; showComparison uses the same test to
        // leave its file cell empty.
        const bool reserved = catalogueRow(row).maximum == 0;
        for (int column = 0; column < ColumnCount; ++column) {
            auto* item = new QTableWidgetItem;
            if (column == Value || column == Raw || column == Default || column == FileValue)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (reserved)
                item->setForeground(reservedColour);
            if (column == Name) // long names are cut at the column's edge
                item->setToolTip(QString::fromUtf8(catalogueRow(row).name));
            table_->setItem(row, column, item);
        }
    }
    table_->setColumnHidden(FileValue, true);
    connect(table_, &QTableWidget::cellActivated, this, [this](int row) { editRow(row); });
    table_->hide();
}

// The device index must be set before Refresh, which picks both the record and the compared file
// by it. The filter text is kept from one device to the next; it depends on the catalogue only, so
// it is applied here and on typing, not at every refresh.
void AllParametersPanel::Activate(std::uint8_t device, std::uint16_t) {
    deviceIndex = device;
    Resize(owner().width(), owner().height());
    Refresh();
    applyFilter();
}

// Compares with the remembered texts instead of reading the table back. shown_ starts with empty
// texts, just as new items do, so the first call fills exactly the cells that have something to
// show.
bool AllParametersPanel::showRow(int row, const ParameterTableRow& texts) {
    ParameterTableRow& shown = shown_[static_cast<std::size_t>(row)];
    bool changed = false;
    for (int column = 0; column < FileValue; ++column)
        if (field(texts, column) != field(shown, column)) {
            table_->item(row, column)->setText(qtText(field(texts, column)));
            changed = true;
        }
    shown = texts;
    return changed;
}

void AllParametersPanel::Refresh() {
    // One copy serves both the rows and the comparison, so a value arriving meanwhile cannot make
    // the texts and the marks disagree.
    const DeviceValues values = owner().document().devices[deviceIndex].values();
    for (int row = 0; row < kParameterCount; ++row)
        showRow(row, parameterTableRow(values, row));
    showComparison(values);
}

// Recalculates everything that depends on the compared file. Without a file the differences are
// empty, so the loop below also wipes the file texts and marks left by a device shown earlier.
void AllParametersPanel::showComparison(const DeviceValues& values) {
    const std::optional<ParameterValues>& file = files_[deviceIndex];
    table_->setColumnHidden(FileValue, !file);
    // The leading :: selects the free function; the member of the same name, which takes a path,
    // would hide it.
    differences_ = file ? ::compareWithFile(values, *file) : std::vector<ParameterDifference>{};
    std::array<bool, kParameterCount> differs{};
    for (const ParameterDifference& difference : differences_)
        differs[static_cast<std::size_t>(difference.row)] = true;
    for (int row = 0; row < kParameterCount; ++row) {
        const auto index = static_cast<std::size_t>(row);
        const ParameterDescriptor& descriptor = catalogueRow(row);
        const std::string fileText =
            file && descriptor.maximum != 0 ? formatValue(descriptor.flags, (*file)[index]) : std::string();
        if (fileText != fileTexts_[index]) {
            table_->item(row, FileValue)->setText(qtText(fileText));
            fileTexts_[index] = fileText;
        }
        // Called for every row, not just the differing ones, so that a row which has come to match
        // the file loses its mark.
        markRow(row, differs[index]);
    }
    const QString summary = summaryText();
    if (summary_->text() != summary)
        summary_->setText(summary);
    // Rows that differ but cannot be written do not enable the button: it needs at least one
    // writable difference and a link state of 1.
    bool anyWritable = false;
    for (const ParameterDifference& difference : differences_)
        anyWritable = anyWritable || difference.writable;
    write_->setEnabled(anyWritable && owner().document().devices[deviceIndex].linkState() == 1);
}

// The remembered flag spares nine cell updates per row when nothing changed. An empty brush gives
// the cell back its normal background.
void AllParametersPanel::markRow(int row, bool marked) {
    bool& shown = marked_[static_cast<std::size_t>(row)];
    if (shown == marked)
        return;
    shown = marked;
    for (int column = 0; column < ColumnCount; ++column)
        table_->item(row, column)->setBackground(marked ? QBrush(kDifferenceColour) : QBrush());
}

// Relies on differences_ belonging to the current device, so showComparison assigns it first. The
// count includes rows that cannot be written.
QString AllParametersPanel::summaryText() const {
    if (!files_[deviceIndex])
        return {};
    const QString name = QFileInfo(QString::fromStdString(fileNames_[deviceIndex])).fileName();
    if (differences_.empty())
        return QStringLiteral("Совпадает с файлом %1").arg(name);
    return QStringLiteral("Отличий от файла %1: %2").arg(name).arg(differences_.size());
}

// Offers the device's previous file as the starting name. A cancelled dialog yields no path and
// leaves the comparison alone.
void AllParametersPanel::chooseComparisonFile() {
    const FileDialogRequest request{"Parameter Files (*.prm)|*.prm", "prm", fileNames_[deviceIndex], false};
    if (const auto path = prompts().chooseOpenFile(request))
        compareWithFile(*path);
}

bool AllParametersPanel::compareWithFile(const std::string& path) {
    // Loaded into a local first, so a failed read cannot damage the values being compared.
    ParameterValues file{};
    const ParameterFileResult result = loadParameterFile(path, file);
    if (!result.ok()) {
        const std::string message = result.status == ParameterFileStatus::NotParameterFile
                                        ? "Файл " + path + " не является файлом параметров."
                                        : "Ошибка чтения файла " + path + ".";
        prompts().showMessage(
            {message, "Предупреждение", MessageIcon::Warning, MessageButtons::Ok, result.description()});
        return false;
    }
    files_[deviceIndex] = file;
    fileNames_[deviceIndex] = path;
    // Must follow both assignments, since the summary reads the name and the differences read the
    // values.
    Refresh();
    return true;
}

// Returns true once the writes have gone through, even if some differences remain; the message
// tells the two outcomes apart. Without a compared file it returns false silently.
bool AllParametersPanel::writeDifferences() {
    DeviceRecord& record = owner().document().devices[deviceIndex];
    if (!files_[deviceIndex])
        return false;
    // Brings differences_ up to the device's present values, so that rows which match by now are
    // not written again.
    Refresh();
    // A separate list, because each Refresh replaces differences_.
    std::vector<DeviceRecord::RowValue> rows;
    for (const ParameterDifference& difference : differences_)
        if (difference.writable)
            rows.push_back({difference.row, difference.fileValue});
    // With a link but nothing writable, done stays true and no progress window opens; the closing
    // message then names the rows that still differ.
    bool done = record.linkState() == 1;
    if (done && !rows.empty()) {
        ProgressDialog progress(owner().window());
        progress.setStepCount(static_cast<int>(rows.size()));
        done = record.writeParameterRows(rows, progress.sink());
    }
    // Needed after a failure as well, because some rows may have been written before the line
    // closed.
    Refresh();
    if (!done) {
        prompts().showMessage({"Нет связи с устройством: отличия не записаны.",
                               "Предупреждение",
                               MessageIcon::Warning,
                               MessageButtons::Ok,
                               {}});
        return false;
    }
    if (differences_.empty())
        prompts().showMessage({"Отличия записаны: устройство совпадает с файлом.",
                               "Информация",
                               MessageIcon::Information,
                               MessageButtons::Ok,
                               {}});
    else
        prompts().showMessage({"Остались отличия от файла: " + differenceIdentifiers(differences_) + ".",
                               "Предупреждение",
                               MessageIcon::Warning,
                               MessageButtons::Ok,
                               {}});
    return true;
}

void AllParametersPanel::chooseReportFile() {
    const std::string& prm = fileNames_[deviceIndex];
    // The proposed name takes over the parameter file's name without its folder and last suffix:
    // "pump.v2.prm" gives "pump.v2.pdf". Without a comparison it is empty.
    const std::string initial =
        prm.empty() ? std::string() : QFileInfo(QString::fromStdString(prm)).completeBaseName().toStdString() + ".pdf";
    const FileDialogRequest request{"PDF Files (*.pdf)|*.pdf|HTML Files (*.html)|*.html", "pdf", initial, true};
    if (const auto path = prompts().chooseSaveFile(request))
        writeReport(*path);
}

bool AllParametersPanel::writeReport(const std::string& path) {
    const DeviceRecord& record = owner().document().devices[deviceIndex];
    // Stays a null image unless the oscilloscope panel exists and holds a recording of this
    // record.
    QImage picture;
    OscilloscopePanel* scope = owner().oscilloscopePanel();
    if (scope && scopeHoldsRecording(record))
        picture = scope->plotImage(deviceIndex, 2);
    const CommissioningReport report =
        currentCommissioningReport(record, deviceIndex, files_[deviceIndex], fileNames_[deviceIndex]);
    // An empty result means success; otherwise it carries the message text and its detail.
    const auto error = saveCommissioningReport(path, report, picture);
    if (!error)
        return true;
    prompts().showMessage({error->text, "Предупреждение", MessageIcon::Warning, MessageButtons::Ok, error->detail});
    return false;
}

// Filtering follows from the textChanged signal, which is not sent when the text is the same as
// before.
void AllParametersPanel::setFilterText(const QString& filterText) { filter_->setText(filterText); }

// Rows are hidden, never removed, so a table row number remains the catalogue row number and
// refreshes reach hidden rows too.
void AllParametersPanel::applyFilter() {
    const std::string wanted = filter_->text().toStdString();
    for (int row = 0; row < kParameterCount; ++row) {
        const bool hidden = !rowMatchesFilter(catalogueRow(row), wanted);
        if (table_->isRowHidden(row) != hidden)
            table_->setRowHidden(row, hidden);
    }
}

QString AllParametersPanel::cellText(int row, Column column) const { return table_->item(row, column)->text(); }

// Tells whether the filter keeps the row, not whether it is scrolled into view.
bool AllParametersPanel::rowShown(int row) const { return !table_->isRowHidden(row); }

int AllParametersPanel::shownRowCount() const {
    int count = 0;
    for (int row = 0; row < kParameterCount; ++row)
        count += rowShown(row) ? 1 : 0;
    return count;
}

// The range is checked before the catalogue is indexed. Reserved or otherwise unwritable rows are
// ignored without a message.
void AllParametersPanel::editRow(int row) {
    if (row < 0 || row >= kParameterCount || !isWritableRow(catalogueRow(row)))
        return;
    editParameterOfCurrentDevice(owner(), catalogueRow(row));
    Refresh();
}

// Only the widgets disappear: the filter text and the compared files remain for the next Activate.
void AllParametersPanel::Hide() {
    for (QWidget* control : controls())
        control->hide();
}

void AllParametersPanel::Focus() { filter_->setFocus(); }

// The filter leads to the table; any other control, the buttons included, hands the focus back to
// the tree.
void AllParametersPanel::FocusNext(int controlId) {
    if (controlId == ControlId::ParameterFilter) {
        table_->setFocus();
        return;
    }
    emit treeFocusRequested();
}

// Only the heading is drawn here, as the controls are child widgets that paint themselves.
void AllParametersPanel::Paint(QPainter& dc) {
    drawHeadingBar(dc, owner().width(), headingFont_, QStringLiteral("Набор параметров: все параметры."),
                   kHeadingColour, kHeadingColour);
}

// Also shows the controls, so calling it for a hidden panel would bring them up over another one.
// The buttons keep fixed places, and only the filter, the summary and the table follow the size:
// for 1000 by 500 the summary is 304 wide and the table 994 by 446. The max calls keep a small
// view from producing negative sizes.
void AllParametersPanel::Resize(int cx, int cy) {
    const int width = std::max(0, cx - 6);
    filter_->setGeometry(2, kControlsTop, std::min(width, 240), kControlsHeight);
    compare_->setGeometry(248, kControlsTop, 150, kControlsHeight);
    write_->setGeometry(402, kControlsTop, 130, kControlsHeight);
    report_->setGeometry(536, kControlsTop, 150, kControlsHeight);
    summary_->setGeometry(694, kControlsTop, std::max(0, cx - 696), kControlsHeight);
    table_->setGeometry(2, kTableTop, width, std::max(0, cy - kTableTop - 2));
    for (QWidget* control : controls()) {
        control->raise();
        control->show();
    }
}

// Resize and Hide work through this list, so a control left out would be neither shown nor hidden
// with the panel.
std::array<QWidget*, 6> AllParametersPanel::controls() const {
    return {filter_, compare_, write_, report_, summary_, table_};
}
