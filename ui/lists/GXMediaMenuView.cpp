/*
 * Arranges a menu screen around the list frame of the base class. The layout runs in a fixed
 * order: the header takes its share from the top of the list, the spinner and error are centred in
 * what is left, the description takes a further strip, and the preview fills the space at the
 * side. Left and right events are offered to the header first, the group keys move focus between
 * list and preview, and other events go to the base class.
 */
#include "ui/lists/GXMediaMenuView.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"

#include <cmath>

namespace {

// Normalised lengths are kept as floats; back on the screen, single-precision noise is dropped
// so that whole design lengths stay whole.
double toWidth(float normalised) { return std::round(KRXNormToWidth(normalised) * 1024) / 1024; }
// Rounds to steps of 1/1024: 589.99997 becomes 590, while a true half stays a half.
double toHeight(float normalised) { return std::round(KRXNormToHeight(normalised) * 1024) / 1024; }

// Header spaces are kept as normalised heights of the current screen.
float spaceOfScreenPoints(double points) { return float(KRXNormFromHeight(points, 0)); }

}  // namespace

GXMediaMenuView::GXMediaMenuView(int32_t listAlignment) : GXMenuView(listAlignment) {
    // The fields start at 0, which would count as a chosen space, so both are made negative here
    // for chooseDefaultHeaderSpaces() to fill in.
    _headerSpaceAbove = spaceOfScreenPoints(-1);
    _headerSpaceBelow = spaceOfScreenPoints(-1);
}

GXMediaMenuView::~GXMediaMenuView() = default;

void GXMediaMenuView::setPreview(pf::Ref<GXControl> preview) {
    if (listAlignment() == 1) return;  // a centred column leaves no room beside it
    if (_preview) _preview->removeFromSuperview();
    _preview = std::move(preview);
    if (_preview) addSubview(_preview);
    setNeedsLayout();
}

void GXMediaMenuView::setPreviewLabel(std::string label) {
    if (listAlignment() == 1) return;
    _previewLabel = std::move(label);
}

// Fills only spaces that are still negative. Once filled they count as chosen, so a later header
// of another kind keeps them unless the caller makes them negative again.
void GXMediaMenuView::chooseDefaultHeaderSpaces(const GXControl& header) {
    const bool aboveOpen = _headerSpaceAbove < 0, belowOpen = _headerSpaceBelow < 0;
    if (!aboveOpen && !belowOpen) return;
    double above, below;
    if (dynamic_cast<const GXTabControl*>(&header)) {
        above = GXScaleHeightToScreen(15);
        below = GXScaleHeightToScreen(25);
    } else if (dynamic_cast<const GXHeaderControl*>(&header) || !_headerCanExpandListWidth) {
        // While the header may not widen the list, this branch also takes image headers. To get no
        // space above, an image header needs setHeaderCanExpandListWidth(true) before
        // setListHeader().
        above = GXScaleHeightToScreen(12);
        below = GXScaleHeightToScreen(25);
    } else if (dynamic_cast<const KRXImageHeaderView*>(&header)) {
        above = 0;
        below = GXScaleHeightToScreen(25);
    } else {
        above = 0;
        below = 0;
    }
    // A space the caller chose stays.
    if (aboveOpen) _headerSpaceAbove = spaceOfScreenPoints(above);
    if (belowOpen) _headerSpaceBelow = spaceOfScreenPoints(below);
}

void GXMediaMenuView::setListHeader(pf::Ref<GXControl> header) {
    if (header) chooseDefaultHeaderSpaces(*header);
    if (_listHeader) _listHeader->removeFromSuperview();
    _listHeader = std::move(header);
    if (_listHeader) addSubview(_listHeader);
    setNeedsLayout();
}

std::string GXMediaMenuView::listDescription() const {
    auto* string = _descriptionControl ? _descriptionControl->attributedString() : nullptr;
    return string ? string->string() : std::string();
}

void GXMediaMenuView::setListDescription(std::optional<std::string> text) {
    // No text removes the control, while an empty string keeps it, and with it the gaps that the
    // layout reserves.
    if (!text) {
        if (_descriptionControl) _descriptionControl->removeFromSuperview();
        _descriptionControl = nullptr;
        return;
    }
    if (!_descriptionControl) {
        _descriptionControl = pf::make<GXAlignmentAdjustingTextControl>();
        addSubview(_descriptionControl);
    }
    _descriptionControl->setTextWithAttributes(*text, GXThemeInfo::sharedTheme()->promptCenteredTextAttributes());
    setNeedsLayout();
}

