#include "model/CZELTConfigurationDoc.h"

#include "shell/ConfiguratorApp.h"

#include "shell/CMainFrame.h"
#include "shell/SettingsProfile.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>

namespace {
// The application's icon, compiled in from the hicolor PNGs of src/res.
QIcon applicationIcon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/zelt-configurator.png").arg(size), QSize(size, size));
    return icon;
}
} // namespace

ConfiguratorApp::ConfiguratorApp(int& argc, char** argv) : application_(argc, argv) {
    QApplication::setOrganizationName(QString::fromLatin1(SettingsProfile::kOrganisation));
    QApplication::setApplicationName(QString::fromLatin1(SettingsProfile::kApplication));
    QApplication::setWindowIcon(applicationIcon());
    // The installed desktop entry: Wayland desktops match the window with it.
    QGuiApplication::setDesktopFileName(QStringLiteral("ru.zelt.configurator"));
    // The program speaks Russian whatever the desktop's language, and so do
    // Qt's message boxes and file dialogs. Without the translation installed
    // they stay in English.
    qtTranslationLoaded_ = qtTranslation_.load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qt"),
                                               QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (qtTranslationLoaded_)
        QCoreApplication::installTranslator(&qtTranslation_);
}

ConfiguratorApp::~ConfiguratorApp() {
    // The frame's panels refer to the document; the document closes the
    // ports still open.
    frame_.reset();
    document_.reset();
    setPrompts(nullptr);
}

bool ConfiguratorApp::InitInstance() {
    setPrompts(&prompts_);
    profile_ = std::make_unique<SettingsProfile>();
    document_ = std::make_unique<CZELTConfigurationDoc>(*profile_);
    frame_ = std::make_unique<CMainFrame>(*document_, *profile_);
    frame_->show();
    frame_->setWindowTitle(CMainFrame::title());
    return true;
}

int ConfiguratorApp::exec() { return QApplication::exec(); }
