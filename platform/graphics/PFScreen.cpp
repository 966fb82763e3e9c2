/*
 * Shows the main display as a screen whose modes are plain sizes. The screen keeps no state: its
 * methods ask PFDisplay on each call, and modes are returned as new objects, so compare them with
 * isEqual, not by pointer.
 */
#include "platform/graphics/PFScreen.h"

#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/PFScreenMode.h"

pf::Ref<PFScreen> PFScreen::mainScreen() {
    static pf::Ref<PFScreen>& screen = pf::neverDestroyed(pf::make<PFScreen>());
    return screen;
}

std::vector<pf::Ref<PFScreenMode>> PFScreen::availableModes() const {
    std::vector<pf::Ref<PFScreenMode>> modes;
    for (auto& mode : PFDisplay::mainDisplay()->availableModes())
        modes.push_back(pf::make<PFScreenMode>(pf::Size{double(mode->width()), double(mode->height())}));
    return modes;
}

pf::Ref<PFScreenMode> PFScreen::currentMode() const {
    PFDisplayMode* mode = PFDisplay::mainDisplay()->currentMode();
    // Null when the display reports no current mode.
    if (!mode) return nullptr;
    return pf::make<PFScreenMode>(pf::Size{double(mode->width()), double(mode->height())});
}

bool PFScreen::setCurrentMode(const PFScreenMode* mode) {
    if (!mode) return false;
    auto display = PFDisplay::mainDisplay();
    // The first display mode of equal size wins, whatever else sets candidates apart. Fractions
    // are cut, so 800.6 matches 800.
    for (auto& candidate : display->availableModes())
        if (candidate->width() == uint32_t(mode->size().width) && candidate->height() == uint32_t(mode->size().height))
            return display->setCurrentMode(candidate.get());
    return false;
}

pf::Rect PFScreen::bounds() const { return PFDisplay::mainDisplay()->bounds(); }