void GXMediaMenuView::setShowListSpinner(bool show) {
    _showListSpinner = show;
    // The old spinner is removed in either case, so repeated calls with true leave a single one.
    if (_listSpinner) _listSpinner->removeFromSuperview();
    _listSpinner = nullptr;
    if (!show) return;
    _listSpinner = pf::make<GXWaitSpinnerControl>();
    _listSpinner->setSpins(true);
    addSubview(_listSpinner);
    setNeedsLayout();
}

// The raw setters only replace what is kept.
void GXMediaMenuView::setListSpinner(pf::Ref<GXWaitSpinnerControl> spinner) { _listSpinner = std::move(spinner); }
// Neither of these two setters touches the subviews, so adding and removing the control is up to
// the caller; layoutSubcontrols() still gives the kept control a frame.
void GXMediaMenuView::setListError(pf::Ref<GXTextControl> error) { _listError = std::move(error); }

void GXMediaMenuView::setListErrorAttributes(std::optional<std::string> text, pf::Value attributes) {
    if (_listError) _listError->removeFromSuperview();
    _listError = nullptr;
    if (!text) return;
    // Spinner and error are centred on the same spot, so the error replaces the spinner. Clearing
    // the error returns earlier and leaves the spinner as it is.
    setShowListSpinner(false);
    if (attributes.isNull()) attributes = GXTextAttributesForFontStyle(24, 0, GXColorGray68(), 2, 1);
    _listError = GXTextControl::textControl();
    _listError->setTextWithAttributes(*text, attributes);
    addSubview(_listError);
    setNeedsLayout();
}

