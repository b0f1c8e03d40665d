// Gives a panel test a private profile and port-mapping folder: HOME and
// XDG_CONFIG_HOME point into a temporary directory for the test's lifetime.
// linkPort makes COMn reach a given tty, as a user's mapping link would.
#pragma once

#include <QString>
#include <QTemporaryDir>

class PanelTestEnvironment {
public:
    PanelTestEnvironment();
    QString configHome() const;
    QString path(const QString& name) const { return dir_.filePath(name); }

    static void linkPort(int comNumber, const QString& target);
    static void unlinkPort(int comNumber);

private:
    QTemporaryDir dir_;
};
