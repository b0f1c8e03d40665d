// Renders the main window with each panel showing into PNG files:
//   zelt-screenshots DIR
// Runs with a private profile (HOME and XDG_CONFIG_HOME in a temporary
// directory); meant for the offscreen platform.
#include "model/CZELTConfigurationDoc.h"

#include "shell/CMainFrame.h"
#include "views/CControlTreeView.h"
#include "views/CZELTConfigurationView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

struct Shot {
    const char* file;
    int device;
    std::vector<int> path; // child positions below the device item
};

bool saveShot(CMainFrame& frame, const QString& directory, const Shot& shot)
{
    CControlTreeView* tree = frame.GetTreeView();
    QTreeWidgetItem* item = tree->deviceItem(shot.device);
    for (int child : shot.path) {
        item->setExpanded(true);
        item = item->child(child);
    }
    tree->setCurrentItem(item);
    QTest::qWait(350); // a few refresh ticks
    const QString path = QDir(directory).filePath(QString::fromLatin1(shot.file));
    const bool saved = frame.grab().save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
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

    const Shot shots[] = {
        {"summary.png", 0, {}},
        {"connection.png", 0, {0}},
        {"state.png", 0, {1}},
        {"parameter-sets.png", 0, {2}},
        {"group.png", 0, {2, 8}},
        {"oscilloscope.png", 0, {3}},
    };
    bool ok = true;
    for (const Shot& shot : shots)
        ok = saveShot(frame, directory, shot) && ok;
    return ok ? 0 : 1;
}
