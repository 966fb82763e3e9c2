#include "ui/controls/GXTopShelfView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/widgets/KRXResourceImageProxy.h"

GXTopShelfView::GXTopShelfView()
    : _shelf(pf::make<GXMediaShelfView>()),
      _error(pf::make<GXMainMenuShelfErrorControl>()),
      _productImage(pf::make<GXMainMenuImageControl>()) {
    _shelf->setAcceptsFocus(false);
    _shelf->setAntialiasCoverflowPosters(true);
    _shelf->setIgnoreLoadAndDisplayOnDemand();
    _productImage->setImageProxy(
        pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("VimmeraTopShelfLogo", "png")));
    setState(kStateProductLogo);
}

GXTopShelfView::~GXTopShelfView() = default;

void GXTopShelfView::setState(int32_t state) {
    if (state == _state) return;
    bool first = _state == -1;
    if (first) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    _state = state;
    switch (state) {
        case kStateProductLogo:
            setControls({_productImage});
            setAcceptsFocus(false);
            break;
        case kStateCustomLogo:
            setControls(_customLogoControl ? std::vector<pf::Ref<GXControl>>{_customLogoControl}
                                           : std::vector<pf::Ref<GXControl>>{});
            setAcceptsFocus(false);
            break;
        case kStateShelf:
            setControls({_shelf});
            setAcceptsFocus(true);
            break;
        case kStateError:
            setControls({_error});
            setAcceptsFocus(false);
            break;
        default:
            break;
    }
    if (first) pf::Transaction::commit();
}

void GXTopShelfView::setAcceptsFocus(bool accepts) {
    if (!accepts && acceptsFocus())
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXTopShelfNoLongerFocusableNotification,
                                                                             this);
    GXControl::setAcceptsFocus(accepts);
}

pf::Ref<pf::Object> GXTopShelfView::preferredActionForKey(std::string_view key) {
    if (key == "opacity") {
        auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
        fade->setTimingFunction(pf::TimingFunction::linear());
        fade->setDuration(0.25);
        return fade;
    }
    if (key == "sublayers") {
        auto crossfade = pf::TransitionAnimation::animation();
        crossfade->setType(kPFTransitionFade);
        crossfade->setTimingFunction(pf::TimingFunction::linear());
        crossfade->setDuration(0.25);
        return crossfade;
    }
    return nullptr;
}

std::string GXTopShelfView::accessibilityScreenContent() const {
    if (_state == kStateError) return _error->accessibilityLabel();
    if (_state == kStateCustomLogo && _customLogoControl) return _customLogoControl->accessibilityLabel();
    return {};
}

void GXTopShelfView::layoutSubcontrols() {
    pf::Rect b = bounds();
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    _shelf->setFrame({x, y - GXScaleHeightToScreen(42), w, h - GXScaleHeightToScreen(14) - GXScaleHeightToScreen(18)});
    _error->setFrame(b);
    if (_customLogoControl) _customLogoControl->setFrame(b);
    _productImage->setFrame({x, y + GXScaleHeightToScreen(40), w, h});
}
