/*
 * Shows a header picture, given directly or loaded through a proxy, with overlay controls such as
 * a row of buttons on top. A proxy is asked for its picture only while the header is active; if
 * the picture isn't ready, an observer waits for the update notification carrying its ID. Until
 * then the pixel size and insets passed with the proxy stand in for the picture, so that sizing
 * and layout work beforehand. Leaving the active state drops the loaded picture but keeps the
 * proxy for the next activation. Overlay margins and button measures are kept normalised and
 * converted at layout time.
 */
#include "ui/controls/KRXImageHeaderView.h"

#include "media/images/GXImageNotifications.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/KRXImageHeaderViewButton.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <algorithm>
#include <cmath>

namespace {

// Lengths of the 1920 x 1080 layout, in normalised form.
double layoutWidth(double width) { return KRXNormFromWidth(width, kKRXReferenceResolution1080); }
double layoutHeight(double height) { return KRXNormFromHeight(height, kKRXReferenceResolution1080); }

// Above this width a row's buttons keep their own widths instead of sharing the widest.
constexpr double kMaximumSyncWidth = 266;

}  // namespace

// The margins are normalised lengths, not points; the header converts them each time it lays out
// its overlays.
pf::Ref<KRXImageHeaderViewOverlay> KRXImageHeaderViewOverlay::overlayWithControlMargins(pf::Ref<GXControl> control,
                                                                                         pf::Size margins) {
    auto overlay = pf::make<KRXImageHeaderViewOverlay>();
    overlay->_control = std::move(control);
    overlay->_margins = margins;
    return overlay;
}

// MARK: Buttons panel

KRXImageHeaderViewButtonsPanel::KRXImageHeaderViewButtonsPanel(std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons)
    : _buttons(std::move(buttons)), _buttonSpacing(layoutWidth(18)) {
    setAcceptsFocus(true);
    setAvoidsCursor(true);
    double widest = 0;
    for (const auto& button : _buttons) {
        addSubview(button);
        _naturalWidths.push_back(button->sizeThatFits({0, 0}).width);
        widest = std::max(widest, _naturalWidths.back());
    }
    // Compared in screen points, kept normalised so that it follows the screen.
    _buttonSyncWidth = widest <= KRXNormToWidth(layoutWidth(kMaximumSyncWidth)) ? KRXNormFromWidth(widest, 0) : 0;
}

KRXImageHeaderViewButtonsPanel::~KRXImageHeaderViewButtonsPanel() = default;

// A button's frame is in the panel's coordinates, so its origin is converted to those of the
// panel's parent, if it has one. When no button has the focus the result is an empty rectangle.
pf::Rect KRXImageHeaderViewButtonsPanel::focusCursorFrame() const {
    for (const auto& button : _buttons) {
        if (!button->isFocused()) continue;
        pf::Rect frame = button->frame();
        if (GXControl* parent = superview()) frame.origin = convertPointToControl(frame.origin, parent);
        return frame;
    }
    return pf::Rect();
}

// The width is that of the whole 1920 layout whatever is proposed. The height is the proposed one,
// but not less than the last button needs; a panel without buttons takes no height.
pf::Size KRXImageHeaderViewButtonsPanel::sizeThatFits(pf::Size proposed) const {
    if (_buttons.empty()) return {KRXNormToWidth(layoutWidth(1920)), 0};
    const double natural = _buttons.back()->sizeThatFits({0, 0}).height;
    return {KRXNormToWidth(layoutWidth(1920)), std::max(proposed.height, natural)};
}

void KRXImageHeaderViewButtonsPanel::layoutSubcontrols() {
    const double sync = KRXNormToWidth(_buttonSyncWidth);
    const double spacing = KRXNormToWidth(_buttonSpacing);
    double x = 0;
    for (size_t i = 0; i < _buttons.size(); ++i) {
        const pf::Size natural = _buttons[i]->sizeThatFits({0, 0});
        // A sync width of 0 leaves the natural width. With a sync width of 200 and a spacing of
        // 18, in points, three narrower buttons start at 0, 218 and 436.
        const double width = std::max(natural.width, sync);
        _buttons[i]->setFrame({x, 0, width, natural.height});
        x += width + spacing;
    }
}

