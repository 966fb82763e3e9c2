#pragma once

#include "channels/markupapps/KRXSubviewController.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewItemsConfig.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <cstdint>
#include <vector>

class KRXCarouselView;
class KRXFeedShowcaseCarouselViewUIDelegate;
class LKViewElement;

// The carousel element of a markup document in a carousel view, one controller per carousel
// layout. Each keeps the first section's items and makes an item's control afresh whenever the
// carousel asks for it. Main thread.

// The items of a carousel element: those of its first section.
std::vector<pf::Ref<LKViewElement>> KRXCarouselItems(const pf::Ref<LKViewElement>& carousel);

// The plain carousel of stack templates: the factory's lockup controls, laid out and advanced
// as the channel pages' showcase carousels are.
class KRXCarouselViewController final : public pf::Object,
                                        public KRXSubviewController,
                                        public KRXCarouselViewDataSource {
public:
    KRXCarouselViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<GXControl> view() override;
    const pf::Ref<KRXCarouselView>& carouselView() const { return _carouselView; }
    const std::vector<pf::Ref<LKViewElement>>& items() const { return _items; }
    // The carousel holds its UI delegate weakly; the controller keeps it.
    KRXFeedShowcaseCarouselViewUIDelegate* carouselUIDelegate() const { return _uiDelegate.get(); }

    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return uint32_t(_items.size()); }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;

private:
    ~KRXCarouselViewController() override;

    pf::Ref<KRXCarouselView> _carouselView;
    std::vector<pf::Ref<LKViewElement>> _items;
    pf::Ref<KRXFeedShowcaseCarouselViewUIDelegate> _uiDelegate;
};

// The coverflow mode of a showcase: the selected picture full size in the middle, its
// neighbours at three quarters in 818-pixel steps.
class KRXCoverflowViewController final : public pf::Object,
                                         public KRXSubviewController,
                                         public KRXCarouselViewDataSource,
                                         public KRXCarouselViewUIDelegate {
public:
    static constexpr double kSpacing = 818;  // design pixels between neighbours

    KRXCoverflowViewController();

    void updateWithViewElement(const pf::Ref<LKViewElement>& element);
    pf::Ref<GXControl> view() override;
    const pf::Ref<KRXCarouselView>& carouselView() const { return _carouselView; }
    const std::vector<pf::Ref<LKViewElement>>& items() const { return _items; }

    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return uint32_t(_items.size()); }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: the coverflow turns each item itself, with no perspective of the whole.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

    // The matrix of a drawing index (0..4, the centre 2); any other index leaves `transform`.
    static pf::Transform3D _positionMatrixAtIndexTransform(int64_t index, const pf::Transform3D& transform);

private:
    ~KRXCoverflowViewController() override;

    pf::Ref<KRXCarouselView> _carouselView;
    std::vector<pf::Ref<LKViewElement>> _items;
};

// The one-up mode of a showcase: one full-screen picture at a time, dissolving (transition
// mode 2, the default), placed at once (1) or pushed sideways by a screen width (any other).
class KRXOneupViewController : public pf::Object,
                               public KRXSubviewController,
                               public KRXCarouselViewDataSource,
                               public KRXCarouselViewUIDelegate {
public:
    static constexpr uint32_t kTransitionNone = 1;
    static constexpr uint32_t kTransitionDissolve = 2;

    KRXOneupViewController();

    // A mode of 0 stands for the default, dissolve.
    void updateWithViewElementTransitionMode(const pf::Ref<LKViewElement>& element, uint32_t transitionMode);
    pf::Ref<GXControl> view() override;
    const pf::Ref<KRXCarouselView>& carouselView() const { return _carouselView; }
    const std::vector<pf::Ref<LKViewElement>>& items() const { return _items; }
    uint32_t transitionMode() const { return _transitionMode; }

    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return uint32_t(_items.size()); }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: one item at a time fills the carousel, flat.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

    // Opacity of a position (0 before, 1 current, 2 after); any other leaves `opacity`.
    static double _dissolvePositionMatrixAtIndexOpacity(int64_t index, double opacity);
    // Translation of a position by a screen width; any other leaves `transform`.
    static pf::Transform3D _pushPositionMatrixAtIndexTransform(int64_t index, const pf::Transform3D& transform);
    // Drops the pending cache write of an item's full-screen picture, unless it is selected.
    void _disposeImageForItem(const pf::Ref<LKViewElement>& item);

protected:
    ~KRXOneupViewController() override;

private:
    pf::Ref<pf::Animation> _applyDissolvePositionMatrixToItem(GXControl& item, uint32_t position,
                                                              KRXCarouselViewUIOpContext& context);
    pf::Ref<pf::Animation> _applyPushPositionMatrixToItem(GXControl& item, uint32_t position,
                                                          KRXCarouselViewUIOpContext& context);

    pf::Ref<KRXCarouselView> _carouselView;
    std::vector<pf::Ref<LKViewElement>> _items;
    uint32_t _transitionMode = kTransitionDissolve;
};

// Design pixels of a 1920x1080 screen on the display.
double KRXAppPixelWidth(double designWidth);
double KRXAppPixelHeight(double designHeight);
