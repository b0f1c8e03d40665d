/*
 * Lets the user choose one of a parameter's legal values, by list or by typing, and keeps the
 * matching raw value. The constructor builds the controls, SetContent then fills the read-only
 * fields and the list, and accept closes the dialog only when the text equals a list entry. The
 * raw value travels as item data, so typed text is matched and never parsed. Until SetContent has
 * filled the list, no text can be accepted.
 */
#include "views/ParameterEditDialog.h"

#include "model/ParameterCatalogue.h"
#include "model/ValueFormat.h"
#include "model/ValueParser.h"
#include "platform/UserPrompts.h"
#include "views/ControlIds.h"
#include "views/PanelDrawing.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

namespace {
// Dialog units of the 8-point template font: 4 units are 6 pixels across,
// 8 units are 13 pixels down.
int dluX(int units) { return units * 3 / 2; }
// Integer division drops the fraction: 139 units give 1807 / 8 = 225 pixels.
int dluY(int units) { return units * 13 / 8; }
QRect dluRect(int x, int y, int width, int height) { return {dluX(x), dluY(y), dluX(width), dluY(height)}; }

constexpr int kTemplateFontPixels = 11;
constexpr int kComboHeight = 21;
constexpr int kDroppedBottom = 400; // the dropped list reaches y = 400
// In pixels, unlike the label and field positions: the box covers 115 to 136 down, above the
// real-value field at dluY(87) = 141.
const QRect kComboRect(134, 115, 378 - 134, kComboHeight);

struct LabelPlacement {
    const char* text;
    int x, y, width, height;
};
constexpr LabelPlacement kLabels[] = {
    {"Примечание:", 7, 47, 74, 8},     {"Идентификатор:", 7, 15, 62, 8},     {"Название:", 7, 31, 59, 8},
    {"Новое значение:", 7, 75, 59, 8}, {"Реальное значение:", 7, 90, 73, 8},
};
} // namespace

ParameterEditDialog::ParameterEditDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), dialogFont_(makePanelFont(14, 400)) {
    setWindowTitle(QStringLiteral("Редактирование..."));
    // Set before the children exist, because they inherit it and the labels' size hints are
    // measured with it.
    setFont(makePanelFont(kTemplateFontPixels, 400));
    setFixedSize(dluX(258), dluY(139));
    createStaticControls();
    createValueCombo();
}

void ParameterEditDialog::createStaticControls() {
    auto* yes = new QPushButton(QStringLiteral("Да"), this);
    yes->setGeometry(dluRect(89, 112, 76, 14));
    yes->setDefault(true);
    connect(yes, &QPushButton::clicked, this, &ParameterEditDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setGeometry(dluRect(174, 112, 77, 14));
    connect(cancel, &QPushButton::clicked, this, &ParameterEditDialog::reject);

    for (const LabelPlacement& placement : kLabels) {
        auto* label = new QLabel(QString::fromUtf8(placement.text), this);
        // A label may grow only up to the field column. At x = 7 the limit is dluX(82) - 2 = 121
        // pixels, which ends at 10 + 121 = 131, just short of the fields at dluX(89) = 133.
        QRect rect = dluRect(placement.x, placement.y, placement.width, placement.height);
        // Never cut a label short when the fallback face runs wider.
        rect.setWidth(std::max(rect.width(), std::min(label->sizeHint().width(), dluX(89 - placement.x) - 2)));
        label->setGeometry(rect);
    }
    auto* line = new QFrame(this);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->setGeometry(dluRect(7, 60, 244, 8));

    identifierField_ = createField(ControlId::IdentifierField, 89, 12, 41, Qt::AlignCenter);
    nameField_ = createField(ControlId::NameField, 89, 28, 162, Qt::AlignLeft | Qt::AlignVCenter);
    notesField_ = createField(ControlId::NotesField, 89, 44, 162, Qt::AlignLeft | Qt::AlignVCenter);
    realValueField_ = createField(ControlId::RealValueField, 89, 87, 162, Qt::AlignLeft | Qt::AlignVCenter);
}

QLineEdit* ParameterEditDialog::createField(int id, int x, int y, int width, Qt::Alignment alignment) {
    auto* field = new QLineEdit(this);
    // The id becomes part of the object name, for example control1001.
    field->setObjectName(QStringLiteral("control%1").arg(id));
    field->setGeometry(dluRect(x, y, width, 13));
    field->setAlignment(alignment);
    field->setReadOnly(true);
    return field;
}

void ParameterEditDialog::createValueCombo() {
    valueCombo_ = new QComboBox(this);
    valueCombo_->setObjectName(QStringLiteral("control%1").arg(ControlId::ValueCombo));
    valueCombo_->setEditable(true);
    // Typed text is taken as typed: no completion, and Enter never adds it as an entry.
    valueCombo_->setCompleter(nullptr);
    valueCombo_->setInsertPolicy(QComboBox::NoInsert);
    valueCombo_->setFont(dialogFont_);
    valueCombo_->setGeometry(kComboRect);
}

// As many rows of the dropped list, in its own row height, as fit between the
// closed box and y = 400.
void ParameterEditDialog::fitDroppedRows() {
    QAbstractItemView* list = valueCombo_->view();
    // An empty list has no row to measure, so the closed box's height stands in; the lower bound
    // of 1 keeps the division below from dividing by zero.
    const int rowHeight = valueCombo_->count() > 0 ? std::max(1, list->sizeHintForRow(0)) : kComboHeight;
    const int frame = 2 * valueCombo_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list);
    // The box ends at 115 + 21 = 136, leaving 264 pixels less the frame. With a frame of 2 and
    // rows of 16 that is 262 / 16 = 16 rows.
    const int room = kDroppedBottom - (kComboRect.top() + kComboHeight) - frame;
    valueCombo_->setMaxVisibleItems(std::max(1, room / rowHeight));
}

