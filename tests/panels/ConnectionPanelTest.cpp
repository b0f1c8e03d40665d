// The connection panel: line choices from and to the profile, connecting with
// the chosen line settings on a real pseudo-terminal, the link state texts,
// the banner, link loss against the simulated relay and the port messages.
#include "ViewFixture.h"
#include "platform/PortNames.h"
#include "platform/ScriptedPrompts.h"
#include "sim/SimulatedRelay.h"

#include "PanelTestEnvironment.h"
#include "shell/SettingsProfile.h"
#include "views/ConnectionPanel.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
// The master side of a pseudo-terminal whose slave the configurator opens.
class PtyPeer {
public:
    // Opens the master, then grants and unlocks the slave, which has to happen before anyone can
    // open it. If a step fails, the slave path stays empty, and the test checks for that. ptsname
    // returns a shared buffer, so the name is copied at once.
    PtyPeer() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0)
            slave_ = ptsname(master_);
    }
    ~PtyPeer() {
        if (master_ >= 0)
            close(master_);
    }
    QString slavePath() const { return QString::fromStdString(slave_); }
    termios lineSettings() const {
        // Zeroed first, so a failed query gives settings that cannot pass the speed check.
        termios settings{};
        tcgetattr(master_, &settings); // a master reports its slave's settings
        return settings;
    }
    // The first byte the configurator sends, or -1 within the time-out.
    int firstByte(int timeoutMs) const {
        // Takes a single byte and leaves the rest of the request unread. The result is an int so
        // that -1 stays distinct from every byte value from 0 to 255.
        pollfd ready{master_, POLLIN, 0};
        std::uint8_t byte = 0;
        if (poll(&ready, 1, timeoutMs) == 1 && read(master_, &byte, 1) == 1)
            return byte;
        return -1;
    }

private:
    int master_ = -1;
    std::string slave_;
};

const QColor kBannerRed(255, 0, 0);
const QColor kHeadingBlue(0, 0, 127);
} // namespace

// Each test works on a device index no other test uses, because `profile_` is shared by all of
// them and keeps the saved choices. A new test needs an unused index, or it may start with choices
// left by another.
class ConnectionPanelTest : public QObject {
    Q_OBJECT

    PanelTestEnvironment environment_;
    SettingsProfile profile_;
    std::unique_ptr<ViewFixture> fixture_;
    // Not owned: it belongs to the fixture, is set again by init() and must not be used once
    // `fixture_` is reset.
    ConnectionPanel* panel_ = nullptr;

    // Draws the view afresh on each call and looks for red in the strip where the banner appears.
    // More than 50 pixels are required, so a few stray ones do not count as a banner.
    bool bannerShown() { return countPixels(fixture_->image(), QRect(0, 300, 700, 60), kBannerRed) > 50; }
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Covers the two plain states, in which exactly one of the two buttons is enabled. After a
    // lost link and a new selection both are enabled, so that case is checked separately.
    void verifyConnectedEnabling(bool connected) {
        QCOMPARE(panel_->portList()->isEnabled(), !connected);
        QCOMPARE(panel_->addressList()->isEnabled(), !connected);
        QCOMPARE(panel_->speedList()->isEnabled(), !connected);
        QCOMPARE(panel_->connectButton()->isEnabled(), !connected);
        QCOMPARE(panel_->disconnectButton()->isEnabled(), connected);
    }

private slots:
    void init() {
        fixture_ = std::make_unique<ViewFixture>(profile_);
        panel_ = fixture_->panel<ConnectionPanel>(PanelKind::Connection);
        // A failed check in init() makes Qt Test skip the test function, so no test runs with a
        // null panel.
        QVERIFY(panel_);
    }
    void cleanup() {
        // The view goes before the port links, so nothing is still using a port when its link is
        // removed.
        fixture_.reset();
        for (int com = 1; com <= 9; ++com)
            PanelTestEnvironment::unlinkPort(com);
    }