void GXMediaMenuView::layoutSubcontrols() {
    // The base class goes first because the frame read from listFrame() below is the one that the
    // header and description then shorten.
    GXMenuView::layoutSubcontrols();
    const pf::Rect b = bounds();
    const double W = b.size.width, H = b.size.height;
    const double L = toWidth(listLeadingGap()), T = toWidth(listTrailingGap());
    pf::Rect lf = listFrame();
    double lx = lf.origin.x, ly = lf.origin.y, lw = lf.size.width, lh = lf.size.height;
    const bool expand = _headerCanExpandListWidth;

    if (_listHeader) {
        const bool imageHeader = dynamic_cast<KRXImageHeaderView*>(_listHeader.get()) != nullptr;
        // Only an expanding header that is not an image obeys the maximum width, and 0 means no
        // maximum. An expanding header otherwise spans the screen, and one that may not expand
        // gets the list's width.
        double width = expand && !imageHeader && _headerMaxWidth > 0 ? toWidth(_headerMaxWidth)
                       : expand                                      ? W
                                                                     : lw;
        double hh = _listHeader->sizeThatFits(pf::Size(width, H)).height;
        double x;
        if (expand) {
            x = (W - width) / 2;
        } else {
            width = std::min(width, lw);
            x = std::ceil(lx + (lw - width) / 2);
        }
        double above = toHeight(_headerSpaceAbove), below = toHeight(_headerSpaceBelow);
        // An expanding image header ends at the top of the screen: with H 720, ly 40, hh 200 and
        // below 25 the list becomes 455 high and the header spans 520 to 720. Other headers stay
        // within the list's old frame: a list 600 high with hh 60, above 12 and below 25 shrinks
        // to 503, and the header ends 12 under the old top.
        if (imageHeader && expand)
            lh = H - ly - std::ceil(hh + below);
        else
            lh = lh - std::ceil(hh + above + below);
        _listHeader->setFrame(pf::Rect(x, ly + lh + below, width, hh).integral());
        setListFrame(pf::Rect(lx, ly, lw, lh));
    }

    if (_listSpinner) {
        // lh has already lost the header's share, so the spinner is centred on the visible list
        // and not on the original frame.
        double s = GXThemeInfo::sharedTheme()->listIconHeight();
        _listSpinner->setFrame(pf::Rect(lx + std::floor((lw - s) / 2), ly + std::floor((lh - s) / 2), s, s));
    }
    if (_listError) {
        pf::Size e = _listError->renderedSizeWithMaxSize(pf::Size(lw, lh));
        _listError->setFrame(pf::Rect(lx + std::floor((lw - e.width) / 2), ly + std::floor((lh - e.height) / 2),
                                      e.width, e.height));
    }
    if (_descriptionControl) {
        // The frame is read again because the header may have shortened it. With H 720 the gaps
        // are 14 and 79, so a text 50 high takes 143 from the top of the list.
        pf::Rect l2 = listFrame();
        double a = std::round(0.02 * H), bottomGap = std::round(0.11 * H);
        pf::Size d = _descriptionControl->renderedSizeWithMaxSize(
            pf::Size(expand ? std::ceil(0.66 * W) : l2.size.width, H));
        _descriptionControl->setFrame(pf::Rect(std::round((W - d.width) / 2),
                                               l2.origin.y + l2.size.height - a - d.height, d.width, d.height));
        setListFrame(pf::Rect(l2.origin.x, l2.origin.y, l2.size.width, l2.size.height - (a + d.height + bottomGap)));
    }

    if (_preview) {
        pf::Rect frame;
        if (listAlignment() != 1) {
            // With alignment 2 the preview has the room left of the list, otherwise the room right
            // of it. A list at x 655 with a leading gap of 55 leaves a box 600 wide, in which a
            // preview 400 wide starts at 100 plus the offset.
            double aw = listAlignment() == 2 ? std::floor(lx - L)
                                             : W - std::floor(T + toWidth(_previewTrailingGap) + (lx + lw));
            // An expanding header may reach over the preview's side, so the box is then only as
            // high as the shortened list.
            double ah = expand ? lh : H;
            // A size too large in just one direction gives up both: 700 by 300 in a box of 600 by
            // 720 becomes 600 by 720. An empty size takes the box too.
            pf::Size p = _preview->sizeThatFits(pf::Size(aw, ah));
            // The preview never leaves its box: a size that does not fit inside takes the box.
            if (!(p.width > 0 && p.width < aw && p.height > 0 && p.height < ah)) p = pf::Size(aw, ah);
            double ox = toWidth(_previewOffsetX), oy = toHeight(_previewOffsetY);
            double px = listAlignment() == 2 ? (aw - p.width) / 2 + ox : lx + lw + T + (aw - p.width) / 2 + ox;
            double py = expand ? ly + (ah - p.height) / 2 : (ah - p.height) / 2 + oy;
            frame = pf::Rect(px, py, p.width, p.height).integral();
        }
        _preview->setFrame(frame);
    }
}

bool GXMediaMenuView::_listIsFocused() const {
    // Follows the focus chain downwards, since the list may sit inside another focused control
    // such as the scroller.
    for (GXControl* c = focusedControl(); c; c = c->focusedControl())
        if (c == list()) return true;
    return false;
}

bool GXMediaMenuView::gxEventAction(GXEvent& event) {
    pf::Ref<GXMediaMenuView> protectedThis(this);
    const int32_t action = event.remoteAction();
    if (_listHeader && (action == kGXRemoteLeftButton || action == kGXRemoteRightButton ||
                        action == kGXRemoteTouchSwipeLeft || action == kGXRemoteTouchSwipeRight)) {
        // Keeps the header alive should its own action replace it through setListHeader().
        pf::Ref<GXControl> header = _listHeader;
        if (header->gxEventAction(event)) return true;
    }
    if (event.value() == 1 && (action == kGXNextGroupKey || action == kGXPreviousGroupKey)) {
        // Focus anywhere but in the list, the header included, goes back to the list by way of its
        // scroller.
        if (_listIsFocused())
            setFocusedControl(_preview.get());
        else
            setFocusedControl(scroller());
        setNeedsLayout();
        return true;
    }
    return GXMenuView::gxEventAction(event);
}

std::string GXMediaMenuView::accessibilityLabel() const {
    std::string header = _listHeader ? _listHeader->accessibilityLabel() : std::string();
    return header.empty() ? GXMenuView::accessibilityLabel() : header;
}

std::string GXMediaMenuView::accessibilityScreenContent() const {
    return _preview ? _preview->accessibilityLabel() : std::string();
}