// MARK: Image header

KRXImageHeaderView::KRXImageHeaderView() : _imageView(GXImageControl::imageControl()) {
    addSubview(_imageView);
    setIgnoreDirectionalInfoForFocus(true);
}

KRXImageHeaderView::~KRXImageHeaderView() {
    // The observer holds the header weakly; removing it here keeps the centre from growing.
    if (_imageNotificationToken) pf::NotificationCenter::defaultCenter()->removeObserver(_imageNotificationToken.get());
}

void KRXImageHeaderView::setImage(pf::Ref<KRXImage> image) {
    // Has to come before the proxy is cleared, because cancelling the pending request needs the
    // proxy.
    _cancelImageLoad();
    _imageProxy = nullptr;
    _proxyPixelBounds = {};
    _proxyInsets = {};
    _setImage(std::move(image));
}

void KRXImageHeaderView::setImageProxyPixelBoundsAlignmentRectInsets(pf::IRef<GXImageProxy> proxy,
                                                                      pf::Size pixelBounds, pf::EdgeInsets insets) {
    // Clears the old proxy, its request, size and insets, so the new values have to be stored
    // after this call. An inactive header only keeps them, and controlWasActivated starts the
    // load.
    setImage(nullptr);
    _imageProxy = std::move(proxy);
    _proxyPixelBounds = pixelBounds;
    _proxyInsets = insets;
    if (active() && _imageProxy) _loadImage();
}

// The mask control exists only while the gradient is on. It sits directly above the picture and so
// beneath the overlays, which are added on top.
void KRXImageHeaderView::setShouldDisplayGradient(bool shows) {
    if (shows == _shouldDisplayGradient) return;
    _shouldDisplayGradient = shows;
    if (shows) {
        _imageViewMask = GXImageControl::imageControl();
        _imageViewMask->setImageProxy(
            pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("Mask-Uber", "png")));
        insertSubviewAboveSubview(_imageViewMask, _imageView.get());
    } else if (_imageViewMask) {
        _imageViewMask->removeFromSuperview();
        _imageViewMask = nullptr;
    }
    setNeedsLayout();
}

void KRXImageHeaderView::setButtons(std::vector<pf::Ref<KRXImageHeaderViewButton>> buttons) {
    if (!buttons.empty()) {
        auto panel = pf::make<KRXImageHeaderViewButtonsPanel>(std::move(buttons));
        addOverlay(KRXImageHeaderViewOverlay::overlayWithControlMargins(panel, {layoutWidth(130), layoutHeight(35)}));
        return;
    }
    for (const auto& overlay : _overlays) {
        if (dynamic_cast<KRXImageHeaderViewButtonsPanel*>(overlay->overlayControl())) {
            removeOverlay(overlay);
            // The removal has erased an entry of the list being walked, so the loop's iterator and
            // reference are no longer valid and the method has to leave here.
            return;
        }
    }
}

std::vector<pf::Ref<KRXImageHeaderViewButton>> KRXImageHeaderView::buttons() const {
    for (const auto& overlay : _overlays)
        if (auto* panel = dynamic_cast<KRXImageHeaderViewButtonsPanel*>(overlay->overlayControl()))
            return panel->buttons();
    return {};
}

// Overlays without a control are refused, which lets the layout and removal code use
// overlayControl() without a check for null. A control that already has a parent is taken out of
// it first. Adding can only switch the header's focus on, never off.
void KRXImageHeaderView::addOverlay(const pf::Ref<KRXImageHeaderViewOverlay>& overlay) {
    if (!overlay || !overlay->overlayControl()) return;
    _overlays.push_back(overlay);
    pf::Ref<GXControl> control(overlay->overlayControl());
    if (control->superview()) control->removeFromSuperview();
    addSubview(control);
    if (control->acceptsFocus()) setAcceptsFocus(true);
    setNeedsLayout();
}

