#include "ui/controllers/GXViewController.h"

GXViewController::~GXViewController() = default;

void GXViewController::setView(pf::Ref<GXControl> view) {
    if (view == _view) return;
    pf::Ref<GXViewController> protectedThis(this);
    if (_view) _view->removeFromSuperview();
    _view = std::move(view);
    if (_view) setControls({_view});
    // The new view takes the controller's bounds at the next layout pass, also when it replaces
    // one while the controller's own frame stays as it is.
    setNeedsLayout();
}

void GXViewController::layoutSubcontrols() {
    if (_view) _view->setFrame({0, 0, bounds().size.width, bounds().size.height});
}

void GXViewController::_handleWindowMaxBoundsChanged(pf::Notification*) {
    if (_view) _view->windowMaxBoundsChanged();
}
