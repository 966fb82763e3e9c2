/*
 * Shows one of four contents at a time: a logo, a custom logo, the media shelf or an error.
 * setState records the state and _showState swaps the child control and decides whether the view
 * takes focus. Layout gives frames to the existing contents whatever the state, so a swap needs
 * only a new layout pass. The swaps fade through the actions from preferredActionForKey, except
 * for the first showing and icon changes, which run with actions disabled.
 */
#include "ui/controls/GXTopShelfView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/Transaction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXImage.h"

#include <algorithm>
#include <cmath>
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMainMenuShelfErrorControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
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
    // Setting the current state again does nothing, which is why a changed appliance icon calls
    // _showState directly.
    if (state == _state) return;
    // -1 means that nothing has been shown yet; the first content then appears without a fade.
    bool first = _state == -1;
    if (first) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
    }
    _state = state;
    _showState();
    // The control just put in place has the frame of its last state (none for a first showing).
    setNeedsLayout();
    if (first) pf::Transaction::commit();
}

void GXTopShelfView::_showState() {
    switch (_state) {
        case kStateProductLogo:
            // Testing the icon is enough to know that the logo exists, because icon, name and logo
            // are created and cleared together.
            setControls({_applianceIcon ? _applianceLogo : pf::Ref<GXControl>(_productImage)});
            setAcceptsFocus(false);
            break;
        case kStateCustomLogo:
            // Without a custom logo this state shows no control at all.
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
}

void GXTopShelfView::setApplianceIconAndName(pf::Ref<KRXImage> icon, const std::string& name) {
    if (!icon) {
        _applianceIcon = nullptr;
        _applianceName = nullptr;
        _applianceLogo = nullptr;
    } else {
        // The container and its two children are built once; later icons and names only update
        // them.
        if (!_applianceLogo) {
            _applianceLogo = pf::make<GXControl>();
            _applianceIcon = GXImageControl::imageControl();
            _applianceName = GXTextControl::textControl();
            _applianceLogo->setControls({_applianceIcon, _applianceName});
        }
        _applianceIcon->setImage(std::move(icon));
        _applianceName->setTextWithAttributes(name, GXTextAttributesForFontStyle(36, 0, GXColorWhite(), 2, 3));
        _applianceName->setAccessibilityLabel(name);
    }
    // In other states the logo is not on show and the next switch to it picks up the change. Here
    // the product image may have to give way to the appliance logo, or the reverse, and the swap
    // is made without animation.
    if (_state == kStateProductLogo) {
        pf::Transaction::begin();
        pf::Transaction::setDisableActions(true);
        _showState();
        pf::Transaction::commit();
    }
    setNeedsLayout();
}

void GXTopShelfView::setAcceptsFocus(bool accepts) {
    // Posted only on the change from focusable to not focusable, and before the flag itself
    // changes; repeated calls with false stay silent.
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
    // Replacing the child control changes the sublayers, so this crossfade is what a change of
    // state shows.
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
    if (_state == kStateProductLogo && _applianceName) return _applianceName->accessibilityLabel();
    // The shelf state, and a logo state without an appliance name or custom logo, have no text to
    // report here.
    return {};
}

void GXTopShelfView::controlWasActivated() {
    GXControl::controlWasActivated();
    setNeedsLayout();
}

void GXTopShelfView::layoutSubcontrols() {
    pf::Rect b = bounds();
    double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    // At a scale of 1 and a height of 400, the shelf starts at -42 and is 368 high, so its upper
    // edge lies at 326.
    _shelf->setFrame({x, y - GXScaleHeightToScreen(42), w, h - GXScaleHeightToScreen(14) - GXScaleHeightToScreen(18)});
    _error->setFrame(b);
    if (_customLogoControl) _customLogoControl->setFrame(b);
    _productImage->setFrame({x, y + GXScaleHeightToScreen(40), w, h});
    if (_applianceLogo) {
        // The icon at twice the menu's size, its name under it, the pair centred in the shelf.
        _applianceLogo->setFrame(b);
        pf::Size text = _applianceName->renderedSize();
        const double gap = GXScaleHeightToScreen(16);
        // The icon takes 55% of the height unless the name and gap leave less. With h 400, a name
        // 40 high and a gap of 16, that is the smaller of 220 and 344, so 220.
        double ih = std::floor(std::min(h * 0.55, h - text.height - gap));
        double iw = ih;
        // The width follows the picture's proportions, 330 for a ratio of 1.5 at that height;
        // without a usable ratio the icon stays square.
        if (KRXImage* image = _applianceIcon->image(); image && image->aspectRatio() > 0) iw = std::floor(ih * image->aspectRatio());
        // The upper edge of the pair: (400 + 220 + 16 + 40) / 2 is 338. The icon then starts at
        // 118 and the name at 62, which leaves 62 free both above and below.
        const double top = std::floor((h + ih + gap + text.height) / 2);
        // Flipped: y grows upward, so the icon stands above the name.
        _applianceIcon->setFrame({std::floor((w - iw) / 2), top - ih, iw, ih});
        _applianceName->setFrame({std::floor((w - text.width) / 2), top - ih - gap - text.height, std::min(text.width, w), text.height});
    }
}
