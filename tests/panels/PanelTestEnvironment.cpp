#include "PanelTestEnvironment.h"

#include <QDir>

PanelTestEnvironment::PanelTestEnvironment() {
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    QDir().mkpath(configHome());
}

QString PanelTestEnvironment::configHome() const { return dir_.filePath(QStringLiteral("config")); }
