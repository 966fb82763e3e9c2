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
    if (header == _headerControl) return;
    if (_headerControl) _headerControl->removeFromSuperview();
    _headerControl = std::move(header);
    if (_headerControl) addSubview(_headerControl);
}

void KRXActionCollectionView::setContent(pf::Ref<GXControl> content) {
    if (content == _content) return;
    if (_content) _content->removeFromSuperview();
    _content = std::move(content);
    if (_content)
        insertSubviewBelowSubview(_content, _bottomShelf ? static_cast<GXControl*>(_bottomShelf.get()) : _cursor.get());
}

void KRXActionCollectionView::setBottomShelf(pf::Ref<GXMediaShelfView> shelf) {
    if (shelf == _bottomShelf) return;
    if (_bottomShelf) _bottomShelf->removeFromSuperview();
    _bottomShelf = std::move(shelf);
    if (_bottomShelf) insertSubviewBelowSubview(_bottomShelf, _cursor.get());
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
        _bottomShelf->setFrame({M + KRXRoundHalfAway((W - width - 2 * M) / 2), S0, width, S});
    }
    if (_content) {
        const double gap = _headerControl ? GXScaleHeightToScreen(18) : 0;
        const double height = _content->sizeThatFits({0, 0}).height;
        const double free = H - (S0 + S + A + headerHeight + gap);
        _content->setFrame({0, S0 + S + std::floor((free - height) / 2), W, height});
    }
}
