#include "model/DeviceRecord.h"

#include "views/ProgressDialog.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QWindow>
#include <qdrawutil.h>

namespace {
const QPoint kScreenPosition(500, 500);
const QRect kBarRect(12, 12, 258, 16); // (12, 12) to (270, 28) of the client area
constexpr int kBorder = 3;
constexpr int kCaptionHeight = 18;

class DialogSink : public ProgressSink {
public:
    explicit DialogSink(ProgressDialog& dialog) : dialog_(dialog) {}
    void setPosition(int position) override { dialog_.setPosition(position); }
    void pump() override { dialog_.pump(); }

private:
    ProgressDialog& dialog_;
};

QWidget* mainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget))
            return widget;
    return nullptr;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}
} // namespace

ProgressDialog::ProgressDialog(QWidget* owner)
    : QDialog(owner ? owner : mainWindow(), Qt::Tool | Qt::FramelessWindowHint),
      sink_(std::make_unique<DialogSink>(*this)) {
    setWindowTitle(QStringLiteral("Считывание/запись параметров..."));
    setModal(false);
    client_ = new QWidget(this);
    client_->setGeometry(kBorder, kBorder + kCaptionHeight, kOuterWidth - 2 * kBorder,
                         kOuterHeight - 2 * kBorder - kCaptionHeight);
    bar_ = new QProgressBar(client_);
    bar_->setGeometry(kBarRect);
    bar_->setRange(0, kRange);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    qApp->installEventFilter(this);
    placeWindow();
    pump();
}

ProgressDialog::~ProgressDialog() { qApp->removeEventFilter(this); }

void ProgressDialog::placeWindow() {
    setFixedSize(kOuterWidth, kOuterHeight);
    move(kScreenPosition);
    show();
    raise();
}

void ProgressDialog::setPosition(int position) { bar_->setValue(position); }

void ProgressDialog::setStepCount(int steps) { bar_->setRange(0, steps); }

int ProgressDialog::position() const { return bar_->value(); }

// Every event is delivered, user input included, so that input is consumed
// (and dropped by the filter) now instead of waiting in the queue until the
// transfer is over.
void ProgressDialog::pump() {
    pumping_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumping_ = false;
}

// A modal window opened while pumping (a message posted from a worker thread)
// keeps its input: it must be answerable, and it blocks every other window.
bool ProgressDialog::isForModalWindow(QObject* watched) const {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == this)
        return false;
    if (auto* widget = qobject_cast<QWidget*>(watched))
        return widget->window() == modal;
    return watched == modal->windowHandle();
}

bool ProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    // The transfer below pump() runs on records the windows own: no window
    // may close before it returns, and no command may start inside it.
    if (!pumping_ || isForModalWindow(watched))
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::Close) {
        event->ignore();
        return true;
    }
    if (isUserInput(event->type())) {
        // An accepted override keeps a shortcut from firing on the key.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        if (watched->isWindowType())
            ++droppedInput_;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// A raised frame and a caption in the active-title colours, as the window
// manager would draw them, but without any button.
void ProgressDialog::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    const QRect outer = rect();
    dc.fillRect(outer, palette().color(QPalette::Window));
    qDrawWinPanel(&dc, outer, palette(), false);
    const QRect caption(kBorder, kBorder, width() - 2 * kBorder, kCaptionHeight);
    dc.fillRect(caption, palette().color(QPalette::Active, QPalette::Highlight));
    QFont bold = font();
    bold.setBold(true);
    dc.setFont(bold);
    dc.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
    dc.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                dc.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, caption.width() - 8));
}
