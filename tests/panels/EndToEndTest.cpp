// The configurator as a user drives it, through the tree, the panels, the
// dialogs and the commands, against simulated relays on pseudo-terminals.
#include "FrameFixture.h"
#include "model/ValueFormat.h"
#include "model/ValueParser.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"

#include "PanelTestEnvironment.h"
#include "ViewFixture.h"
#include "state/DeviceStatePanel.h"
#include "views/CControlTreeView.h"
#include "views/ConnectionPanel.h"
#include "views/ParameterEditDialog.h"
#include "views/ParameterGroupPanel.h"
#include "views/ParameterListCtrl.h"
#include "views/TreeImages.h"

#include <QComboBox>
#include <QFile>
#include <QTest>

namespace {
// An upper bound only: the QTRY checks go on as soon as their comparison holds.
constexpr int kTimeoutMs = 10000;

// Returns null when the pseudo-terminal cannot be opened, so callers check the result first. The
// caller owns the relay and keeps it for as long as the device should get replies.
std::unique_ptr<SimulatedRelay> startRelay(int address, int comNumber) {
    SimOptions options;
    options.address = address;
    auto relay = std::make_unique<SimulatedRelay>(options);
    if (!relay->startPty())
        return nullptr;
    // The COM number must lead to this relay's terminal before a test connects through it.
    PanelTestEnvironment::linkPort(comNumber, QString::fromStdString(relay->ptyPath()));
    // A current limit of 1000 tenths with one decimal shown: a full-scale word reads 100.0 A.
    relay->setParameter(0x30, 10);
    relay->setParameter(0x31, 0);
    relay->setParameter(0x32, 1);
    return relay;
}
} // namespace

// Each test works on a new window from init(), so no device is connected at its start. Relays are
// locals of the tests and are gone before cleanup() closes the window. What the relay holds is
// checked on the simulator itself, what the user sees on the panels' cells.
class EndToEndTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    std::unique_ptr<FrameFixture> app_;

    // The panels are looked up at each call. A panel of another type would make the reference cast
    // throw std::bad_cast.
    ParameterListCtrl& stateList() const {
        return *dynamic_cast<DeviceStatePanel&>(*app_->view().panel(PanelKind::State)).stateList();
    }
    ParameterGroupPanel& groupPanel() const {
        return dynamic_cast<ParameterGroupPanel&>(*app_->view().panel(PanelKind::GroupParameters));
    }
    int lamp(int device) const { return CControlTreeView::itemImage(app_->tree().deviceItem(device)); }
    bool readAll(const ScriptedPrompts& prompts) { return app_->runTransfer(CommandId::ReadDeviceParameters, prompts); }
    // Compares by parameter number and finds the catalogue row through numberToRow. Rows with a
    // maximum of 0 are passed over, because a full read leaves those parameters at 0 whatever the
    // relay holds.
    static bool valuesMatchRelay(const DeviceRecord& record, const SimulatedRelay& relay) {
        // Taken once, so that every number is compared against the same snapshot while polling
        // goes on.
        const DeviceValues values = record.values();
        for (int number = 0; number < kParameterCount; ++number)
            if (catalogueRow(numberToRow[number]).maximum != 0 && values.parameter(number) != relay.parameter(number))
                return false;
        return true;
    }

