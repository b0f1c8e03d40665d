// The modal dialog that edits one parameter: it shows the parameter's
// identifier, name, notes and the value the record holds, and offers every
// legal value in an editable drop-down list with the default preselected. The
// dialog opens with focus in the list's text, selected, so typing replaces it.
// "Да" accepts only a text equal to one of the entries (after one space is
// put in front of a text that starts with neither a space nor '-').
#pragma once

#include <QDialog>
#include <QFont>

#include <cstdint>

class QComboBox;
class QLineEdit;
struct ParameterDescriptor;

class ParameterEditDialog : public QDialog {
    Q_OBJECT
public:
    explicit ParameterEditDialog(QWidget* parent = nullptr);

    // Fills the four fields and the list of legal values of `descriptor`.
    void SetContent(const QString& identifier, const QString& name, const QString& notes, const QString& realValue,
                    const ParameterDescriptor& descriptor);

    // The byte of the chosen entry once the dialog was accepted; 0 before.
    std::uint8_t newValue() const { return newValue_; }
    QComboBox* valueCombo() const { return valueCombo_; }

public slots:
    // "Да" or Enter: accept the text or show "Введено неверное значение параметра!".
    void accept() override;

private:
    void createStaticControls();
    QLineEdit* createField(int id, int x, int y, int width, Qt::Alignment alignment);
    void createValueCombo();
    void fillLegalValues(const ParameterDescriptor& descriptor);
    void fitDroppedRows();
    int entryMatching(const QString& text) const;

    std::uint8_t newValue_ = 0;
    QFont dialogFont_;
    QLineEdit* identifierField_ = nullptr;
    QLineEdit* nameField_ = nullptr;
    QLineEdit* notesField_ = nullptr;
    QLineEdit* realValueField_ = nullptr;
    QComboBox* valueCombo_ = nullptr;
};