void KRXImageHeaderView::removeOverlay(const pf::Ref<KRXImageHeaderViewOverlay>& overlay) {
    // A copy: the caller's overlay may be the list's own entry.
    const pf::Ref<KRXImageHeaderViewOverlay> removed = overlay;
    auto found = std::find(_overlays.begin(), _overlays.end(), removed);
    if (found == _overlays.end()) return;
    _overlays.erase(found);
    GXControl* control = removed->overlayControl();
    const bool tookFocus = control->acceptsFocus();
    control->removeFromSuperview();
    // The header goes on accepting focus as long as one remaining overlay does. If the removed
    // control took none, the answer can't have changed and the search is skipped.
    if (tookFocus)
        setAcceptsFocus(std::any_of(_overlays.begin(), _overlays.end(),
                                    [](const auto& rest) { return rest->overlayControl()->acceptsFocus(); }));
    setNeedsLayout();
}

void KRXImageHeaderView::removeOverlays() {
    for (const auto& overlay : _overlays) overlay->overlayControl()->removeFromSuperview();
    _overlays.clear();
    setAcceptsFocus(false);
    setNeedsLayout();
}

// Measures the picture without its alignment insets: 1000 x 500 with 50 on the left and on the
// right counts as 900 x 500. Before a picture is there, the size and insets announced with the
// proxy are used; if those are zero too, callers get zero and have to check before dividing.
KRXImageHeaderView::Content KRXImageHeaderView::content(pf::Size space) const {
    Content content;
    pf::Size natural;
    if (_image) {
        natural = _imageView->sizeThatFits(space);
        content.insets = _image->alignmentRectInsets();
    } else {
        natural = _proxyPixelBounds;
        content.insets = _proxyInsets;
    }
    content.width = natural.width - content.insets.left - content.insets.right;
    content.height = natural.height - content.insets.top - content.insets.bottom;
    return content;
}

pf::Size KRXImageHeaderView::sizeThatFits(pf::Size proposed) const {
    const Content c = content(proposed);
    // Three cases in order: a full proposal gets the content's shape fitted into it, a preferred
    // width gets the shape fitted to that width and the content's own height, and otherwise the
    // plain content size is returned. The checks for positive sizes keep the ratio from dividing
    // by zero.
    if (proposed.width > 0 && proposed.height > 0 && c.width > 0 && c.height > 0)
        return GXCenteredRectWithAspectRatio(c.width / c.height, proposed.width, proposed.height).size;
    const double preferred = KRXNormToWidth(_preferredWidth);
    if (preferred > 0) {
        if (c.width <= 0 || c.height <= 0) return pf::Size{0, 0};
        return GXCenteredRectWithAspectRatio(c.width / c.height, preferred, c.height).size;
    }
    return pf::Size{c.width, c.height};
}

void KRXImageHeaderView::layoutSubcontrols() {
    const pf::Rect bounds = this->bounds();
    const double bw = bounds.size.width, bh = bounds.size.height;
    if (bw <= 0 || bh <= 0) return;
    const Content c = content(bounds.size);
    if (c.width > 0 && c.height > 0) {
        const pf::Size fitted = GXCenteredRectWithAspectRatio(c.width / c.height, bw, bh).size;
        // The fit is worked out for the content without insets, and the insets are then added back
        // at the same scale. Content 900 wide fitted to 450 gives 0.5, so insets of 50 + 50 add 50
        // and the image view becomes 500 wide.
        const double scale = fitted.width / c.width;
        const double x = std::floor((bw - fitted.width) / 2);
        const double width = std::floor(fitted.width + scale * (c.insets.left + c.insets.right));
        const double height = std::floor(fitted.height + scale * (c.insets.top + c.insets.bottom));
        // Spare width is shared between both sides, but spare height is all left at the low end of
        // y, so the picture touches the edge at y = bh.
        const double y = bh - height;
        _imageView->setFrame({x, y, width, height});
        if (_imageViewMask)
            _imageViewMask->setFrame({x, y, width, _imageViewMask->sizeThatFits({width, height}).height});
    }
    // Runs even when no picture size is known, so buttons are placed before the image arrives. The
    // margin counts on both sides: 130 points in a 1920 wide header leave 1660. The height is what
    // the control asks for.
    for (const auto& overlay : _overlays) {
        const pf::Size margins = KRXNormToSize(overlay->overlayMargins());
        GXControl* control = overlay->overlayControl();
        const double width = bw - 2 * margins.width;
        const pf::Size fitted = control->sizeThatFits(pf::Size{width, bh - 2 * margins.height});
        control->setFrame(pf::Rect(margins.width, margins.height, width, fitted.height));
    }
}

