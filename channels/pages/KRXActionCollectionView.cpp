/*
 * Assembles the page's view tree and computes its frames. The cursor is a subview from
 * construction on, setters swap the header, shelf and content, and layoutSubcontrols copes with
 * each of those three being absent.
 */
#include "channels/pages/KRXActionCollectionView.h"

#include "channels/pages/KRXPageViewLayout.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXMediaShelfView.h"

#include <cmath>

KRXActionCollectionView::KRXActionCollectionView() : _cursor(pf::make<GXCursorControl>()) {
    addSubview(_cursor);
    setAcceptsFocus(true);
}

KRXActionCollectionView::~KRXActionCollectionView() = default;

void KRXActionCollectionView::setHeaderControl(pf::Ref<GXControl> header) {
    KRXReplaceSubview(*this, _headerControl, std::move(header));
}

void KRXActionCollectionView::setContent(pf::Ref<GXControl> content) {
    // The last argument is the shelf when there is one and otherwise the cursor, so it names an
    // existing subview either way.
    KRXReplaceSubview(*this, _content, std::move(content),
                      _bottomShelf ? static_cast<GXControl*>(_bottomShelf.get()) : _cursor.get());
}

void KRXActionCollectionView::setBottomShelf(pf::Ref<GXMediaShelfView> shelf) {
    KRXReplaceSubview(*this, _bottomShelf, std::move(shelf), _cursor.get());
}

void KRXActionCollectionView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0) return;
    const double W = size.width, H = size.height;
    const double M = GXScaleWidthToScreen(64), A = GXScaleHeightToScreen(36), S0 = GXScaleHeightToScreen(58),
                 S = GXScaleHeightToScreen(100);
    const double headerHeight = _headerControl ? KRXPlaceHeaderWithinMargins(*_headerControl, size, M, A) : 0;
    if (_bottomShelf) {
        const double width = GXScaleWidthToScreen(830);
        // The margins cancel out, leaving the shelf centred: at scale 1 with W = 1280, x is 64 +
        // (1280 - 830 - 128) / 2 = 225.
        _bottomShelf->setFrame({M + KRXRoundHalfAway((W - width - 2 * M) / 2), S0, width, S});
    }
    if (_content) {
        const double gap = _headerControl ? GXScaleHeightToScreen(18) : 0;
        const double height = _content->sizeThatFits({0, 0}).height;
        // The shelf's band is reserved even without a shelf. At scale 1, H = 720, header 60 and
        // content 200 give free = 448 and y = 158 + 124 = 282.
        const double free = H - (S0 + S + A + headerHeight + gap);
        _content->setFrame({0, S0 + S + std::floor((free - height) / 2), W, height});
    }
}
