// main() for a shell test: HOME and XDG_CONFIG_HOME point into a temporary
// directory before the application starts, so no real profile or port
// mapping is touched.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#define ZELT_SHELL_TEST_MAIN(TestClass)                                                                                \
    int main(int argc, char** argv) {                                                                                  \
        QTemporaryDir home;                                                                                            \
        qputenv("HOME", home.path().toUtf8());                                                                         \
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());                                  \
        QApplication application(argc, argv);                                                                          \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
