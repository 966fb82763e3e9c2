#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "ui/core/controls/GXControl.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <functional>
#include <vector>

class GXCursorControl;
class GXImageControl;
class KRXCarouselView;
class LKViewElement;

// The views of a showcase's two modes and the move that carries the carousel from one to the
// other. Lengths are pixels of a 1920x1080 screen converted to the display; y grows upwards.
// Main thread.

// One mode: the carousel, the default focus.
class KRXShowcaseTemplateView : public GXControl {
public:
    KRXShowcaseTemplateView();

    KRXCarouselView* carouselView() const { return _carouselView.get(); }
    void setCarouselView(pf::Ref<KRXCarouselView> carouselView);
    virtual void setAcceptsFocus(bool accepts) { GXControl::setAcceptsFocus(accepts); }

protected:
    ~KRXShowcaseTemplateView() override = default;
    virtual void _updateCarouselView() {}

private:
    pf::Ref<KRXCarouselView> _carouselView;
};

// One full-screen item, and a strip along the bottom for a caption or a hint that shows for a
// while and fades.
class KRXShowcaseTemplateOneupView final : public KRXShowcaseTemplateView {
public:
    static constexpr double kFadeSeconds = 0.25;
    static constexpr double kDefaultOverlaySeconds = 15;
    static constexpr const char* kFadeAnimationKey = "FadeAnimation";

    KRXShowcaseTemplateOneupView() = default;

    GXControl* descriptionOverlayView() const { return _descriptionOverlayView.strongRef().get(); }
    float descriptionOverlayDuration() const { return _descriptionOverlayDuration; }
    // A duration of 0 stands for 15 s; the overlay that is shown already is left as it is.
    void setDescriptionOverlayViewWithDuration(pf::Ref<GXControl> overlay, float duration);

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

    void _transitionOverlay(GXControl& overlay, double fadeIn, double delay, double fadeOut, bool removeConditionally);

private:
    ~KRXShowcaseTemplateOneupView() override = default;
    void _updateCarouselView() override;

    pf::Weak<GXControl> _descriptionOverlayView;
    float _descriptionOverlayDuration = 0;
};

// A row of items over a background picture, the document banner above, the selected item's
// title and description below, and the focus cursor.
class KRXShowcaseTemplateCoverflowView final : public KRXShowcaseTemplateView {
public:
    KRXShowcaseTemplateCoverflowView();

    GXImageControl* backgroundImageView() const { return _backgroundImageView.get(); }
    void setBackgroundImageView(pf::Ref<GXImageControl> view);
    GXControl* headerView() const { return _headerView.get(); }
    void setHeaderView(pf::Ref<GXControl> view);
    GXControl* descriptionView() const { return _descriptionView.get(); }
    void setDescriptionView(pf::Ref<GXControl> view);
    GXCursorControl* cursor() const { return _cursor.get(); }

    void setAcceptsFocus(bool accepts) override;
    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;

private:
    ~KRXShowcaseTemplateCoverflowView() override = default;
    void _updateCarouselView() override;

    pf::Ref<GXImageControl> _backgroundImageView;
    pf::Ref<GXControl> _headerView;
    pf::Ref<GXControl> _descriptionView;
    pf::Ref<GXCursorControl> _cursor;
};

// What stands on screen during a mode switch: a carousel of its own over the coverflow view,
// every subview filling it.
class KRXShowcaseTransitioningView final : public GXControl {
public:
    KRXShowcaseTransitioningView();

    KRXCarouselView* carouselView() const { return _carouselView.get(); }
    KRXShowcaseTemplateCoverflowView* coverflowView() const { return _coverflowView.get(); }
    // Put below the carousel.
    void setCoverflowView(pf::Ref<KRXShowcaseTemplateCoverflowView> view);
    void layoutSubcontrols() override;

private:
    ~KRXShowcaseTransitioningView() override = default;

    pf::Ref<KRXCarouselView> _carouselView;
    pf::Ref<KRXShowcaseTemplateCoverflowView> _coverflowView;
};

// Switches the showcase between its mode views: the items slide and scale from the one layout
// into the other while the coverflow's background, banner and description fade, then the
// incoming view dissolves in. Without items, or with no duration, it only dissolves (0.25 s).
class KRXShowcaseTransitioningController final : public pf::Object,
                                                 public KRXCarouselViewDataSource,
                                                 public KRXCarouselViewUIDelegate {
public:
    static constexpr double kDissolveSeconds = 0.25;
    static constexpr const char* kDisplacementKey = "CarouselDisplacement";

    KRXShowcaseTransitioningController() : KRXShowcaseTransitioningController(0.5) {}
    explicit KRXShowcaseTransitioningController(double duration) : _duration(duration) {}

    void updateWithViewElement(const pf::Ref<LKViewElement>& carousel);
    // The incoming carousel takes the outgoing one's selection first.
    void transitionFromViewToViewCompletion(KRXShowcaseTemplateView& from, KRXShowcaseTemplateView& to,
                                            std::function<void()> completion);
    bool isInTransition() const { return _inTransition; }
    double duration() const { return _duration; }
    void setDuration(double duration) { _duration = duration; }
    KRXShowcaseTransitioningView* transitioningView() const { return _transitioningView.get(); }
    const std::vector<pf::Ref<LKViewElement>>& items() const { return _items; }

    uint32_t numberOfItemsForCarouselView(KRXCarouselView&) override { return uint32_t(_items.size()); }
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView& carousel, KRXCarouselViewUIOpContext& context) override;
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

    static pf::Transform3D _carouselSublayerTransformForView(const GXControl* view);
    static double _extraCoverflowArtifactOpacityForView(const GXControl* view);
    pf::Transform3D _positionMatrixForCarouselView(const KRXCarouselView& carousel, const GXControl& item,
                                                   uint32_t position, const pf::Transform3D& transform) const;

private:
    ~KRXShowcaseTransitioningController() override = default;
    void _finishCarouselMove();

    bool _inTransition = false;
    std::vector<pf::Ref<LKViewElement>> _items;
    pf::Ref<KRXShowcaseTransitioningView> _transitioningView;
    pf::Ref<KRXShowcaseTemplateView> _fromView;
    pf::Ref<KRXShowcaseTemplateView> _toView;
    std::function<void()> _completionBlock;
    double _duration = 0.5;
};

// The platform's cross-dissolve from one view to another, which takes the first one's place in
// its parent; the completion runs when it ends (at once without a parent).
void KRXAppCrossDissolve(GXControl& from, const pf::Ref<GXControl>& to, double seconds, std::function<void()> completion);
