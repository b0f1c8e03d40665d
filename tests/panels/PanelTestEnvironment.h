// Gives a panel test a private profile and port-mapping folder: HOME and
// XDG_CONFIG_HOME point into a temporary directory for the test's lifetime.
#pragma once

#include <QTemporaryDir>

class PanelTestEnvironment {
public:
    PanelTestEnvironment();
    QString configHome() const;

private:
    QTemporaryDir dir_;
};
