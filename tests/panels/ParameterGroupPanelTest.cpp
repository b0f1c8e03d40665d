// The group panel: its two lists for a group of a device, their layout, the
// periodic refresh of changed rows only, and editing a row through the dialog.
#include "ViewFixture.h"
#include "model/DeviceValueTexts.h"
#include "model/ValueParser.h"
#include "platform/ScriptedPrompts.h"

#include "PanelTestEnvironment.h"
#include "views/ParameterEditDialog.h"
#include "views/ParameterGroupPanel.h"
#include "views/ParameterListCtrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// Puts the group panel into a 700 by 400 view, selects a device and a group, and compares the
// lists with the device records. Tests change a record directly or by storing a reply, then wait
// for the panel's own refresh to bring the change to a cell. Editing goes the other way: a row is
// activated, a callback works the modal dialog, and the record is examined afterwards. Records are
// indexed by catalogue row while descriptors carry a parameter number, so numberToRow stands
// between the two.
class ParameterGroupPanelTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    MemoryProfile profile_;
    std::unique_ptr<ViewFixture> fixture_;
    // Fetched again from each new fixture in init(); it must not be used once cleanup() has run.
    ParameterGroupPanel* panel_ = nullptr;

    DeviceRecord& record(int device) { return fixture_->document.devices[static_cast<std::size_t>(device)]; }
    // Works out the expected cell text from the record. formatParameter fills its outputs by
    // reference and only value is used here; position counts within the group, not within the
    // catalogue.
    static QString valueText(const DeviceRecord& device, int group, int position) {
        std::string number, name, value;
        const ParameterDescriptor* descriptor = nullptr;
        formatParameter(device.values(), group, position, number, name, value, descriptor);
        return QString::fromStdString(value);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ViewFixture>(profile_, QSize(700, 400));
        panel_ = fixture_->panel<ParameterGroupPanel>(PanelKind::GroupParameters);
        QVERIFY(panel_);
    }
    void cleanup() { fixture_.reset(); }

    void layoutAt400Pixels() {
        fixture_->select(0, PanelKind::GroupParameters, 2);
        // The parameter list ends at 32 + 210 = 242, three pixels above the live list at 245. That
        // one ends at 245 + 153 = 398, two pixels short of the height of 400.
        QCOMPARE(panel_->parameterList()->geometry(), QRect(2, 32, 694, 210));
        QCOMPARE(panel_->liveList()->geometry(), QRect(2, 245, 694, 153));
        QVERIFY(panel_->parameterList()->isVisible());
        QVERIFY(panel_->liveList()->isVisible());
        fixture_->select(0, PanelKind::Summary);
        QVERIFY(!panel_->parameterList()->isVisible());
        QVERIFY(!panel_->liveList()->isVisible());
    }

    void listsTheGroupOfTheSelectedDevice() {
        for (int row = 0; row < kParameterCount; ++row) {
            record(0).setParameterValue(row, 1);
            record(1).setParameterValue(row, 2);
        }
        fixture_->select(0, PanelKind::GroupParameters, 9);
        ParameterListCtrl* parameters = panel_->parameterList();
        QCOMPARE(parameters->rowCount(), groupParameterCount(9));
        QCOMPARE(parameters->cellText(0, 0), QStringLiteral("П0E"));
        QCOMPARE(parameters->cellText(0, 1), QStringLiteral("Номинал измерения тока (старшая часть)"));
        // Compares addresses: the list row must carry the catalogue entry itself, here row 92, and
        // not a copy of it.
        QCOMPARE(parameters->rowData(0), &catalogueRow(92));
        QCOMPARE(panel_->liveList()->rowCount(), 0); // "Общие параметры" has no live values
        QCOMPARE(panel_->headingText(), QStringLiteral("Набор параметров: Общие параметры."));

        fixture_->select(0, PanelKind::GroupParameters, 2);
        QCOMPARE(panel_->parameterList()->cellText(0, 2), valueText(record(0), 2, 0));
        const int liveRows = liveValueCount(2);
        QVERIFY(liveRows > 0);
        QCOMPARE(panel_->liveList()->rowCount(), liveRows);
        fixture_->select(1, PanelKind::GroupParameters, 2);
        QCOMPARE(panel_->parameterList()->rowCount(), groupParameterCount(2));
        for (int position = 0; position < groupParameterCount(2); ++position)
            QCOMPARE(panel_->parameterList()->cellText(position, 2), valueText(record(1), 2, position));
        // Guards the loop above: if the values 1 and 2 gave the same text, cells left over from
        // device 0 would pass too.
        QVERIFY(valueText(record(0), 2, 0) != valueText(record(1), 2, 0));
    }

    // A parameter the relay has not given shows no value, only the note; the
    // refresh fills the cell once a reply gives one.
    void aValueNotReadShowsNoNumber() {
        fixture_->select(4, PanelKind::GroupParameters, 2);
        ParameterListCtrl* parameters = panel_->parameterList();
        const int number = parameters->rowData(0)->number;
        QCOMPARE(parameters->cellText(0, 2), QString());
        QCOMPARE(parameters->cellText(0, 3), QStringLiteral("не считан"));
        // The reply is stored under the parameter's number, not its row. Nothing here tells the
        // panel about it, so the text has to arrive through the periodic refresh.
        storeParameterReply(record(4), number, 150);
        QTRY_COMPARE_WITH_TIMEOUT(parameters->cellText(0, 2), valueText(record(4), 2, 0), 1000);
        QVERIFY(!parameters->cellText(0, 2).isEmpty());
        QCOMPARE(parameters->cellText(0, 3), QString());
    }

    void refreshRedrawsOnlyChangedRows() {
        fixture_->select(3, PanelKind::GroupParameters, 0);
        ParameterListCtrl* parameters = panel_->parameterList();
        ParameterListCtrl* live = panel_->liveList();
        QTest::qWait(300);
        const int rows = parameters->rowCount();
        QVERIFY(rows > 2);
        std::vector<int> before(static_cast<std::size_t>(rows));
        // Taken before the idle wait, so the exact comparison further down also shows that the
        // parameter list was not redrawn while nothing changed.
        for (int row = 0; row < rows; ++row)
            before[static_cast<std::size_t>(row)] = parameters->rowPaintCount(row);
        const int liveBefore = live->totalRowPaintCount();
        QTest::qWait(300); // three refreshes with nothing changed
        QCOMPARE(live->totalRowPaintCount(), liveBefore);

        // The record wants a catalogue row: the group's first row plus 1 is row 1 of the list.
        const int changedRow = groupFirstRow(0) + 1;
        record(3).setParameterValue(changedRow, 1);
        QTRY_COMPARE_WITH_TIMEOUT(parameters->cellText(1, 2), valueText(record(3), 0, 1), 1000);
        // Leaves time for further refreshes, which would push the count of row 1 past one if its
        // changed mark were not cleared.
        QTest::qWait(200);
        for (int row = 0; row < rows; ++row)
            QCOMPARE(parameters->rowPaintCount(row), before[static_cast<std::size_t>(row)] + (row == 1 ? 1 : 0));

        storeStateReply(record(3), 2, 0xA5); // the inputs' live value
        QTRY_COMPARE_WITH_TIMEOUT(live->cellText(0, 2), QStringLiteral("0xA5"), 1000);
        QCOMPARE(live->cellText(0, 1), QStringLiteral("Состояние дискретных входов"));
    }

    void activatingARowEditsThatParameter() {
        ScopedScriptedPrompts prompts;
        fixture_->select(0, PanelKind::GroupParameters, 8);
        ParameterListCtrl* parameters = panel_->parameterList();
        const ParameterDescriptor* descriptor = parameters->rowData(2);
        QVERIFY(descriptor);
        const auto legal = legalValues(*descriptor);
        // The record gets the first legal value and the dialog the last, so at least two are
        // needed for the edit to change anything.
        QVERIFY(legal.size() > 1);
        const LegalValue chosen = legal.back();
        record(0).setParameterValue(numberToRow[descriptor->number], legal.front().value);
        QString shownIdentifier, shownRealValue;
        // Must be set up before the double click, because that call does not return until the
        // modal dialog is closed. The cast relies on the dialog being a ParameterEditDialog.
        whenModalDialogShows([&](QDialog& dialog) {
            auto& edit = static_cast<ParameterEditDialog&>(dialog);
            shownIdentifier = dialog.findChild<QLineEdit*>("control1001")->text();
            shownRealValue = dialog.findChild<QLineEdit*>("control1004")->text();
            edit.valueCombo()->setEditText(QString::fromStdString(chosen.text));
            edit.accept();
        });
        QTest::mouseClick(parameters->viewport(), Qt::LeftButton, {}, parameters->rowRect(2).center());
        QTest::mouseDClick(parameters->viewport(), Qt::LeftButton, {}, parameters->rowRect(2).center());

        QCOMPARE(shownIdentifier, parameters->cellText(2, 0));
        QCOMPARE(shownRealValue, QString::fromStdString(legal.front().text)); // what the record holds
        const int row = numberToRow[descriptor->number];
        // Accepting stores the value and marks the record for writing. The cell is then compared
        // without a wait, so it must be up to date as soon as the edit is over.
        QCOMPARE(record(0).parameterValue(row), chosen.value);
        QVERIFY(record(0).isWritePending()); // sent at the next connect
        QCOMPARE(parameters->cellText(2, 2), QString::fromStdString(chosen.text));
        QVERIFY(prompts.messages().empty());
    }

    void theDialogShowsNoValueTheRelayHasNotGiven() {
        fixture_->select(0, PanelKind::GroupParameters, 8);
        const ParameterDescriptor* descriptor = panel_->parameterList()->rowData(1);
        QVERIFY(descriptor);
        // A precondition: the record has no value for this row, which is what the dialog must
        // report.
        QCOMPARE(record(0).parameterState(numberToRow[descriptor->number]).status, ParameterStatus::NotRead);
        QString shownRealValue;
        whenModalDialogShows([&](QDialog& dialog) {
            shownRealValue = dialog.findChild<QLineEdit*>("control1004")->text();
            dialog.reject();
        });
        panel_->OnListItemActivate(1);
        QCOMPARE(shownRealValue, QStringLiteral("не считан"));
    }

    void cancelWritesNothingButRefreshes() {
        fixture_->select(0, PanelKind::GroupParameters, 8);
        // With another panel showing, only the edit handler refreshes the group panel.
        fixture_->select(0, PanelKind::Summary);
        // The hidden panel keeps its rows, so their descriptors can still be read.
        const ParameterDescriptor* descriptor = panel_->parameterList()->rowData(0);
        const int row = numberToRow[descriptor->number];
        whenModalDialogShows([&](QDialog& dialog) {
            record(0).setParameterValue(row, 3); // changed behind the panel's back
            dialog.reject();
        });
        panel_->OnListItemActivate(0);
        // The 3 stored by the callback survives the cancel, and storing it that way does not mark
        // the record for writing.
        QCOMPARE(record(0).parameterValue(row), std::uint8_t{3});
        QVERIFY(!record(0).isWritePending());
        QCOMPARE(panel_->parameterList()->cellText(0, 2), valueText(record(0), 8, 0));
        QVERIFY(panel_->parameterList()->rowChanged(0)); // refreshed while hidden, drawn when shown again
    }
};

QTEST_MAIN(ParameterGroupPanelTest)
#include "ParameterGroupPanelTest.moc"
