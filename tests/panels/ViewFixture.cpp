/*
 * Puts a configuration view on screen for panel tests, then feeds it device data and reads back
 * its pixels. The constructor shows the view and waits for it to be exposed; a timeout only logs a
 * warning. The store helpers edit a record's own transaction in place and pass it to storeReply,
 * so values arrive without a link. The dialog helper only arms a timer and returns, so call it
 * before the code that opens the modal dialog.
 */
#include "ViewFixture.h"

#include "comm/ModbusFrames.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

ViewFixture::ViewFixture(Profile& profile, QSize size) : document(profile), view(document, profile) {
    view.resize(size);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qWarning("the view was not exposed");
}

void ViewFixture::select(int device, PanelKind kind, int subIndex) {
    view.SelectPanel(static_cast<std::uint8_t>(device), static_cast<std::uint8_t>(kind),
                     static_cast<std::uint16_t>(subIndex));
}

QImage ViewFixture::image() { return view.grab().toImage(); }

int countPixels(const QImage& image, const QRect& area, QColor colour, int tolerance) {
    int count = 0;
    // An area outside the image clips to an empty rectangle whose bottom lies above its top, so
    // the loops do not run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) <= tolerance &&
                std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

void whenModalDialogShows(std::function<void(QDialog&)> act) {
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, waited, act] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->isVisible()) {
            // Stopped before act runs: act may spin its own event loop, where the poll would fire
            // again on the same dialog.
            poll->stop();
            poll->deleteLater();
            act(*dialog);
        } else if (++*waited > 500) {
            poll->stop();
            poll->deleteLater();
            qWarning("no modal dialog showed");
        }
    });
    poll->start(10);
}

void storeStateReply(DeviceRecord& record, int byteIndex, std::uint8_t value) {
    ModbusTransaction& reply = record.transaction(TransactionKind::ReadState);
    const DeviceValues values = record.values();
    // Refills the current 32 state bytes so that the stored reply changes only the one at
    // byteIndex.
    for (int k = 0; k < 32; ++k)
        reply.reply[2 + k] = values.stateBytes[static_cast<std::size_t>(k)];
    reply.reply[2 + byteIndex] = value;
    record.storeReply(reply);
}

void storeParameterReply(DeviceRecord& record, int number, std::uint8_t value) {
    ModbusTransaction& reply = record.transaction(TransactionKind::ReadParameter);
    reply.request[kRegisterLowOffset] = static_cast<std::uint8_t>(number);
    reply.reply[kReadValueLowOffset] = value;
    record.storeReply(reply);
}

void storeAnalogReply(DeviceRecord& record, const std::array<std::int16_t, 32>& words) {
    ModbusTransaction& reply = record.transaction(TransactionKind::ReadAnalogValues);
    for (int k = 0; k < 32; ++k) {
        const auto word = static_cast<std::uint16_t>(words[static_cast<std::size_t>(k)]);
        // High byte first: -2 is 0xFFFE and is written as 0xFF, 0xFE.
        reply.reply[2 + 2 * k] = static_cast<std::uint8_t>(word >> 8);
        reply.reply[3 + 2 * k] = static_cast<std::uint8_t>(word & 0xFF);
    }
    record.storeReply(reply);
}
