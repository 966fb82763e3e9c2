/*
 * Places an inner menu row beside a mode switch and turns a press of Right into a call of the
 * owner's block. The row itself takes the focus, and the block's result becomes the mode passed to
 * its next call.
 */
#include "ui/lists/GXModalMenuItem.h"

#include "platform/services/KRXNormalization.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMenuItem.h"

#include <cmath>

GXModalMenuItem::GXModalMenuItem() { setAcceptsFocus(true); }

GXModalMenuItem::~GXModalMenuItem() = default;

void GXModalMenuItem::setMenuItem(pf::Ref<GXMenuItem> item) {
    if (item == _menuItem) return;
    if (_menuItem) _menuItem->removeFromSuperview();
    _menuItem = std::move(item);
    if (_menuItem) addSubview(_menuItem);
}

void GXModalMenuItem::setModeSwitch(pf::Ref<GXControl> modeSwitch) {
    if (modeSwitch == _modeSwitch) return;
    if (_modeSwitch) _modeSwitch->removeFromSuperview();
    _modeSwitch = std::move(modeSwitch);
    if (!_modeSwitch) return;
    // The focus stays on the row, so that Right arrives at gxEventAction below.
    _modeSwitch->setAcceptsFocus(false);
    addSubview(_modeSwitch);
}

void GXModalMenuItem::layoutSubcontrols() {
    const pf::Rect B = bounds();
    pf::Size s = KRXNormToSize(_modeSwitchPreferredSize);
    if (_modeSwitch) {
        // One zero side is enough to replace both. At scale 1 a row 600 wide then has its switch
        // at 540 and an item 532 wide.
        if (s.width == 0 || s.height == 0) s = pf::Size(GXScaleWidthToScreen(60), GXScaleHeightToScreen(60));
        _modeSwitch->setFrame(pf::Rect(B.origin.x + B.size.width - s.width, std::floor((B.size.height - s.height) / 2),
                                       s.width, s.height));
    }
    if (_menuItem)
        _menuItem->setFrame(pf::Rect(B.origin.x, B.origin.y, B.size.width - (s.width + GXScaleWidthToScreen(8)),
                                     B.size.height));
}

bool GXModalMenuItem::gxEventAction(GXEvent& event) {
    // Only Right is the row's own; everything else is the list's, so the base routing (and with
    // it the inner row) never sees it.
    if (event.remoteAction() != kGXRemoteRightButton && event.remoteAction() != kGXRemoteTouchRight) return false;
    // Right is consumed even for other values or without a block, so the list does not act on it.
    if (event.value() == 1 && _onModeSwitch) {
        // The block may release this row or replace itself, so both are held during the call.
        pf::Ref<GXModalMenuItem> protectedThis(this);
        OnModeSwitch block = _onModeSwitch;
        _mode = block(*this, _mode);
    }
    return true;
}

pf::Rect GXModalMenuItem::focusCursorFrame() const {
    const_cast<GXModalMenuItem*>(this)->layoutIfNeeded();
    if (!_menuItem) return frame();
    pf::Rect inner = _menuItem->focusCursorFrame();
    inner.origin.x += frame().origin.x;
    inner.origin.y += frame().origin.y;
    return inner;
}
