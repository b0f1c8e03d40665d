// A document and the right-hand view on a given profile, shown on screen, with
// helpers to reach a panel and to look at what the view shows.
#pragma once

// The core headers come before any Qt header.
#include "model/CZELTConfigurationDoc.h"

#include "views/CZELTConfigurationView.h"

#include <QImage>

#include <functional>

class QDialog;

class ViewFixture {
public:
    explicit ViewFixture(Profile& profile, QSize size = {700, 500});

    template <class Panel>
    Panel* panel(PanelKind kind) const {
        return dynamic_cast<Panel*>(view.panel(kind));
    }
    void select(int device, PanelKind kind, int subIndex = 0);
    QImage image();

    CZELTConfigurationDoc document;
    CZELTConfigurationView view;
};

// Runs `act` on the next modal dialog once it shows (polling for up to 5 s).
void whenModalDialogShows(std::function<void(QDialog&)> act);

// Stores a state, analog or parameter reply into a record as the scheduler
// would.
void storeStateReply(DeviceRecord& record, int byteIndex, std::uint8_t value);
void storeParameterReply(DeviceRecord& record, int number, std::uint8_t value);
void storeAnalogReply(DeviceRecord& record, const std::array<std::int16_t, 32>& words);

// Pixels of `image` inside `area` whose colour is within `tolerance` of
// `colour` in every channel.
int countPixels(const QImage& image, const QRect& area, QColor colour, int tolerance = 40);
