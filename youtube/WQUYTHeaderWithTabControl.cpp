/*
 * Stacks a header, a tab bar and a 25 pixel spacer in a vertical flow, and hands events to the tab
 * bar, returning its answer as its own.
 */
#include "youtube/WQUYTHeaderWithTabControl.h"

#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXTabControl.h"

WQUYTHeaderWithTabControl::WQUYTHeaderWithTabControl()
    : _headerControl(pf::make<GXHeaderControl>()), _tabControl(pf::make<GXTabControl>()) {
    setPanelMode(GXPanelModeVerticalFlow);
    addSubview(_headerControl);
    addSubview(_tabControl);
    addSubview(GXSpacerControl::spacerWithPixels(25));
}

bool WQUYTHeaderWithTabControl::gxEventAction(GXEvent& event) { return _tabControl->gxEventAction(event); }
