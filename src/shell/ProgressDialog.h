// The small window that a bulk parameter transfer moves forward parameter by
// parameter. The transfer runs on the user-interface thread; while it waits for
// the device it calls pump(), which lets paint and timer events through (the
// bar and the status-bar clock stay live) but no user input, and keeps any
// window from being closed until the transfer is over.
#pragma once

#include <QDialog>

#include <memory>

class ProgressSink;
class QProgressBar;

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRange = 105;

    // Shows at once, modeless, bar at 0. Without an owner the main window owns it.
    explicit ProgressDialog(QWidget* owner = nullptr);
    ~ProgressDialog() override;

    // What the transfer is given; it forwards to setPosition and pump.
    ProgressSink* sink() const { return sink_.get(); }

    void setPosition(int position);
    void pump();

    int position() const;
    QProgressBar* bar() const { return bar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeWindow();

    std::unique_ptr<ProgressSink> sink_;
    QProgressBar* bar_ = nullptr;
    bool pumping_ = false;
};
