#include "ui/controls/KRXImageHeaderView.h"

#include "platform/services/KRXNormalization.h"
#include "ui/core/theme/GXScaling.h"

pf::Ref<KRXImageHeaderViewOverlay> KRXImageHeaderViewOverlay::overlayWithControlMargins(pf::Ref<GXControl> control,
                                                                                         pf::Size margins) {
    auto overlay = pf::make<KRXImageHeaderViewOverlay>();
    overlay->_control = std::move(control);
    overlay->_margins = margins;
    return overlay;
}

void KRXImageHeaderView::setImageProxyPixelBoundsAlignmentRectInsets(pf::IRef<GXImageProxy> proxy,
                                                                      pf::Size pixelBounds, pf::EdgeInsets insets) {
    _imageProxy = std::move(proxy);
    _proxyPixelBounds = pixelBounds;
    _proxyInsets = insets;
}

void KRXImageHeaderView::addOverlay(const pf::Ref<KRXImageHeaderViewOverlay>& overlay) {
    if (!overlay || !overlay->overlayControl()) return;
    _overlays.push_back(overlay);
    pf::Ref<GXControl> control(overlay->overlayControl());
    if (control->superview()) control->removeFromSuperview();
    addSubview(control);
    if (control->acceptsFocus()) setAcceptsFocus(true);
    setNeedsLayout();
}

pf::Size KRXImageHeaderView::sizeThatFits(pf::Size proposed) const {
    const double w = _proxyPixelBounds.width - _proxyInsets.left - _proxyInsets.right;
    const double h = _proxyPixelBounds.height - _proxyInsets.top - _proxyInsets.bottom;
    if (proposed.width > 0 && proposed.height > 0 && w > 0 && h > 0)
        return GXCenteredRectWithAspectRatio(w / h, proposed.width, proposed.height).size;
    const double preferred = KRXNormToWidth(_preferredWidth);
    if (preferred > 0) {
        if (w <= 0 || h <= 0) return pf::Size{0, 0};
        return GXCenteredRectWithAspectRatio(w / h, preferred, h).size;
    }
    return pf::Size{w, h};
}

void KRXImageHeaderView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    if (bounds.size.width <= 0 || bounds.size.height <= 0) return;
    for (const auto& overlay : _overlays) {
        const pf::Size margins = KRXNormToSize(overlay->overlayMargins());
        GXControl* control = overlay->overlayControl();
        const double width = bounds.size.width - 2 * margins.width;
        const pf::Size fitted = control->sizeThatFits(pf::Size{width, bounds.size.height - 2 * margins.height});
        control->setFrame(pf::Rect(margins.width, margins.height, width, fitted.height));
    }
}
