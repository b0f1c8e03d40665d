// The small window that a bulk parameter transfer moves forward parameter by
// parameter. The transfer runs on the user-interface thread; while it waits for
// the device it calls pump(), which lets paint and timer events through (the
// bar and the status-bar clock stay live) and drops all user input to every
// window, so nothing the user does meanwhile is run after the transfer; no
// window can be closed until the transfer is over.
//
// The window draws its own caption and frame: it is 280 x 60 pixels outside
// and has no system menu whatever the window manager would decorate it with.
#pragma once

#include <QDialog>

#include <memory>

class ProgressSink;
class QProgressBar;

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRange = 105;
    static constexpr int kOuterWidth = 280;
    static constexpr int kOuterHeight = 60;

    // Shows at once, modeless, bar at 0. Without an owner the main window owns it.
    explicit ProgressDialog(QWidget* owner = nullptr);
    ~ProgressDialog() override;

    // What the transfer is given; it forwards to setPosition and pump.
    ProgressSink* sink() const { return sink_.get(); }

    void setPosition(int position);
    // A transfer of `steps` steps instead of one per parameter.
    void setStepCount(int steps);
    void pump();

    int position() const;
    QProgressBar* bar() const { return bar_; }
    // The area below the caption and inside the frame; the bar's parent.
    QWidget* clientArea() const { return client_; }
    // How many user input events pump() dropped (for tests and diagnostics).
    int droppedInputEvents() const { return droppedInput_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void placeWindow();
    bool isForModalWindow(QObject* watched) const;

    std::unique_ptr<ProgressSink> sink_;
    QWidget* client_ = nullptr;
    QProgressBar* bar_ = nullptr;
    bool pumping_ = false;
    int droppedInput_ = 0;
};
