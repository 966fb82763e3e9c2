#pragma once

#include "ui/core/controls/GXControl.h"

#include <array>

namespace vtest {

// Four screens in the quarters of one view of a 1280 by 720 screen scaled by `k` (top left, top
// right, bottom left, bottom right), each laid out in its quarter: one frame shows them side by
// side for a gallery.
inline pf::Ref<GXControl> quarterScreens(const std::array<GXControl*, 4>& screens, double k) {
    auto view = GXControl::control();
    view->setFrame({0, 0, 1280 * k, 720 * k});
    const pf::Rect quarters[] = {{0, 360 * k, 640 * k, 360 * k},
                                 {640 * k, 360 * k, 640 * k, 360 * k},
                                 {0, 0, 640 * k, 360 * k},
                                 {640 * k, 0, 640 * k, 360 * k}};
    for (size_t i = 0; i < screens.size(); ++i) {
        view->addSubview(pf::Ref<GXControl>(screens[i]));
        screens[i]->setFrame(quarters[i]);
        screens[i]->layoutSubcontrols();
    }
    return view;
}

}  // namespace vtest
