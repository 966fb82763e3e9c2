/*
 * Lays out two list views that share the screen with an image header and a preview. Each layout
 * pass measures the header against the bounds, and KRXImageHeaderListLayout turns that size into
 * the header and preview frames plus a height correction, which the views then apply to their own
 * list rectangle. Rectangles are written in 1080-line units and converted through the
 * normalization functions.
 */
#include "channels/screens/KRXListsWithImageHeader.h"

#include "platform/services/KRXNormalization.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMetadataLongDescriptionPreviewControl.h"

namespace {

// A header of this height (1080-line units) leaves list and preview at their usual heights.
constexpr double kUsualHeaderHeight = 277;
const pf::Rect kPreview1080 = {77, 54, 852, 804};
const pf::Rect kMediaList1080 = {983, 0, 880, 690};
const pf::Rect kCollectionList1080 = {1022, 38, 800, 614};

bool hasArea(pf::Size size) { return size.width > 0 && size.height > 0; }

// A long-description preview fills its frame to the bottom, its artwork at most 324 x 439.
void placePreview(GXControl* preview, const KRXImageHeaderListLayout& layout) {
    if (!preview) return;
    // Other kinds of preview fail this cast and get only the frame.
    if (auto* description = dynamic_cast<GXMetadataLongDescriptionPreviewControl*>(preview)) {
        description->setShouldAddMarginsToBounds(false);
        description->setShouldBottomAlignArtwork(true);
        description->setMaxArtworkSize(KRXNormToSize(KRXNormFromSize({324, 439}, kKRXReferenceResolution1080)));
    }
    preview->setFrame(layout.preview);
}

}  // namespace

KRXImageHeaderListLayout KRXImageHeaderListLayout::forBounds(pf::Size bounds, GXControl* header) {
    KRXImageHeaderListLayout layout;
    // Without a header the fitted size is zero, so list and preview grow by the whole usual header
    // height.
    const pf::Size fitted = header ? header->sizeThatFits(bounds) : pf::Size{};
    layout.header = {0, bounds.height - fitted.height, fitted.width, fitted.height};
    // Negative when the header is taller than usual: on a 1080-line display, a 300-high header
    // gives -23 and the preview shrinks from 804 to 781, while a 200-high one gives 77 and 881.
    layout.extraHeight = KRXNormToHeight(KRXNormFromHeight(kUsualHeaderHeight, kKRXReferenceResolution1080)) -
                         fitted.height;
    // Needs extraHeight already set, since stretched() reads it.
    layout.preview = layout.stretched(kPreview1080);
    return layout;
}

pf::Rect KRXImageHeaderListLayout::stretched(const pf::Rect& rect1080) const {
    pf::Rect rect = KRXNormToRect(KRXNormFromRect(rect1080, kKRXReferenceResolution1080));
    // The origin stays put, so only the far vertical edge moves to follow the header.
    rect.size.height += extraHeight;
    return rect;
}

KRXMediaListWithImageHeaderControl::KRXMediaListWithImageHeaderControl() {
    _imageHeaderView = pf::make<KRXImageHeaderView>();
    _imageHeaderView->setShouldDisplayGradient(true);
    // Below the list, so that rows draw over the header image where they overlap.
    insertSubviewBelowSubview(_imageHeaderView, list());
}

KRXMediaListWithImageHeaderControl::~KRXMediaListWithImageHeaderControl() = default;

void KRXMediaListWithImageHeaderControl::layoutSubcontrols() {
    // Without an area there is nothing to fit the header to, so the earlier frames stay.
    if (!hasArea(bounds().size)) return;
    const KRXImageHeaderListLayout layout = KRXImageHeaderListLayout::forBounds(bounds().size, _imageHeaderView.get());
    _imageHeaderView->setFrame(layout.header);
    placePreview(preview(), layout);
    list()->setFrame(layout.stretched(kMediaList1080));
}

pf::Ref<KRXItemCollectionWithImageHeaderView> KRXItemCollectionWithImageHeaderView::withListAlignment(
    int32_t alignment) {
    // Any alignment but 2 yields null, which the caller has to handle.
    if (alignment != 2) return nullptr;
    return pf::make<KRXItemCollectionWithImageHeaderView>();
}

void KRXItemCollectionWithImageHeaderView::setListHeader(pf::Ref<GXControl> header) {
    GXMediaMenuView::setListHeader(header);
    if (!header) return;
    // Reinserted at index 0 to lie behind the other subviews; the base class call comes first, and
    // layoutSubcontrols() later gets the header from listHeader().
    header->removeFromSuperview();
    insertSubviewAtIndex(header, 0);
}

void KRXItemCollectionWithImageHeaderView::layoutSubcontrols() {
    if (!hasArea(bounds().size)) return;
    GXControl* header = listHeader();
    const KRXImageHeaderListLayout layout = KRXImageHeaderListLayout::forBounds(bounds().size, header);
    if (header) header->setFrame(layout.header);
    placePreview(preview(), layout);
    setListFrame(layout.stretched(kCollectionList1080));
}
