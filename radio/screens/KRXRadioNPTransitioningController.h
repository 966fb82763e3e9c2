#pragma once

#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewDataSource.h"
#include "ui/widgets/KRXCarouselViewItemsConfig.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <functional>
#include <vector>

class GXControl;
class KRXCarouselView;
class KRXDataItem;
class KRXRadioNPHistoryView;
class KRXRadioNPTrackView;
namespace pf {
class Timer;
}

// One change between the now-playing track view and the history strip. With the selection on the
// current track every poster moves, scales and fades from the old layout to the new one on a
// carousel of its own (0.2 s dissolve in, the morph, 0.2 s dissolve out); otherwise the views
// cross-dissolve. The completion runs once, when it is over.
class KRXRadioNPTransitioningController final : public pf::Object,
                                                public KRXCarouselViewDataSource,
                                                public KRXCarouselViewUIDelegate {
public:
    using Items = std::vector<pf::Ref<KRXDataItem>>;
    using Completion = std::function<void()>;

    KRXRadioNPTransitioningController(pf::Ref<KRXRadioNPTrackView> trackView, pf::Ref<KRXRadioNPHistoryView> historyView);

    // A target that is neither of the two views does nothing, and the completion never runs.
    void transitionToViewHistoryItemsCompletion(GXControl& target, const Items& historyItems, Completion completion);

    KRXRadioNPTrackView* trackView() const { return _trackView.get(); }
    KRXRadioNPHistoryView* historyView() const { return _historyView.get(); }
    KRXCarouselView* carousel() const { return _carousel.get(); }
    const Items& historyItems() const { return _historyItems; }
    GXControl* transitioningView() const { return _transitioningView.get(); }
    GXControl* fromView() const { return _fromView.get(); }
    GXControl* toView() const { return _toView.get(); }
    KRXCarouselViewUIDelegate* fromUIDelegate() const { return _fromUIDelegate; }
    KRXCarouselViewUIDelegate* toUIDelegate() const { return _toUIDelegate; }
    pf::Timer* transitionEndTimer() const { return _transitionEndTimer.strongRef().get(); }
    double duration() const { return _duration; }
    const KRXCarouselViewItemsConfig& fromItemsConfig() const { return _fromItemsConfig; }
    const KRXCarouselViewItemsConfig& toItemsConfig() const { return _toItemsConfig; }

    uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) override;
    pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) override;
    KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                 KRXCarouselViewUIOpContext& context) override;
    // Left empty on the box: the pages slide flat across the screen.
    void carouselViewConfigurePerspectiveForContext(KRXCarouselView&, KRXCarouselViewUIOpContext&) override {}
    pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) override;

protected:
    ~KRXRadioNPTransitioningController() override;

private:
    void _transitionEndTimerHandler(pf::Timer* timer);
    void _finish();

    pf::Ref<KRXRadioNPTrackView> _trackView;
    pf::Ref<KRXRadioNPHistoryView> _historyView;
    Completion _completion;
    Items _historyItems;
    pf::Ref<KRXCarouselView> _carousel;
    // The two views' own delegates, which the views (held above) keep alive.
    KRXCarouselViewUIDelegate* _fromUIDelegate = nullptr;
    KRXCarouselViewUIDelegate* _toUIDelegate = nullptr;
    pf::Ref<GXControl> _transitioningView;
    pf::Ref<GXControl> _fromView;
    pf::Ref<GXControl> _toView;
    pf::Weak<pf::Timer> _transitionEndTimer;
    double _duration;
    KRXCarouselViewItemsConfig _fromItemsConfig;
    KRXCarouselViewItemsConfig _toItemsConfig;
};
