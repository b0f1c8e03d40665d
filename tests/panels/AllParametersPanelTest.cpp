// The table of all parameters: its tree node, every catalogue row once, the
// filter, the origin marks after a read, an edit and a load, and editing a
// row outside every group through the edit dialog.
#include "views/AllParametersPanel.h"

#include "FrameFixture.h"
#include "PanelTestEnvironment.h"
#include "ViewFixture.h"
#include "model/ParameterFile.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/ParameterEditDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>

namespace {
constexpr int kApvEnableRow = 75; // П50, outside every group
} // namespace

class AllParametersPanelTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    std::unique_ptr<SimulatedRelay> relay_;
    std::unique_ptr<FrameFixture> app_;

    AllParametersPanel& panel() const {
        return dynamic_cast<AllParametersPanel&>(*app_->view().panel(PanelKind::AllParameters));
    }
    void selectTable(int device) { app_->selectGroup(device, kGroupCount); }
    void doubleClickRow(int row) {
        QTableWidget* table = panel().table();
        const QRect cell = table->visualItemRect(table->item(row, AllParametersPanel::Name));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Accepts the edit dialog's last legal value once it shows.
    void acceptLastValueWhenAsked(bool& asked) {
        whenModalDialogShows([&asked](QDialog& dialog) {
            asked = true;
            auto& edit = static_cast<ParameterEditDialog&>(dialog);
            edit.valueCombo()->setCurrentIndex(edit.valueCombo()->count() - 1);
            edit.accept();
        });
    }

private slots:
    void init() { app_ = std::make_unique<FrameFixture>(); }
    void cleanup() {
        app_.reset();
        relay_.reset();
    }

    void lastNodeUnderEveryParameterSet() {
        for (int device = 0; device < kDeviceCount; ++device) {
            QTreeWidgetItem* sets = app_->tree().deviceItem(device)->child(2);
            QCOMPARE(sets->childCount(), kGroupCount + 1);
            for (int group = 0; group < kGroupCount; ++group)
                QCOMPARE(sets->child(group)->text(0), QString::fromUtf8(parameterGroups()[group].title));
            QCOMPARE(sets->child(kGroupCount)->text(0), QStringLiteral("Все параметры"));
            QCOMPARE(app_->tree().deviceItem(device)->child(3)->text(0), QStringLiteral("Осциллограф"));
        }
        for (int row = 0; row < kParameterCount; ++row)
            app_->record(3).setParameterValue(row, static_cast<std::uint8_t>(row));
        selectTable(3);
        QCOMPARE(int(app_->view().currentPanel()), panelIndex(PanelKind::AllParameters));
        QCOMPARE(app_->document.currentDevice, 3);
        QVERIFY(panel().table()->isVisible());
        QCOMPARE(panel().table()->rowCount(), kParameterCount);
        QCOMPARE(panel().shownRowCount(), kParameterCount);
        for (int row = 0; row < kParameterCount; ++row) {
            const ParameterTableRow texts = parameterTableRow(app_->record(3).values(), row);
            QCOMPARE(panel().cellText(row, AllParametersPanel::Identifier),
                     QString::fromStdString(texts.identifier));
            QCOMPARE(panel().cellText(row, AllParametersPanel::Value),
                     QString::fromStdString(texts.valueText));
            QCOMPARE(panel().cellText(row, AllParametersPanel::Raw), QString::fromStdString(texts.rawText));
        }
        QCOMPARE(panel().cellText(92, AllParametersPanel::Identifier), QStringLiteral("П0E"));
        QCOMPARE(panel().cellText(8, AllParametersPanel::Range), QStringLiteral("резерв"));
        app_->selectNode(3, 1);
        QVERIFY(!panel().table()->isVisible());
        QVERIFY(!panel().filterEdit()->isVisible());
    }

    void filterKeepsMatchingRows_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("number") << "1A" << QList<int>{24};
        QTest::newRow("identifier") << "п0e" << QList<int>{92};
        QTest::newRow("name part") << "апв" << QList<int>{75, 76, 77, 78, 79, 80, 81};
        QTest::newRow("nothing") << "нет такого" << QList<int>{};
    }
    void filterKeepsMatchingRows() {
        QFETCH(QString, filter);
        QFETCH(QList<int>, rows);
        selectTable(0);
        panel().filterEdit()->insert(filter); // as typed (keyClicks takes Latin-1 only)
        QList<int> shown;
        for (int row = 0; row < kParameterCount; ++row)
            if (panel().rowShown(row))
                shown.append(row);
        QCOMPARE(shown, rows);
        panel().filterEdit()->clear();
        QCOMPARE(panel().shownRowCount(), kParameterCount);
    }

    void originAfterEditAndLoad() {
        ScopedScriptedPrompts prompts;
        selectTable(0);
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Origin), QStringLiteral("не считан"));
        bool asked = false;
        acceptLastValueWhenAsked(asked);
        doubleClickRow(kApvEnableRow); // a row no group lists
        QVERIFY(asked);
        QCOMPARE(int(app_->record(0).parameterValue(kApvEnableRow)), 3);
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Value), QStringLiteral(" 3"));
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Bits), QStringLiteral("11"));
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Origin), QStringLiteral("не записан"));

        QTemporaryDir folder;
        ParameterValues file{};
        file[40] = 7;
        const auto bytes = encodeParameterFile(file);
        const std::string path = folder.filePath("set.prm").toStdString();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        QVERIFY(app_->record(0).loadParameterFile(path).ok());
        QTRY_COMPARE_WITH_TIMEOUT(panel().cellText(40, AllParametersPanel::Value), QStringLiteral(" 7"),
                                  1000);
        QCOMPARE(panel().cellText(40, AllParametersPanel::Origin), QStringLiteral("загружен, не записан"));
        QVERIFY(prompts.messages().empty());
    }

    void reservedRowOpensNoDialog() {
        selectTable(0);
        bool asked = false;
        acceptLastValueWhenAsked(asked);
        doubleClickRow(8); // a dialog would be answered before the click returns
        QVERIFY(!asked);
        QCOMPARE(int(app_->record(0).parameterState(8).status), int(ParameterStatus::NotRead));
        doubleClickRow(24); // a writable row answers the armed watcher
        QVERIFY(asked);
        QCOMPARE(int(app_->record(0).parameterValue(24)), 250);
    }

    void originAfterReadAndConfirmedWrite() {
        relay_ = std::make_unique<SimulatedRelay>();
        QVERIFY(relay_->startPty());
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay_->ptyPath()));
        app_->connectDevice(0, 1);
        QTRY_VERIFY_WITH_TIMEOUT(app_->record(0).linkState() == 1, 3000);
        relay_->setParameter(0x50, 2);
        selectTable(0);
        QVERIFY(app_->record(0).readParameter(0x50));
        QTRY_COMPARE_WITH_TIMEOUT(panel().cellText(kApvEnableRow, AllParametersPanel::Origin),
                                  QStringLiteral("считан"), 1000);
        QCOMPARE(panel().cellText(kApvEnableRow, AllParametersPanel::Bits), QStringLiteral("10"));

        bool asked = false;
        acceptLastValueWhenAsked(asked);
        doubleClickRow(kApvEnableRow);
        QVERIFY(asked);
        QTRY_COMPARE_WITH_TIMEOUT(panel().cellText(kApvEnableRow, AllParametersPanel::Origin),
                                  QStringLiteral("записан"), 3000);
        QCOMPARE(int(relay_->parameter(0x50)), 3);
    }
};

QTEST_MAIN(AllParametersPanelTest)
#include "AllParametersPanelTest.moc"