void ParameterEditDialog::SetContent(const QString& identifier, const QString& name, const QString& notes,
                                     const QString& realValue, const ParameterDescriptor& descriptor) {
    identifierField_->setText(identifier);
    nameField_->setText(name);
    notesField_->setText(notes);
    realValueField_->setText(realValue);
    fillLegalValues(descriptor);
}

void ParameterEditDialog::fillLegalValues(const ParameterDescriptor& descriptor) {
    valueCombo_->clear();
    for (const LegalValue& legal : legalValues(descriptor))
        valueCombo_->addItem(QString::fromStdString(legal.text), QVariant(unsigned{legal.value}));
    // The starting entry is the descriptor's default, not the real value shown above. It is found
    // by text, so formatValue must spell a value exactly as legalValues does.
    const int preselected =
        entryMatching(QString::fromStdString(formatValue(descriptor.flags, descriptor.defaultValue)));
    // Adding to an empty combo box makes its first entry current, so -1 must be set as well;
    // otherwise a default missing from the list would leave the first value selected.
    valueCombo_->setCurrentIndex(preselected);
    if (preselected < 0)
        valueCombo_->setEditText(QString());
    // Runs after filling because it measures the first row.
    fitDroppedRows();
    // Typing replaces the preselected text at once; Enter accepts what was typed.
    valueCombo_->setFocus(Qt::OtherFocusReason);
    valueCombo_->lineEdit()->selectAll();
}

// The comparison is exact, including case and spaces; the first of several equal entries wins, and
// -1 means none.
int ParameterEditDialog::entryMatching(const QString& text) const {
    for (int entry = 0; entry < valueCombo_->count(); ++entry)
        if (valueCombo_->itemText(entry) == text)
            return entry;
    return -1;
}

void ParameterEditDialog::accept() {
    QString text = valueCombo_->currentText();
    // Entries are matched with a leading space or minus sign, so a typed "5" becomes " 5" while
    // "-5" and " 5" stay as they are. Empty text becomes a single space.
    if (!text.startsWith(QLatin1Char(' ')) && !text.startsWith(QLatin1Char('-')))
        text.prepend(QLatin1Char(' '));
    const int entry = entryMatching(text);
    if (entry < 0) {
        // Returning without QDialog::accept keeps the dialog open with the typed text, and
        // newValue_ is left unchanged.
        prompts().showMessage({kInvalidParameterValueText, "", MessageIcon::Warning, MessageButtons::Ok, ""});
        return;
    }
    // Stored before the base call closes the dialog, so the value is ready when the caller learns
    // of the acceptance.
    newValue_ = static_cast<std::uint8_t>(valueCombo_->itemData(entry).toUInt());
    QDialog::accept();
}