    void emptyProfileShowsFirstRowsAndChoicesPersist() {
        fixture_->select(2, PanelKind::Connection);
        QCOMPARE(panel_->portList()->currentText(), QStringLiteral("COM1"));
        QCOMPARE(panel_->addressList()->currentText(), QStringLiteral("1"));
        QCOMPARE(panel_->speedList()->currentText(), QStringLiteral(" 9600"));
        QCOMPARE(panel_->speedList()->count(), 5);
        QCOMPARE(panel_->linkStateBox()->text(), QStringLiteral("Отключено"));
        QCOMPARE(panel_->protocolBox()->text(), QStringLiteral("Неизвестен"));
        verifyConnectedEnabling(false);
        QVERIFY(bannerShown());

        // The lists count from 0, and the profile stores that index: 3 stands for COM4, and 4 is
        // the last of the five speeds.
        panel_->portList()->setCurrentIndex(3);  // COM4
        panel_->speedList()->setCurrentIndex(4); // 115200
        // Saving may come after the change, so the port is waited for. The speed is then read
        // without waiting, so both must be stored by that time.
        QTRY_COMPARE_WITH_TIMEOUT(profile_.getInt(kProfileSection, "Device2_COMPort", -1), 3, 2000);
        QCOMPARE(profile_.getInt(kProfileSection, "Device2_COMSpeed", -1), 4);
        // The default of -1 comes back only when the key is absent, since a stored index is never
        // negative here.
        QCOMPARE(profile_.getInt(kProfileSection, "Device3_COMPort", -1), -1);

        // Each device shows its own choices; the lists are shared.
        fixture_->select(3, PanelKind::Connection);
        QCOMPARE(panel_->portList()->currentText(), QStringLiteral("COM1"));
        // Gives a delayed save time to happen; only then does the missing key prove that merely
        // showing a device stores nothing.
        QTest::qWait(250);
        QCOMPARE(profile_.getInt(kProfileSection, "Device3_COMPort", -1), -1);

        // The next start reads COM4 back.
        fixture_.reset();
        // A second profile object has to get the choices from storage, not from the memory of the
        // first. The old view is gone by now, so `panel_` is no longer valid and the new panel is
        // fetched separately.
        SettingsProfile nextStart;
        ViewFixture restarted(nextStart);
        QCOMPARE(int(restarted.document.devices[2].comPortChoice), 3);
        QCOMPARE(int(restarted.document.devices[2].speedChoice), 4);
        QCOMPARE(int(restarted.document.devices[3].comPortChoice), 0);
        restarted.select(2, PanelKind::Connection);
        auto* again = restarted.panel<ConnectionPanel>(PanelKind::Connection);
        QCOMPARE(again->portList()->currentText(), QStringLiteral("COM4"));
        QCOMPARE(again->speedList()->currentText(), QStringLiteral("115200"));
    }

    void connectOpensTheChosenLine() {
        PtyPeer peer;
        QVERIFY(!peer.slavePath().isEmpty());
        // The link must be in place before the click, since COM5 is opened through it.
        PanelTestEnvironment::linkPort(5, peer.slavePath());
        fixture_->select(1, PanelKind::Connection);
        panel_->portList()->setCurrentIndex(4);    // COM5
        panel_->addressList()->setCurrentIndex(6); // address 7
        panel_->speedList()->setCurrentIndex(1);   // 19200
        click(panel_->connectButton());

        DeviceRecord& record = fixture_->document.devices[1];
        QVERIFY(record.isPortOpen());
        // The peer never answers: the link is lost about 0.85 s after the
        // connect, so the banner is looked at before anything waits.
        QVERIFY(!bannerShown());
        const termios line = peer.lineSettings();
        // The line has to be 19200 baud with 8 data bits, two stop bits and no parity. A
        // pseudo-terminal carries bytes whatever the settings, so wrong ones would show only here.
        QCOMPARE(cfgetospeed(&line), speed_t(B19200));
        QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
        QVERIFY(line.c_cflag & CSTOPB);
        QVERIFY(!(line.c_cflag & PARENB));
        // Waiting here does not run the event loop, so the request must go out without its help.
        // List index 6 is address 7.
        QCOMPARE(peer.firstByte(2000), 7); // the slave address leads every request
        QCOMPARE(int(record.modbusAddress.load()), 7);

        verifyConnectedEnabling(true);
        QTRY_COMPARE_WITH_TIMEOUT(panel_->linkStateBox()->text(), QStringLiteral("Подключено"), 1000);
        QCOMPARE(panel_->protocolBox()->text(), QStringLiteral("PI-MBUS-300"));
        const QImage shown = fixture_->image();
        // Samples one pixel in each of the two heading bars, far to the right.
        QCOMPARE(shown.pixelColor(690, 10), kHeadingBlue);
        QCOMPARE(shown.pixelColor(690, 160), kHeadingBlue);
        QVERIFY(countPixels(shown, QRect(8, 26, 140, 90), kHeadingBlue) > 50); // the labels

        click(panel_->disconnectButton());
        // The port closes and the link state drops before the click returns, so neither is waited
        // for. The text box and the picture follow later.
        QVERIFY(!record.isPortOpen());
        QCOMPARE(int(record.linkState()), 0);
        verifyConnectedEnabling(false);
        QTRY_COMPARE_WITH_TIMEOUT(panel_->linkStateBox()->text(), QStringLiteral("Отключено"), 1000);
        QVERIFY(bannerShown());
    }