void KRXImageHeaderView::controlWasActivated() {
    GXControl::controlWasActivated();
    if (_imageProxy) _loadImage();
}

// A picture that came from a proxy is released and loaded again on the next activation, while one
// set directly has no proxy and stays. The announced size is kept, so content() can still measure
// the header.
void KRXImageHeaderView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    if (!_imageProxy) return;
    _cancelImageLoad();
    _setImage(nullptr);
}

// Uses the picture at once if the proxy has it; otherwise one observer waits for it. An existing
// token means the wait is already on, and a second observer would replace the token and leave the
// first one registered.
void KRXImageHeaderView::_loadImage() {
    if (auto image = _imageProxy->imageForImageSize(GXImageSizeDefault)) {
        _setImageLoadedFromProxy(std::move(image));
        return;
    }
    if (_imageNotificationToken) return;
    pf::Weak<KRXImageHeaderView> weak(this);
    // No sender is named, so updates of other images arrive here too and _imageUpdated has to sort
    // them out by ID. The block holds the header weakly, so waiting doesn't keep it alive.
    _imageNotificationToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXImageUpdated, nullptr, pf::DispatchQueue::main(), [weak](pf::Notification* notification) {
            if (auto header = weak.strongRef()) header->_imageUpdated(notification);
        });
}

void KRXImageHeaderView::_imageUpdated(pf::Notification* notification) {
    if (!_imageProxy) return;
    const auto id = _imageProxy->imageIDForImageSize(GXImageSizeDefault);
    // Updates for other pictures, or while the proxy has no ID, are ignored and the observer stays
    // in place for the right one.
    if (!id || notification->userInfo()[GXImageIDKey].stringValue() != *id) return;
    if (_imageNotificationToken) pf::NotificationCenter::defaultCenter()->removeObserver(_imageNotificationToken.get());
    _imageNotificationToken = nullptr;
    if (auto image = _imageProxy->imageForImageSize(GXImageSizeDefault)) _setImageLoadedFromProxy(std::move(image));
}

// A picture that arrives after deactivation is dropped. If its size equals the announced one, it
// takes the announced insets and the header's measures stay the same; otherwise the parent is laid
// out again. An announced size of zero counts as none.
void KRXImageHeaderView::_setImageLoadedFromProxy(pf::Ref<KRXImage> image) {
    if (!active()) return;
    if (_proxyPixelBounds != pf::Size{} && _proxyPixelBounds == image->pixelBounds().size) {
        image = image->imageWithAlignmentRectInsets(_proxyInsets);
    } else if (GXControl* parent = superview()) {
        // The real picture may give the header another size.
        parent->setNeedsLayout();
    }
    _setImage(std::move(image));
}

// Stops both the observer and the proxy's request, skipping whichever isn't there, so it may be
// called with nothing pending. The proxy itself is kept; setImage is what clears it.
void KRXImageHeaderView::_cancelImageLoad() {
    if (_imageNotificationToken) pf::NotificationCenter::defaultCenter()->removeObserver(_imageNotificationToken.get());
    _imageNotificationToken = nullptr;
    if (_imageProxy) _imageProxy->cancelImageRequestsForImageSizes(GXImageSizeDefault);
}

void KRXImageHeaderView::_setImage(pf::Ref<KRXImage> image) {
    _image = std::move(image);
    _imageView->setImage(_image);
    // Clearing the picture asks for no layout, so the image view keeps its last frame until the
    // next one.
    if (_image) setNeedsLayout();
}
