#include "ViewFixture.h"

#include <QTest>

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
