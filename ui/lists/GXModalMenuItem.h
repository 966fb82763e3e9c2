#pragma once

#include "ui/core/controls/GXControl.h"

#include <functional>

class GXMenuItem;

// A menu row with a mode switch at its right: Right changes the row's mode through the owner's
// block. It keeps every other event from its inner row, so the enclosing list handles Select and
// the arrows. The switch's preferred size is a normalised size; zero takes the default.
class GXModalMenuItem : public GXControl {
public:
    using OnModeSwitch = std::function<int32_t(GXModalMenuItem& row, int32_t mode)>;

    GXModalMenuItem();

    GXMenuItem* menuItem() const { return _menuItem.get(); }
    void setMenuItem(pf::Ref<GXMenuItem> item);
    GXControl* modeSwitch() const { return _modeSwitch.get(); }
    void setModeSwitch(pf::Ref<GXControl> modeSwitch);
    const OnModeSwitch& onModeSwitch() const { return _onModeSwitch; }
    void setOnModeSwitch(OnModeSwitch block) { _onModeSwitch = std::move(block); }
    int32_t mode() const { return _mode; }
    void setMode(int32_t mode) { _mode = mode; }
    pf::Size modeSwitchPreferredSize() const { return _modeSwitchPreferredSize; }
    void setModeSwitchPreferredSize(pf::Size size) { _modeSwitchPreferredSize = size; }

    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    pf::Rect focusCursorFrame() const override;

protected:
    ~GXModalMenuItem() override;

private:
    pf::Ref<GXMenuItem> _menuItem;
    pf::Ref<GXControl> _modeSwitch;
    OnModeSwitch _onModeSwitch;
    int32_t _mode = 0;
    pf::Size _modeSwitchPreferredSize;
};
