#pragma once

#include "ui/controls/GXPanelControl.h"

class GXHeaderControl;
class GXTabControl;

// The channel's header with a bar of tabs below it; every remote event goes to the tabs.
class WQUYTHeaderWithTabControl final : public GXPanelControl {
public:
    WQUYTHeaderWithTabControl();

    const pf::Ref<GXHeaderControl>& headerControl() const { return _headerControl; }
    const pf::Ref<GXTabControl>& tabControl() const { return _tabControl; }

    bool gxEventAction(GXEvent& event) override;

private:
    pf::Ref<GXHeaderControl> _headerControl;
    pf::Ref<GXTabControl> _tabControl;
};
