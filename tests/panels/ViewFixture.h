// A document and the right-hand view on a given profile, shown on screen, with
// helpers to reach a panel and to look at what the view shows.
#pragma once

// The core headers come before any Qt header.
#include "model/CZELTConfigurationDoc.h"

#include "views/CZELTConfigurationView.h"

#include <QImage>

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

// Pixels of `image` inside `area` whose colour is within `tolerance` of
// `colour` in every channel.
int countPixels(const QImage& image, const QRect& area, QColor colour, int tolerance = 40);