    void linkLossThenPortInUse() {
        ScopedScriptedPrompts prompts;
        // Local to the test and therefore gone before cleanup() runs, which is why the test
        // disconnects before it ends.
        SimulatedRelay relay;
        QVERIFY2(relay.startPty(), relay.lastError().c_str());
        PanelTestEnvironment::linkPort(1, QString::fromStdString(relay.ptyPath()));
        fixture_->select(0, PanelKind::Connection);
        click(panel_->connectButton());
        QTRY_COMPARE_WITH_TIMEOUT(panel_->linkStateBox()->text(), QStringLiteral("Подключено"), 3000);

        // The relay stops answering but its terminal stays open, so the loss can only be noticed
        // from missing replies. The port itself remains open.
        relay.setSilent(true);
        QTRY_COMPARE_WITH_TIMEOUT(panel_->linkStateBox()->text(), QStringLiteral("Отключено"), 15000);
        QCOMPARE(panel_->protocolBox()->text(), QStringLiteral("Неизвестен"));
        verifyConnectedEnabling(true); // unchanged until the panel is selected again
        QTRY_VERIFY_WITH_TIMEOUT(bannerShown(), 1000);

        fixture_->select(0, PanelKind::Connection);
        QVERIFY(panel_->connectButton()->isEnabled());
        QVERIFY(panel_->disconnectButton()->isEnabled()); // the open port can still be released
        // The record still holds its port from the first connect, so a second connect has to be
        // refused with a warning instead of opening it again.
        click(panel_->connectButton());
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages[0].text), QStringLiteral("Порт уже используется..."));
        QCOMPARE(messages[0].icon, MessageIcon::Warning);

        // Answers resume on the port that was never closed, so the link must recover without
        // another connect.
        relay.setSilent(false);
        QTRY_COMPARE_WITH_TIMEOUT(panel_->linkStateBox()->text(), QStringLiteral("Подключено"), 5000);
        click(panel_->disconnectButton());
        QVERIFY(!fixture_->document.devices[0].isPortOpen());
        verifyConnectedEnabling(false);
    }

    // The figures since connect under the lower bar: zero before, each
    // outcome of a faulty line counted while connected, kept after
    // disconnecting.
    void linkHealthFollowsTheLine() {
        ScopedScriptedPrompts prompts;
        SimOptions options;
        // A fixed seed makes the simulated faults repeatable from run to run. Dropped and
        // corrupted replies feed two different counters.
        options.seed = 5;
        options.dropProbability = 0.3;
        options.corruptProbability = 0.3;
        SimulatedRelay relay(options);
        QVERIFY2(relay.startPty(), relay.lastError().c_str());
        PanelTestEnvironment::linkPort(6, QString::fromStdString(relay.ptyPath()));
        fixture_->select(6, PanelKind::Connection);
        panel_->portList()->setCurrentIndex(5); // COM6
        QCOMPARE(panel_->linkHealthTexts(), (QStringList{"0", "0", "0", "0", "нет"}));
        const QRect figures(160, 180, 120, 100);
        // Kept as a reference picture: the later check needs the drawn figures to change, not just
        // the texts behind them.
        const QImage idle = fixture_->image().copy(figures);
        QVERIFY(countPixels(idle, idle.rect(), kHeadingBlue) > 10);

        click(panel_->connectButton());
        const DeviceRecord& record = fixture_->document.devices[6];
        // Waits for enough traffic to include at least one failure of each kind. On a time-out the
        // current figures are printed.
        QTRY_VERIFY2_WITH_TIMEOUT(record.linkHealth().transactions() >= 30 && record.linkHealth().badReplies > 0 &&
                                      record.linkHealth().noReplies > 0,
                                  qPrintable(panel_->linkHealthTexts().join(' ')), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture_->image().copy(figures) != idle, 1000);
        click(panel_->disconnectButton());
        // Read after disconnecting, when the counters no longer move. During polling, the shown
        // texts and this copy could be one exchange apart.
        const LinkHealth health = record.linkHealth();
        const QStringList shown = panel_->linkHealthTexts();
        QCOMPARE(shown.mid(0, 4), (QStringList{QString::number(health.transactions()), QString::number(health.replies),
                                               QString::number(health.badReplies), QString::number(health.noReplies)}));
        // The fifth figure starts as "нет" and must by now be a time of day.
        QVERIFY2(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(shown[4]).hasMatch(), qPrintable(shown[4]));
    }

    // "Найти устройство..." sets the address and speed to the relay that
    // answers on the chosen port, says so when none does, and stops at once
    // when cancelled.
    void findDeviceSetsTheListsToTheRelayFound() {
        ScopedScriptedPrompts prompts;
        SimOptions options;
        options.baud = 38400;
        options.address = 5;
        // Ties the relay to its own speed. A pseudo-terminal does not enforce one, so without this
        // a search at the wrong speed could succeed too.
        options.matchBaud = true;
        SimulatedRelay relay(options);
        QVERIFY2(relay.startPty(), relay.lastError().c_str());
        PanelTestEnvironment::linkPort(8, QString::fromStdString(relay.ptyPath()));
        fixture_->select(5, PanelKind::Connection);
        panel_->portList()->setCurrentIndex(7); // COM8
        QVERIFY(panel_->findDeviceButton()->isEnabled());
        click(panel_->findDeviceButton());
        // The click returns only when the search is over, so the lists can be checked at once.
        QCOMPARE(panel_->addressList()->currentText(), QStringLiteral("5"));
        QCOMPARE(panel_->speedList()->currentText(), QStringLiteral("38400"));
        // Stored as list indexes: address 5 is index 4, and 38400 is index 2 after 9600 and 19200.
        QCOMPARE(profile_.getInt(kProfileSection, "Device5_Address", -1), 4);
        QCOMPARE(profile_.getInt(kProfileSection, "Device5_COMSpeed", -1), 2);
        // A search that went on asking after it had found the relay would raise this count.
        QCOMPARE(relay.stats().requestCount(0x40), 1L);
        QVERIFY(prompts.messages().empty());
        // The search has to release the port, or the connect that follows would find it in use.
        QVERIFY(!fixture_->document.devices[5].isPortOpen());

        // Connected, the search is not offered.
        click(panel_->connectButton());
        QTRY_COMPARE_WITH_TIMEOUT(panel_->linkStateBox()->text(), QStringLiteral("Подключено"), 3000);
        QVERIFY(!panel_->findDeviceButton()->isEnabled());
        click(panel_->disconnectButton());
        QVERIFY(panel_->findDeviceButton()->isEnabled());

        relay.setSilent(true);
        click(panel_->findDeviceButton());
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages[0].text), QStringLiteral("Устройство не найдено на порту COM8"));
        // A search that finds nothing must leave the previous choices alone, although it has tried
        // others on the way.
        QCOMPARE(panel_->addressList()->currentText(), QStringLiteral("5"));

        // The relay is still silent, so requests are counted either as silenced or as meant for
        // another address. The sum before the cancelled search is the baseline.
        const long before = relay.stats().silenced + relay.stats().otherAddress;
        bool cancelled = false;
        // Armed before the click, because the progress dialog appears while the click is still
        // being handled. The flag is set only if the dialog really was a progress dialog.
        whenModalDialogShows([&cancelled](QDialog& dialog) {
            if (auto* progress = qobject_cast<QProgressDialog*>(&dialog)) {
                progress->cancel();
                cancelled = true;
            }
        });
        click(panel_->findDeviceButton());
        QVERIFY(cancelled);
        // Still the one message from the earlier failed search: cancelling is not reported as a
        // device not found.
        QCOMPARE(prompts.messages().size(), std::size_t{1});
        // Fewer than 10 further requests show that the search stopped early and did not run
        // through its remaining combinations.
        QVERIFY(relay.stats().silenced + relay.stats().otherAddress - before < 10);
        QCOMPARE(panel_->speedList()->currentText(), QStringLiteral("38400"));
    }

    void openFailureKeepsChoicesOpen() {
        ScopedScriptedPrompts prompts;
        // Links COM7 to a path that does not exist, so the port is mapped but opening it fails.
        PanelTestEnvironment::linkPort(7, environment_.path("no-such-tty"));
        fixture_->select(4, PanelKind::Connection);
        panel_->portList()->setCurrentIndex(6); // COM7
        click(panel_->connectButton());

        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messages[0].text), QStringLiteral("Ошибка открытия порта COM7"));
        const QString detail = QString::fromStdString(messages[0].detail);
        // The detail has to name the link that was tried and give the system's reason, so the user
        // can tell a wrong mapping from a busy port.
        QVERIFY2(detail.contains(QString::fromStdString(portMappingLink(7))), qPrintable(detail));
        QVERIFY2(detail.contains(QStringLiteral("No such file or directory")), qPrintable(detail));
        // A failed open must leave no half-connected state: the port is closed, the link is down
        // and the lists can be changed for another try.
        QVERIFY(!fixture_->document.devices[4].isPortOpen());
        QCOMPARE(int(fixture_->document.devices[4].linkState()), 0);
        verifyConnectedEnabling(false);
    }
};

QTEST_MAIN(ConnectionPanelTest)
#include "ConnectionPanelTest.moc"
