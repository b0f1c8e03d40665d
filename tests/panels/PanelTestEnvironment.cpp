/*
 * Sets the process environment for a private profile and replaces or removes the link behind a COM
 * number; the constructor has to run before code that reads HOME or XDG_CONFIG_HOME.
 */
#include "PanelTestEnvironment.h"

#include "platform/PortNames.h"

#include <QDir>
#include <QFile>

PanelTestEnvironment::PanelTestEnvironment() {
    qputenv("HOME", dir_.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", configHome().toUtf8());
    QDir().mkpath(configHome());
}

QString PanelTestEnvironment::configHome() const { return dir_.filePath(QStringLiteral("config")); }

void PanelTestEnvironment::linkPort(int comNumber, const QString& target) {
    QDir().mkpath(QString::fromStdString(portMappingDirectory()));
    // QFile::link does not overwrite an existing name, so an earlier link has to go first.
    unlinkPort(comNumber);
    QFile::link(target, QString::fromStdString(portMappingLink(comNumber)));
}

void PanelTestEnvironment::unlinkPort(int comNumber) {
    QFile::remove(QString::fromStdString(portMappingLink(comNumber)));
}
