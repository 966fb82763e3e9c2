#include "photos/KRXPhotoBatchBrowserView.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/GXPhotoBrowserHeaderControl.h"
#include "platform/services/KRXNormalization.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXFadeMaskLayer.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXPanelControl.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXCursorLayer.h"
#include "ui/lists/GXGridView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCursorTracker.h"

KRXPhotoBatchBrowserView::KRXPhotoBatchBrowserView() {
    _header = GXPhotoBrowserHeaderControl::photoBrowserHeader();
    _header->setDisplaysCount(true);
    _header->setIgnoreDirectionalInfoForFocus(true);
    addSubview(_header);
    _cursorLayer = pf::make<GXStandardCursorLayer>();
    addSubview(_cursorLayer);
    _cursorTracker = KRXCursorTracker::trackerWithCursorLayer(_cursorLayer);
    setAcceptsFocus(true);
}

KRXPhotoBatchBrowserView::~KRXPhotoBatchBrowserView() = default;

void KRXPhotoBatchBrowserView::setPhotoContainer(pf::Ref<GXControl> container) {
    if (_photoContainer) _photoContainer->removeFromSuperview();
    _photoContainer = std::move(container);
    if (!_photoContainer) return;
    insertSubviewBelowSubview(_photoContainer, _cursorLayer.get());
    setDefaultFocus(_photoContainer.get());
}

KRXCarouselView* KRXPhotoBatchBrowserView::carousel() const {
    return dynamic_cast<KRXCarouselView*>(_photoContainer.get());
}

GXGridView* KRXPhotoBatchBrowserView::grid() const {
    auto* scroll = dynamic_cast<GXScrollControl*>(_photoContainer.get());
    return scroll ? dynamic_cast<GXGridView*>(scroll->content()) : nullptr;
}

void KRXPhotoBatchBrowserView::configureCarouselAsPhotoContainer() {
    auto carousel = pf::make<KRXCarouselView>();
    carousel->setSubfocusChangeTriggersRelayout(true);
    carousel->setCyclesItems(false);
    carousel->setAutoAnimates(false);
    carousel->setAcceptsFocus(true);
    setPhotoContainer(carousel);
    auto leftFade = pf::make<KRXFadeLayer>(2);
    auto rightFade = pf::make<KRXFadeLayer>(3);
    _onContainerLayout = [leftFade, rightFade](KRXPhotoBatchBrowserView& view, const pf::Rect& rect) {
        GXControl* container = view.photoContainer();
        if (!container) return;
        container->setFrame(rect);
        const double fw = GXScaleWidthToScreen(96);
        leftFade->setFrame({0, rect.origin.y, fw, rect.size.height});
        rightFade->setFrame({rect.size.width - fw, rect.origin.y, fw, rect.size.height});
        for (const auto& fade : {rightFade, leftFade})
            if (fade->superview() != &view) view.insertSubviewAboveSubview(fade, container);
    };
}

void KRXPhotoBatchBrowserView::configureGridAsPhotoContainer() {
    auto grid = pf::make<GXGridView>();
    grid->setVerticalMargins(0.075f);
    grid->setVerticalGap(float(KRXNormFromHeight(13, kKRXReferenceResolution720)));
    grid->setHorizontalGap(float(KRXNormFromWidth(14, kKRXReferenceResolution720)));
    grid->setAcceptsFocus(true);
    grid->setAvoidsCursor(true);
    grid->setNavigationBehavior(1);
    auto scroll = GXScrollControl::scrollControl();
    scroll->setContent(grid);
    scroll->setAcceptsFocus(true);
    scroll->setAvoidsCursor(true);
    setPhotoContainer(scroll);
}

void KRXPhotoBatchBrowserView::focusGridControlAtIndex(int32_t index) {
    GXGridView* grid = this->grid();
    if (!grid) return;
    grid->focusControlAtIndex(index);
    static_cast<GXScrollControl*>(_photoContainer.get())->scrollToControl(grid->visibleControlAtIndex(index));
}

void KRXPhotoBatchBrowserView::layoutSubcontrols() {
    const pf::Size size = bounds().size;
    if (size.width == 0 || size.height == 0) return;
    const pf::Size header = _header->sizeThatFits(size);
    _header->setFrame({0, size.height - header.height, header.width, header.height});
    const double g = GXScaleHeightToScreen(34);
    const pf::Rect rect{0, g, size.width, size.height - header.height - g};
    if (_onContainerLayout)
        _onContainerLayout(*this, rect);
    else if (_photoContainer)
        _photoContainer->setFrame(rect);
    _cursorTracker->layoutCursorLayer();
}

std::string KRXPhotoBatchBrowserView::accessibilityLabel() const { return _header->accessibilityLabel(); }
