/*
 * Arranges a page with a header at the top, a list at the foot and a shelf filling what is left
 * between them. The setters keep the stacking order; layoutSubcontrols() sets the frames from both
 * ends inwards, since the shelf's height depends on the other two. The view's own cursor goes
 * inactive while the list, which has its own, holds focus.
 */
#include "channels/pages/KRXShelfListView.h"

#include "channels/pages/KRXPageViewLayout.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/KRXImageHeaderView.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXCursorControl.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaShelfView.h"
#include "ui/lists/GXSelectionLozengeLayer.h"

#include <algorithm>
#include <cmath>

KRXShelfListView::KRXShelfListView() : _cursor(pf::make<GXCursorControl>()) {
    addSubview(_cursor);
    setAcceptsFocus(true);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, &KRXShelfListView::_focusChanged,
                                                                           kGXControlFocusChangedNotification, this);
}

KRXShelfListView::~KRXShelfListView() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXShelfListView::_focusChanged(pf::Notification*) {
    // The list is tested first, as without one a null focused control would equal the null list.
    _cursor->setCursorInactive(_bottomList && focusedControl() == _bottomList.get());
}

void KRXShelfListView::setHeaderControl(pf::Ref<GXControl> header) { KRXReplaceSubview(*this, _headerControl, std::move(header)); }

void KRXShelfListView::setCenterShelf(pf::Ref<GXMediaShelfView> shelf) {
    // The shelf goes under the list if there is one, otherwise under the cursor, so it covers
    // neither.
    KRXReplaceSubview(*this, _centerShelf, std::move(shelf),
                      _bottomList ? static_cast<GXControl*>(_bottomList.get()) : _cursor.get());
}

void KRXShelfListView::setBottomList(pf::Ref<GXListView> list) {
    if (list == _bottomList) return;
    if (_bottomList) {
        // Both cursors were added to this view, not to the list, so removing the list alone would
        // leave them behind.
        if (_bottomList->cursor()) _bottomList->cursor()->removeFromSuperview();
        if (_bottomList->backingCursor()) _bottomList->backingCursor()->removeFromSuperview();
        _bottomList->removeFromSuperview();
    }
    _bottomList = std::move(list);
    if (!_bottomList) return;
    insertSubviewBelowSubview(_bottomList, _cursor.get());
    auto lozenge = pf::make<GXBlueGlowSelectionLozengeLayer>();
    _bottomList->setCursor(lozenge);
    auto backing = pf::make<GXBlueGlowSelectionLozengeLayerBacking>();
    // The list must already be a subview here, since the backing is placed relative to it; the
    // lozenge is added last to lie on top.
    insertSubviewBelowSubview(backing, _bottomList.get());
    _bottomList->setBackingCursor(backing);
    addSubview(lozenge);
}

void KRXShelfListView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0) return;
    const double W = size.width, H = size.height;
    const double M = GXScaleWidthToScreen(64), T = GXScaleHeightToScreen(64), B = GXScaleHeightToScreen(64);

    double headerHeight = 0;
    if (_headerControl) {
        // An image header sits flush with the top edge and may reach into the margins; other
        // headers keep within them.
        if (dynamic_cast<KRXImageHeaderView*>(_headerControl.get())) {
            pf::Size fitted = _headerControl->sizeThatFits(size);
            _headerControl->setFrame({KRXRoundHalfAway((W - fitted.width) / 2), H - fitted.height, fitted.width, fitted.height});
            headerHeight = fitted.height;
        } else {
            headerHeight = KRXPlaceHeaderWithinMargins(*_headerControl, size, M, T);
        }
    }
    double listHeight = 0;
    if (_bottomList) {
        const pf::Size maximum{GXScaleWidthToScreen(587), GXScaleHeightToScreen(_bottomList->numberOfItems() < 3 ? 110 : 160)};
        pf::Size fitted = _bottomList->sizeThatFits(maximum);
        const double width = std::min(fitted.width, maximum.width), height = std::min(fitted.height, maximum.height);
        _bottomList->setFrame({M + KRXRoundHalfAway((W - width - 2 * M) / 2), B, width, height});
        listHeight = height;
    }
    if (_centerShelf) {
        const double headerGap = _headerControl ? GXScaleHeightToScreen(18) : 0;
        const double listGap = _bottomList ? GXScaleHeightToScreen(8) : 0;
        // At design scale with H 1080, a header 100 high and a list 160 high, the shelf starts at
        // 64 + 160 + 8 = 232 and is 1080 - 414 = 666 high, ending 18 below a header placed within
        // margins.
        _centerShelf->setFrame({0, B + listHeight + listGap, W, H - (B + T + listHeight + listGap + headerGap + headerHeight)});
    }
}