private slots:
    void init() { app_ = std::make_unique<FrameFixture>(); }
    void cleanup() { app_.reset(); }

    void oneDeviceThroughItsWholeDay() {
        ScopedScriptedPrompts prompts;
        auto relay = startRelay(1, 1);
        QVERIFY(relay);
        relay->setAnalogValue(3, 16384); // phase A at half scale

        // Connect device 0 from its connection panel with the profile's defaults.
        app_->connectDevice(0, 1);
        QCOMPARE(int(app_->record(0).linkState()), 1);
        QCOMPARE(lamp(0), int(TreeImage::GreenLamp));
        app_->selectNode(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(5, 2), QStringLiteral("Подключен"), kTimeoutMs);

        // Read all: the currents follow the simulator with its current limit.
        QVERIFY(readAll(prompts));
        QVERIFY(valuesMatchRelay(app_->record(0), *relay));
        // The amperes can appear only now: the full read brought 0x30 to 0x32, without which the
        // analog word has no scale. 16384 of 32767 at 100.0 A gives 50.0 A.
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(0, 2), QStringLiteral("50.0 A"), kTimeoutMs);
        // No command is run after this change; polling alone must bring the new word, a quarter of
        // full scale.
        relay->setAnalogValue(3, 8192);
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(0, 2), QStringLiteral("25.0 A"), kTimeoutMs);

        // The group panel shows the simulator's values.
        app_->selectGroup(0, 9);
        ParameterListCtrl& parameters = *groupPanel().parameterList();
        QCOMPARE(parameters.rowCount(), groupParameterCount(9));
        for (int position = 0; position < parameters.rowCount(); ++position) {
            // The row's descriptor links its position in the list to a parameter number, which is
            // what the simulator is asked by.
            const ParameterDescriptor* descriptor = parameters.rowData(position);
            QCOMPARE(parameters.cellText(position, 2),
                     QString::fromStdString(formatValue(descriptor->flags, relay->parameter(descriptor->number))));
        }

        // Edit one parameter through the dialog; the simulator stores it.
        const ParameterDescriptor* edited = parameters.rowData(3);
        LegalValue chosen{};
        // The loop has no break, so the last legal value that differs from the relay's present one
        // is taken.
        for (const LegalValue& legal : legalValues(*edited))
            if (legal.value != relay->parameter(edited->number))
                chosen = legal;
        // An empty text means that no legal value differed, and an edit would then prove nothing.
        QVERIFY(!chosen.text.empty());
        // The handler has to be in place before the double click below opens the dialog, since it
        // is what fills in and accepts it.
        whenModalDialogShows([&](QDialog& dialog) {
            auto& edit = static_cast<ParameterEditDialog&>(dialog);
            edit.valueCombo()->setEditText(QString::fromStdString(chosen.text));
            edit.accept();
        });
        QTest::mouseClick(parameters.viewport(), Qt::LeftButton, {}, parameters.rowRect(3).center());
        QTest::mouseDClick(parameters.viewport(), Qt::LeftButton, {}, parameters.rowRect(3).center());
        QTRY_COMPARE_WITH_TIMEOUT(int(relay->parameter(edited->number)), int(chosen.value), kTimeoutMs);

        // Save, let the device drift, load the file back and write it all.
        const std::string path = environment_.path("day.prm").toStdString();
        // The answer is queued before the command runs, because the command asks for the file name
        // while it runs.
        prompts.queueSaveFile(path);
        app_->frame.commands().run(CommandId::SaveParameterFile);
        QFile file(QString::fromStdString(path));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QCOMPARE(saved.size(), 109);
        // The file holds one byte per parameter from offset 4 on, in catalogue row order and not
        // by number, hence the way through the descriptor. XOR with 0x5A changes every value, for
        // example 0x10 to 0x4A, so a later match with the file can only come from the write.
        for (int row = 0; row < kParameterCount; ++row) {
            const ParameterDescriptor& descriptor = catalogueRow(row);
            relay->setParameter(descriptor.number, static_cast<std::uint8_t>(std::uint8_t(saved[4 + row]) ^ 0x5A));
        }
        prompts.queueOpenFile(path);
        app_->frame.commands().run(CommandId::LoadParameterFile);
        // Loading shows the file's values but sends nothing yet.
        const int shownRow = numberToRow[edited->number];
        QTRY_COMPARE_WITH_TIMEOUT(parameters.cellText(3, 2),
                                  QString::fromStdString(formatValue(edited->flags, std::uint8_t(saved[4 + shownRow]))),
                                  kTimeoutMs);
        // The simulator still holds the changed byte, which shows that the load reached the record
        // and the panel but not the line.
        QCOMPARE(int(relay->parameter(edited->number)), int(std::uint8_t(saved[4 + shownRow]) ^ 0x5A));
        QVERIFY(app_->runTransfer(CommandId::WriteDeviceParameters, prompts));
        // Only rows with BulkWriteFlag take part in the full write, so the others are not
        // compared.
        for (int row = 0; row < kParameterCount; ++row) {
            const ParameterDescriptor& descriptor = catalogueRow(row);
            if (descriptor.flags & BulkWriteFlag)
                QCOMPARE(int(relay->parameter(descriptor.number)), int(std::uint8_t(saved[4 + row])));
        }

        // The simulator falls silent: the link drops, and comes back with it.
        app_->selectNode(0, 1);
        relay->setSilent(true);
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(5, 2), QStringLiteral("Не работает"), kTimeoutMs);
        QCOMPARE(int(app_->record(0).linkState()), 0);
        app_->selectNode(0, 0);
        QCOMPARE(lamp(0), int(TreeImage::RedLamp));
        // The command follows the link: with no connection there is nothing to read from.
        QVERIFY(!app_->frame.commands().isEnabled(CommandId::ReadDeviceParameters));
        // The connect button is not pressed again; the replies alone must bring the link back.
        relay->setSilent(false);
        app_->selectNode(0, 1);
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(5, 2), QStringLiteral("Подключен"), kTimeoutMs);
        app_->selectNode(0, 0);
        QCOMPARE(lamp(0), int(TreeImage::GreenLamp));
    }

    // Values the relay does not hold are noted beside them until it confirms
    // them; a write it never confirms is told once and stays noted.
    void editsNotOnTheRelayAreNotedAndARefusedWriteIsTold() {
        ScopedScriptedPrompts prompts;
        app_->selectGroup(0, 9);
        ParameterListCtrl& parameters = *groupPanel().parameterList();
        // The relay is set up after these lookups, since its muted parameter is the one in the
        // group's second row. That is also why startRelay() is not used here.
        const ParameterDescriptor& kept = *parameters.rowData(0);
        const ParameterDescriptor& refused = *parameters.rowData(1);
        SimOptions options;
        options.mutedParameters = {refused.number};
        SimulatedRelay relay(options);
        QVERIFY(relay.startPty());
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay.ptyPath()));

        // Flipping the lowest bit makes sure the value differs from the relay's, for example 5
        // becomes 4.
        const std::uint8_t value = static_cast<std::uint8_t>(relay.parameter(kept.number) ^ 1);
        // The write is accepted without a link and kept until one exists, so row 0 reads as not
        // written while the untouched row 1 reads as not read.
        QVERIFY(app_->record(0).writeParameter(kept.number, value)); // while disconnected
        QCOMPARE(parameters.cellText(1, 3), QStringLiteral("не считан"));
        QTRY_COMPARE_WITH_TIMEOUT(parameters.cellText(0, 3), QStringLiteral("не записан"), kTimeoutMs);
        app_->connectDevice(0, 1);
        // connectDevice() has moved the tree to the connection node, so the group must be selected
        // again for its list to show.
        app_->selectGroup(0, 9);
        // The kept value goes out after connecting without another command, and its note then
        // disappears.
        QTRY_COMPARE_WITH_TIMEOUT(int(relay.parameter(kept.number)), int(value), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(parameters.cellText(0, 3), QString(), kTimeoutMs);

        // True means only that the write was accepted. The missing reply shows up later, as the
        // note in the row and as one message.
        QVERIFY(app_->record(0).writeParameter(refused.number, 1));
        QTRY_COMPARE_WITH_TIMEOUT(parameters.cellText(1, 3), QStringLiteral("не записан: нет ответа"), kTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(int(prompts.messages().size()), 1, kTimeoutMs);
        QCOMPARE(QString::fromStdString(prompts.messages()[0].text),
                 QStringLiteral("Ошибка записи параметра П%1").arg(refused.number));
    }

    void twoDevicesOnTwoRelaysAtOnce() {
        ScopedScriptedPrompts prompts;
        auto first = startRelay(1, 1);
        auto second = startRelay(2, 2);
        QVERIFY(first && second);
        first->setAnalogValue(4, 32767); // phase B full scale on the first
        // 3277 of 32767 at a limit of 100.0 A reads 10.0 A.
        second->setAnalogValue(4, 3277); // a tenth on the second
        // The two fill values show which relay a record was read from. The loop stops before 0x30
        // so that the current limits set by startRelay() stay.
        for (int number = 0; number < 0x30; ++number) {
            first->setParameter(number, 0x11);
            second->setParameter(number, 0x22);
        }

        app_->connectDevice(0, 1);
        app_->selectNode(1, 0);
        // The address is chosen while device 1's connection node is selected, because the panel
        // serves the selected device. connectDevice() then sets only port and speed.
        app_->connectionPanel().addressList()->setCurrentIndex(1); // address 2
        app_->connectDevice(1, 2);
        QCOMPARE(int(app_->record(0).linkState()), 1);
        QCOMPARE(int(app_->record(1).linkState()), 1);

        // Device 1 reads while device 0 keeps polling its own relay.
        app_->selectNode(1, 1);
        QVERIFY(readAll(prompts));
        QVERIFY(valuesMatchRelay(app_->record(1), *second));
        // Still 0 and not the first relay's 0x11: the full read of device 1 has not touched device
        // 0's record.
        QCOMPARE(int(app_->record(0).values().parameter(0)), 0);
        // Scaled only once the relay has given the limit and the decimal code.
        app_->selectNode(0, 1);
        // Device 0 is connected and polled, but its full-scale word cannot be turned into amperes
        // before the three parameters are read.
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(1, 2), QStringLiteral("не считан"), kTimeoutMs);
        QCOMPARE(stateList().cellText(1, 3), QStringLiteral("не считаны П30, П31, П32"));
        for (int number : {0x30, 0x31, 0x32})
            QVERIFY(app_->record(0).readParameter(number));

        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(1, 2), QStringLiteral("100.0 A"), kTimeoutMs);
        QCOMPARE(stateList().cellText(1, 3), QString()); // the note goes with the number's arrival
        app_->selectNode(1, 1);
        // Device 1 needs no single reads, since its limit came with the full read above.
        QTRY_COMPARE_WITH_TIMEOUT(stateList().cellText(1, 2), QStringLiteral("10.0 A"), kTimeoutMs);
        QCOMPARE(stateList().cellText(5, 2), QStringLiteral("Подключен"));
    }
};

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
