// Renders the main window with each panel showing into PNG files:
//   zelt-screenshots DIR
// Device 0 is connected, through its connection panel, to a simulated relay
// whose pseudo-terminal is mapped to COM1, and its parameters are read, so
// the panels show live values. Runs with a private profile (HOME and
// XDG_CONFIG_HOME in a temporary directory); meant for the offscreen platform.
#include "model/CZELTConfigurationDoc.h"
#include "platform/PortNames.h"
#include "sim/SimulatedRelay.h"

#include "scope/OscilloscopePanel.h"
#include "shell/AboutDialog.h"
#include "shell/CMainFrame.h"
#include "views/AllParametersPanel.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"
#include "views/ControlIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

struct Shot {
    const char* file;
    int device;
    std::vector<int> path; // child positions below the device item
    bool record = false;   // record traces before the shot
};

QTreeWidgetItem* select(CMainFrame& frame, int device, const std::vector<int>& path) {
    CControlTreeView* tree = frame.GetTreeView();
    QTreeWidgetItem* item = tree->deviceItem(device);
    for (int child : path) {
        item->setExpanded(true);
        item = item->child(child);
    }
    tree->setCurrentItem(item);
    return item;
}

// Maps COM1 to the relay's line and presses "Подключить" on device 0's
// connection panel; then reads all parameters.
bool connectDevice0(CMainFrame& frame, const SimulatedRelay& relay) {
    std::filesystem::create_directories(portMappingDirectory());
    std::error_code ignored;
    std::filesystem::remove(portMappingLink(1), ignored);
    std::filesystem::create_symlink(relay.ptyPath(), portMappingLink(1), ignored);

    select(frame, 0, {0});
    QWidget* connect = frame.GetConfigurationView()->findControl(ControlId::ConnectButton);
    if (!connect)
        return false;
    QTest::mouseClick(connect, Qt::LeftButton);
    DeviceRecord& record = frame.GetConfigurationDoc()->devices[0];
    for (int wait = 0; wait < 100 && record.linkState() != 1; ++wait)
        QTest::qWait(20);
    return record.linkState() == 1 && record.readAllParameters(nullptr);
}

void click(CMainFrame& frame, int id) {
    if (QWidget* control = frame.GetConfigurationView()->findControl(id))
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(control->width() / 2, control->height() / 2));
}

// Records two traces for a few seconds so that the plot shows a picture.
void recordTraces(CMainFrame& frame) {
    click(frame, ControlId::FirstTraceEnable);
    click(frame, ControlId::FirstTraceActive);
    click(frame, ControlId::FirstTraceEnable + 1);
    if (auto* source =
            qobject_cast<QComboBox*>(frame.GetConfigurationView()->findControl(ControlId::FirstTraceSource + 1))) {
        source->setCurrentIndex(4);
        emit source->activated(4);
    }
    if (auto* scope = dynamic_cast<OscilloscopePanel*>(frame.GetConfigurationView()->panel(PanelKind::Oscilloscope))) {
        scope->setTraceColour(0, 0x0000C0); // red
        scope->setTraceColour(1, 0xC00000); // blue
    }
    click(frame, ControlId::StartButton);
    QTest::qWait(6000);
}

bool saveShot(CMainFrame& frame, const QString& directory, const Shot& shot) {
    select(frame, shot.device, shot.path);
    QTest::qWait(350); // a few refresh ticks
    if (shot.record)
        recordTraces(frame);
    // qWait never lets the event loop go idle, where the enabling is updated.
    frame.updateCommandStates();
    const QString path = QDir(directory).filePath(QString::fromLatin1(shot.file));
    const bool saved = frame.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

// The table of all parameters, then compared with a reference file that differs
// from the relay in three rows.
bool saveComparisonShot(CMainFrame& frame, const QString& directory, const QString& filePath) {
    DeviceRecord& record = frame.GetConfigurationDoc()->devices[0];
    ParameterValues reference = record.parameterValues();
    reference[1] = 25;
    reference[41] = 20;
    reference[75] = 3;
    if (!saveParameterFile(filePath.toStdString(), reference).ok())
        return false;
    // The table wants a wide window: all its columns in view.
    const QSize size = frame.size();
    frame.resize(1420, size.height());
    select(frame, 0, {2, 10});
    bool ok = saveShot(frame, directory, {"all-parameters.png", 0, {2, 10}});
    auto* table = dynamic_cast<AllParametersPanel*>(frame.GetConfigurationView()->panel(PanelKind::AllParameters));
    if (!table || !table->compareWithFile(filePath.toStdString()))
        return false;
    table->setFilterText(QString());
    table->table()->scrollToItem(table->table()->item(41, 0));
    ok = saveShot(frame, directory, {"comparison.png", 0, {2, 10}}) && ok;
    frame.resize(size);
    return ok;
}

// The commissioning report of device 0 (the comparison and the recording
// included): its first and last A4 page, drawn by poppler's pdftoppm.
bool saveReportPages(CMainFrame& frame, const QString& directory, const QString& scratch) {
    auto* table = dynamic_cast<AllParametersPanel*>(frame.GetConfigurationView()->panel(PanelKind::AllParameters));
    const QString pdf = QDir(scratch).filePath(QStringLiteral("report.pdf"));
    if (!table || !table->writeReport(pdf.toStdString()))
        return false;
    const QString prefix = QDir(scratch).filePath(QStringLiteral("page"));
    if (QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "80", "-png", pdf, prefix}) != 0) {
        std::fprintf(stderr, "pdftoppm failed (poppler-utils: scripts/install-deps)\n");
        return false;
    }
    const QStringList pages = QDir(scratch).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    if (pages.isEmpty())
        return false;
    bool ok = true;
    for (const auto& [page, name] :
         {std::pair{pages.first(), "report-page.png"}, std::pair{pages.last(), "report-last-page.png"}}) {
        const QString path = QDir(directory).filePath(QString::fromLatin1(name));
        QFile::remove(path);
        const bool copied = QFile::copy(QDir(scratch).filePath(page), path);
        std::printf("%s %s\n", copied ? "wrote" : "FAILED", qPrintable(path));
        ok = copied && ok;
    }
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: zelt-screenshots DIR\n");
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(directory);

    MemoryProfile profile;
    CZELTConfigurationDoc document(profile);
    document.devices[0].parameterFileName = "/home/engineer/relays/pump-station-3.prm";
    CMainFrame frame(document, profile);
    frame.show();
    frame.setWindowTitle(CMainFrame::title());
    QTest::qWait(200);

    SimulatedRelay relay;
    if (!relay.startPty() || !connectDevice0(frame, relay))
        std::fprintf(stderr, "device 0 not connected; the panels show no live values\n");

    const Shot shots[] = {
        {"summary.png", 0, {}},         {"connection.png", 0, {0}}, {"state.png", 0, {1}},
        {"parameter-sets.png", 0, {2}}, {"group.png", 0, {2, 2}},   {"oscilloscope.png", 0, {3}, true},
    };
    bool ok = true;
    for (const Shot& shot : shots)
        ok = saveShot(frame, directory, shot) && ok;
    ok = saveComparisonShot(frame, directory, home.filePath(QStringLiteral("pump-station-3.prm"))) && ok;
    ok = saveReportPages(frame, directory, home.path()) && ok;
    AboutDialog about(&frame);
    about.show();
    QTest::qWait(50);
    const QString aboutPath = QDir(directory).filePath(QStringLiteral("about.png"));
    ok = about.grab().save(aboutPath) && ok;
    std::printf("wrote %s\n", qPrintable(aboutPath));
    document.devices[0].disconnect();
    return ok ? 0 : 1;
}
