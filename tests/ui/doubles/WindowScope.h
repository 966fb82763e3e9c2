#pragma once

#include "platform/foundation/RunLoop.h"
#include "ui/core/events/GXKeyCommandControl.h"
#include "ui/core/window/GXScreen.h"
#include "ui/core/window/GXWindow.h"

#include <vector>

// The window system at 1280 x 720 for one test; every window is taken out afterwards.
class WindowScope {
public:
    WindowScope() {
        GXWindow::rootView();  // sets the window system up for the display first
        GXWindow::setMaxBounds({0, 0, 1280, 720});
        pf::RunLoop::current()->runOnce(0);
    }
    ~WindowScope() { GXWindow::_resetForTesting(); }

    static GXKeyCommandControl* root() { return GXWindow::rootView(); }
    static std::vector<pf::Ref<GXWindow>> windows() { return GXWindow::windowList(); }
};
