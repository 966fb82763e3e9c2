#include "channels/markupapps/KRXContainerView.h"

#include "platform/services/KRXNormalization.h"

#include <algorithm>

void KRXContainerView::setAbsoluteOriginForSubview(GXControl& subview, pf::Point origin) {
    if (subview.superview() != this) return;
    std::lock_guard lock(_lock);
    if (_absSubviewsAndOrigins.empty()) _absSubviewsAndOrigins.reserve(4);
    _absSubviewsAndOrigins.push_back({pf::Ref<GXControl>(&subview), origin});
    setNeedsLayout();
}

void KRXContainerView::willRemoveSubview(GXControl& subview) {
    std::lock_guard lock(_lock);
    auto found = std::find_if(_absSubviewsAndOrigins.begin(), _absSubviewsAndOrigins.end(),
                              [&](const Placed& placed) { return placed.subview.get() == &subview; });
    if (found != _absSubviewsAndOrigins.end()) _absSubviewsAndOrigins.erase(found);
}

std::vector<KRXContainerView::Placed> KRXContainerView::placedSubviews() const {
    std::lock_guard lock(_lock);
    return _absSubviewsAndOrigins;
}

void KRXContainerView::layoutSubcontrols() {
    // A child that has left since its place was recorded loses that place: the base control
    // tells its parent of a removal only after the fact.
    for (const Placed& placed : placedSubviews())
        if (placed.subview->superview() != this) willRemoveSubview(*placed.subview);
    for (const Placed& placed : placedSubviews()) {
        pf::Point origin = KRXNormToPoint(placed.origin);
        for (const GXControl* control = this; control; control = control->superview()) {
            origin.x -= control->frame().origin.x;
            origin.y -= control->frame().origin.y;
        }
        placed.subview->setFrame(pf::Rect(origin, placed.subview->frame().size));
    }
}
