/*
 * Arranges a header, a scrolling photo grid and a cursor according to a style. The constructor
 * makes only the header, the grid and, for some styles, the slideshow button, so an owner can fill
 * them before the view is shown. The first layout builds the rest through _setupControls(), and
 * each layout then sets the frames. The Faces style differs most: its header scrolls with the
 * grid, so the scroll control gets the whole view.
 */
#include "photos/KRXPhotoBrowserView.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXGridView.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>
#include <string>

namespace {

// What each look sets on the header and the grid; gaps in design pixels.
struct StyleLook {
    bool displaysCount;
    const char* titleKey;  // null: the owner's title
    const char* icon;      // null: no icon
    double iconOffset;     // design pixels, lower
    double horizontalGap;
    double verticalGap;
    // True puts the header inside the scrolled content; false keeps it fixed above the scroll
    // control.
    bool headerScrolls;
};

// Both album styles, and any value not listed, get the album look.
const StyleLook& lookForStyle(int32_t style) {
    static const StyleLook album{true, nullptr, nullptr, 0, 14, 13, false};
    static const StyleLook allPhotos{true, nullptr, "PhotosIcon_WithReflection", 0, 14, 13, false};
    static const StyleLook events{false, "PhotoEvents", "EventsIcon_WithReflection", 0, 38, 1, false};
    static const StyleLook faces{false, "PhotoFaces", "FacesIcon_WithNOReflection", -11, 10, 26, true};
    switch (style) {
    case KRXPhotoBrowserViewStyleAllPhotos: return allPhotos;
    case KRXPhotoBrowserViewStyleEvents: return events;
    case KRXPhotoBrowserViewStyleFaces: return faces;
    default: return album;
    }
}

constexpr float kFacesGridVerticalMargins = 0.0703125f;
constexpr float kFacesSpacerPixels = 72;

}  // namespace

// The slideshow button stays null for the styles not tested here. The scroll control also stays
// null, which is how the first layout knows that setup is still to be done.
KRXPhotoBrowserView::KRXPhotoBrowserView(int32_t style) : _style(style) {
    _headerView = GXPhotoBrowserHeaderControl::photoBrowserHeader();
    _gridView = pf::make<GXGridView>();
    if (style == KRXPhotoBrowserViewStyleAlbumWithSlideshow || style == KRXPhotoBrowserViewStyleAllPhotos)
        _slideshowButton = GXPhotoBrowserBannerButton::slideshowButton();
}

pf::Ref<KRXPhotoBrowserView> KRXPhotoBrowserView::photoBrowserViewWithStyle(int32_t style) {
    return pf::make<KRXPhotoBrowserView>(style);
}

KRXPhotoBrowserView::~KRXPhotoBrowserView() = default;

// Must run only once, because it makes a new scroll control and cursor and sets the children anew.
void KRXPhotoBrowserView::_setupControls() {
    _scrollControl = pf::make<GXScrollControl>();
    _cursorControl = pf::make<GXCursorControl>();
    setAcceptsFocus(true);

    const StyleLook& look = lookForStyle(_style);
    _headerView->setDisplaysCount(look.displaysCount);
    // Without a key the header keeps the title its owner gave it, so this setup doesn't overwrite
    // an album's name.
    if (look.titleKey) _headerView->setTitle(GXLocalizedString(look.titleKey));
    if (look.icon) {
        // A missing file leaves the header without an icon.
        if (auto icon = imageFromPrimaryBundle(look.icon, "png")) _headerView->setIcon(icon);
    }
    // Only Faces has an offset; the other styles leave the header's own setting untouched.
    if (look.iconOffset != 0)
        _headerView->setIconVerticalOffset(KRXNormFromHeight(look.iconOffset, kKRXReferenceResolution720));
    _gridView->setHorizontalGap(float(KRXNormFromWidth(look.horizontalGap, kKRXReferenceResolution720)));
    _gridView->setVerticalGap(float(KRXNormFromHeight(look.verticalGap, kKRXReferenceResolution720)));
    // For Faces the header is left out of this view's direct children, as it is added to the
    // scrolled content below.
    if (look.headerScrolls) {
        _gridView->setVerticalMargins(kFacesGridVerticalMargins);
        _scrollControl->setEdgeFadePercentage(0);
        setControls({_scrollControl, _cursorControl});
    } else {
        setControls({_headerView, _scrollControl, _cursorControl});
    }

    // The cursor follows the focused thumbnail as a child of this view.
    _gridView->setCursor(_cursorControl);
    // The grid, the scroll control, the content panel and this view all accept focus, so focus can
    // pass down through each level to a thumbnail.
    _gridView->setAcceptsFocus(true);
    _gridView->setNavigationBehavior(1);
    _scrollControl->setAcceptsFocus(true);
    _scrollControl->setAvoidsCursor(true);

    auto content = pf::make<GXPanelControl>();
    // Stacks the content vertically, which for Faces means the header, the grid and then a spacer.
    content->setPanelMode(GXPanelModeVerticalFlow);
    content->setNonAxisAlignment(0);
    content->setAcceptsFocus(true);
    if (look.headerScrolls) {
        content->setControls({_headerView, _gridView, GXSpacerControl::spacerWithPixels(kFacesSpacerPixels)});
    } else {
        content->setControls({_gridView});
    }
    _scrollControl->setContent(content);
    // Comes last, when the scroll control is already a child and has its content.
    setFocusedControl(_scrollControl.get());
}

// Frames are rounded down to whole units. The scroll control is placed before its content, because
// the content is sized against the scroll control's bounds.
void KRXPhotoBrowserView::layoutSubcontrols() {
    if (!_scrollControl) _setupControls();
    GXControl::layoutSubcontrols();
    const pf::Rect bounds = this->bounds();
    const double width = bounds.size.width, height = bounds.size.height;
    if (_style == KRXPhotoBrowserViewStyleFaces) {
        _scrollControl->setFrame({0, 0, std::floor(width), std::floor(height)});
    } else {
        const pf::Size header = _headerView->sizeThatFits(bounds.size);
        // With y running upwards, this puts the header's top edge at the top of the view.
        const double headerY = std::floor(height - header.height);
        _headerView->setFrame({0, headerY, std::floor(header.width), std::floor(header.height)});
        // In a view of 1280 by 720 with a header 100 high, headerY is 620 and the scroll control
        // gets x 96, y 36, width 1088 and height 584. Its top edge is then 36 + 584 = 620, exactly
        // under the header.
        _scrollControl->setFrame({std::floor(0.075 * width), std::floor(0.05 * height), std::floor(0.85 * width),
                                  std::floor(headerY - 0.05 * height)});
    }
    if (GXControl* content = _scrollControl->content()) {
        const pf::Size size = content->sizeThatFits(_scrollControl->bounds().size);
        const pf::Rect frame = content->frame();
        // Only the size changes; keeping the origin means a new layout doesn't move the content.
        content->setFrame({frame.origin.x, frame.origin.y, size.width, size.height});
    }
}

// Focuses the thumbnail and scrolls to it with implicit animations off, so the view jumps there
// directly. The begin and commit calls must stay paired around both steps.
void KRXPhotoBrowserView::focusControlAtIndex(int32_t index) {
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    _gridView->focusControlAtIndex(index);
    // Before the first layout there is no scroll control, so only the grid receives the index. The
    // grid is told first, and then asked for the control to scroll to.
    if (_scrollControl) _scrollControl->scrollToControl(_gridView->visibleControlAtIndex(index));
    pf::Transaction::commit();
}
