#include "ui/controls/GXMessagePopupOptionContentControl.h"

GXMessagePopupOptionContentControl::GXMessagePopupOptionContentControl() { setAcceptsFocus(true); }

pf::Ref<GXMessagePopupOptionContentControl> GXMessagePopupOptionContentControl::control() {
    return pf::make<GXMessagePopupOptionContentControl>();
}

void GXMessagePopupOptionContentControl::chooseButtonAtIndex(int64_t index) {
    if (index < 0 || size_t(index) >= _buttonTitles.size() || !_actionHandler) return;
    pf::Ref<GXMessagePopupOptionContentControl> protectedThis(this);
    ActionHandler handler = _actionHandler;
    handler(*this, index);
}
