#pragma once

#include "app/vimmera/UIHarness.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/window/GXWindow.h"

#include <vector>

namespace vtest {

// While it lives, the harness's display offers a 1920 x 1200 mode only: a display of another size
// than the 1280 x 720 interface drawn on it (scaled to fill it). The display outlives the test, so
// its modes and current mode come back when this goes, and the window follows them again.
class DisplayOfAnotherSize {
public:
    explicit DisplayOfAnotherSize(vimmera::UIHarness& ui)
        : _ui(ui), _display(GXDisplayManager::sharedInstance()->display()),
          _modes(_display->availableModes()), _mode(_display->currentMode()) {
        _display->setModes(PFDisplay::parseModes("1920x1200"), {});
        GXWindow::adjustToDisplayChange();
        _ui.runUntilIdle();
    }
    ~DisplayOfAnotherSize() {
        _display->setModes(_modes, {});
        if (_mode) (void)_display->setCurrentMode(_mode.get());
        GXWindow::adjustToDisplayChange();
        _ui.runUntilIdle();
    }
    DisplayOfAnotherSize(const DisplayOfAnotherSize&) = delete;
    DisplayOfAnotherSize& operator=(const DisplayOfAnotherSize&) = delete;

private:
    vimmera::UIHarness& _ui;
    pf::Ref<PFDisplay> _display;
    std::vector<pf::Ref<PFDisplayMode>> _modes;
    pf::Ref<PFDisplayMode> _mode;
};

}  // namespace vtest
