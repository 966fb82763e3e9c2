/*
 * Places each child from the position and proportional size stored on it as keyed values, so those
 * must be set before layout.
 */
#include "ui/controllers/GXPopPanelControl.h"

#include <algorithm>
#include <cmath>

GXPopPanelControl::GXPopPanelControl() {
    setAcceptsFocus(false);
    setAvoidsCursor(true);
}

void GXPopPanelControl::layoutSubcontrols() {
    pf::Rect panel = frame();
    double insetX = panel.size.width * 0.05, insetY = panel.size.height * 0.05;
    pf::Rect area(panel.origin.x + insetX, panel.origin.y + insetY,
                  panel.size.width - 2 * insetX, panel.size.height - 2 * insetY);
    // Both dimensions scale with the shorter side, so a pop-up keeps its shape on wide screens: a
    // 1280 by 720 panel leaves 1152 by 648, and a size of 0.5 by 0.25 becomes 324 by 162.
    double side = std::min(area.size.width, area.size.height);
    for (auto& child : std::vector<pf::Ref<GXControl>>(subviews())) {
        pf::Value position = child->valueForKey(kGXPopUpLayoutPreferredPositionKey);
        pf::Value size = child->valueForKey(kGXProportionalSizeKey);
        // A child lacking either value keeps its present frame.
        if (!position.isNumber() || !size.isDictionary()) continue;
        auto bits = uint32_t(position.intValue());
        double w = std::round(side * size["width"].doubleValue());
        double h = std::round(side * size["height"].doubleValue());
        double x, y;
        // Position 9 is 8 + 1, right and top. Left and right together match neither case and
        // centre.
        switch (bits & 0x0C) {
        case kGXPopUpPositionRight: x = area.origin.x + area.size.width - w; break;
        case kGXPopUpPositionLeft: x = area.origin.x; break;
        default: x = area.origin.x + std::round((area.size.width - w) * 0.5);
        }
        // y grows upwards: the bottom of the area is its origin.
        switch (bits & 0x03) {
        case kGXPopUpPositionBottom: y = area.origin.y; break;
        case kGXPopUpPositionTop: y = area.origin.y + area.size.height - h; break;
        default: y = area.origin.y + std::round((area.size.height - h) * 0.5);
        }
        child->setFrame({x, y, w, h});
    }
}
