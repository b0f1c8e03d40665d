// The About box: a picture, the program's name and version, and "OK".
#pragma once

#include <QDialog>

class QLabel;

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString aboutText();
    // The picture shown at the left, drawn by code.
    static QPixmap picture();
};
