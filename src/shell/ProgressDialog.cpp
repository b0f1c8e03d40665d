/*
 * Shows a small progress window and keeps the application painting while a transfer occupies the
 * user-interface thread. The transfer holds only the sink, which forwards positions to the bar and
 * pump() to the event loop. During pump() a filter on the application object swallows close
 * events, so the constructor installs it and the destructor takes it off.
 */
#include "model/DeviceRecord.h"

#include "shell/ProgressDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMainWindow>
#include <QProgressBar>

namespace {
const QPoint kScreenPosition(500, 500);
const QSize kOuterSize(280, 60);
const QRect kBarRect(12, 12, 258, 16); // (12, 12) to (270, 28)

class DialogSink : public ProgressSink {
public:
    explicit DialogSink(ProgressDialog& dialog) : dialog_(dialog) {}
    void setPosition(int position) override { dialog_.setPosition(position); }
    void pump() override { dialog_.pump(); }

private:
    ProgressDialog& dialog_;
};

// The first main window among the top-level widgets, or null, which leaves the dialog without a
// parent.
QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    return nullptr;
}
} // namespace

ProgressDialog::ProgressDialog(QWidget* owner)
    : QDialog(owner ? owner : mainWindow(), Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      sink_(std::make_unique<DialogSink>(*this)) {
    setWindowTitle(QStringLiteral("Считывание/запись параметров..."));
    setModal(false);
    bar_ = new QProgressBar(this);
    bar_->setGeometry(kBarRect);
    bar_->setRange(0, kRange);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    qApp->installEventFilter(this);
    placeWindow();
    // Lets the new window appear before the caller starts its transfer.
    pump();
}

ProgressDialog::~ProgressDialog() { qApp->removeEventFilter(this); }

void ProgressDialog::placeWindow() {
    resize(kOuterSize);
    move(kScreenPosition);
    show();
    raise();
    // Once the window manager has framed the window, keep the outer size.
    const QSize frame = frameGeometry().size() - size();
    // The fixed size applies to the client area, so the frame is taken off: a frame adding 4 x 24
    // leaves 276 x 36 of 280 x 60.
    if (!frame.isEmpty())
        setFixedSize(kOuterSize - frame);
    else
        setFixedSize(kOuterSize);
}

void ProgressDialog::setPosition(int position) { bar_->setValue(position); }

int ProgressDialog::position() const { return bar_->value(); }

void ProgressDialog::pump() {
    pumping_ = true;
    // User input is held back, not dropped; it is delivered once the normal event loop runs again.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pumping_ = false;
}

bool ProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    // The transfer below pump() runs on records the windows own: no window
    // may close before it returns.
    if (pumping_ && event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
