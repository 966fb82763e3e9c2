/*
 * Searches the control tree of each window, in list order and depth first, and returns the first
 * thermal indicator found; windows without content are passed over.
 */
#pragma once

#include "system/power/HNThermalIndicatorControl.h"
#include "ui/core/window/GXWindow.h"

#include <functional>

namespace vtest {

// The thermal indicator on screen (in any window), or null.
inline HNThermalIndicatorControl* shownThermalIndicator() {
    // Held in a std::function so that the lambda can call itself on subviews.
    std::function<HNThermalIndicatorControl*(GXControl*)> find = [&](GXControl* control) -> HNThermalIndicatorControl* {
        if (auto* indicator = dynamic_cast<HNThermalIndicatorControl*>(control)) return indicator;
        for (const auto& child : control->subviews())
            if (auto* found = find(child.get())) return found;
        return nullptr;
    };
    for (const auto& window : GXWindow::windowList())
        if (window->content())
            if (auto* found = find(window->content())) return found;
    return nullptr;
}

}  // namespace vtest
