#pragma once

#include "platform/base/Geometry.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>
#include <functional>
#include <string>

class GXStateMachine;
class KRXCarouselView;
class KRXCarouselViewUIDelegate;
class KRXPhotoMetadataViewConfigurator;
namespace pf {
class Animation;
class Timer;
}

// The carousel types of the detail view: one photo filling the screen, or the five-photo row
// with the selected photo's metadata under it.
inline constexpr int32_t KRXPhotoCarouselTypeFullScreen = 1;
inline constexpr int32_t KRXPhotoCarouselTypeComments = 2;

// What happens to a faded view when its fade stops.
inline constexpr int32_t KRXPostAnimationCommandNone = 0;
inline constexpr int32_t KRXPostAnimationCommandRemoveWhenStopped = 1;
inline constexpr int32_t KRXPostAnimationCommandRemoveWhenFinished = 2;

// The full-screen photo browser's view: a photo carousel, the selected photo's metadata below
// it (header and comments), a comment-count badge and an instruction line over the photo in
// full screen. Every change of carousel type runs through the "Photo Carousel Transition"
// machine as one ordered sequence, and reloads, new photos, badge changes and deactivation that
// arrive meanwhile are deferred to its end or abort it:
//
//   LayoutPending --LayoutDone--> ReadyToBegin --Begin--> Beginning --BeginDone-->
//     [ReloadingBeforeAnimation --ReloadDone (after F)-->] Animating --(after A)--> Ending
//     --EndDone--> [ReloadingAfterEnd --ReloadDone (after F)-->] ReadyToBegin
//   UpdatePhotos while reloading before or animating: Aborting --EndDone--> ReadyToBegin
//   Deactivate in any transition state: LayoutPending
//
// F is typeChangeFadeDuration, A typeChangeAnimationDuration. The view knows nothing of photos:
// its owner gives the carousel's data source and, through blocks, its UI delegates and the
// reactions to a change's begin and end. Main thread.
class KRXPhotoDetailView final : public GXControl {
public:
    using UIDelegateHandler =
        std::function<pf::IRef<KRXCarouselViewUIDelegate>(KRXPhotoDetailView& view, double setupAnimationDuration)>;
    using TransitionHandler = std::function<void(KRXPhotoDetailView& view)>;

    static constexpr const char* kStateMachineName = "Photo Carousel Transition";
    static constexpr const char* kFadeAnimationKey = "FadeAnimation";
    static constexpr const char* kModeSwitchAnimationKey = "PhotoDetailViewModeSwitch";
    // How long an instruction line stays before it fades out, and its fades.
    static constexpr double kDescriptiveTextDwell = 6.0;
    static constexpr double kDescriptiveTextFade = 0.25;

    KRXPhotoDetailView();

    int32_t carouselType() const { return _carouselType; }
    void setCarouselType(int32_t type);
    KRXCarouselView* carousel() const { return _carousel.get(); }
    KRXPhotoMetadataViewConfigurator* metadataView() const { return _metadataView.get(); }
    GXControl* commentsBadge() const { return _commentsBadge.get(); }
    GXControl* descriptiveTextView() const { return _descriptiveTextView.get(); }

    const UIDelegateHandler& carouselUIViewDelegateHandler() const { return _carouselUIViewDelegateHandler; }
    void setCarouselUIViewDelegateHandler(UIDelegateHandler handler) { _carouselUIViewDelegateHandler = std::move(handler); }
    const TransitionHandler& transitionBeginHandler() const { return _transitionBeginHandler; }
    void setTransitionBeginHandler(TransitionHandler handler) { _transitionBeginHandler = std::move(handler); }
    const TransitionHandler& transitionEndHandler() const { return _transitionEndHandler; }
    void setTransitionEndHandler(TransitionHandler handler) { _transitionEndHandler = std::move(handler); }

    double typeChangeFadeDuration() const { return _typeChangeFadeDuration; }
    void setTypeChangeFadeDuration(double seconds) { _typeChangeFadeDuration = seconds; }
    double typeChangeAnimationDuration() const { return _typeChangeAnimationDuration; }
    void setTypeChangeAnimationDuration(double seconds) { _typeChangeAnimationDuration = seconds; }
    bool isTransitioning() const;

    void reloadCarousel();
    void reloadCarouselUIDelegate();
    void updatePhotos();
    void updateCommentsBadgeWithAnimationDuration(pf::Ref<GXControl> badge, double duration);
    void updateFullScreenDescriptiveTextView(pf::Ref<GXControl> view);

    // The machine's state, the installed UI delegate and the pending event timer.
    std::string transitionState() const;
    KRXCarouselViewUIDelegate* carouselUIDelegate() const { return _carouselUIDelegate.get(); }
    pf::Timer* stateMachineEventTimer() const;
    // Where the metadata header's top edge goes for the current type.
    pf::Point _expectedMetadataCenter() const;

    void controlWasActivated() override;
    void controlWasDeactivated() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;

private:
    ~KRXPhotoDetailView() override;

    // What one type change keeps between its steps.
    struct PendingTransition {
        pf::Ref<GXControl> commentsBadgeBeforeBeginning;
        pf::Ref<GXControl> descriptiveTextViewBeforeBeginning;
        bool requiresReloadBeforeAnimation = false;
        bool requiresReloadAfterEnding = false;
        bool requiresUIDelegateReloadAfterEnding = false;
    };

    void _registerTransitionHandlers();
    void _post(const std::string& event, pf::Value userInfo = {});
    void _loadCarouselUIDelegateWithSetupAnimationDuration(double duration);
    void _scheduleEventTimer(double delay, const std::string& event);
    void _clearEventTimer();
    void _stateMachineEventTimerHandler(pf::Timer* timer);
    void _transitionCommentsBadge(GXControl* badge, double duration, bool fadeIn, bool easeInOut, int32_t command);
    void _transitionDescriptiveTextView(GXControl* view, double fadeIn, double delay, double fadeOut, int32_t command);
    void _setPostAnimationCommand(int32_t command, GXControl& view, pf::Animation& animation);
    void _setCarouselFadeActionsEnabled(bool enabled);
    void _positionMetadataAnimated(bool animated);
    void _removeModeSwitchAnimations();
    void _deactivateTransition();
    void _replaceStoredView(pf::Ref<GXControl>& stored, pf::Ref<GXControl> view, bool inLayoutPending);
    bool _isDescriptiveTextActive() const;
    // The three ends of a change (in Ending, in Aborting) and its start.
    std::string _beginDone();
    // Reloads the carousel when asked (clearing the request); true when it cross-fades.
    bool _reloadBehindCrossFadeIf(bool& requested);
    void _restoreDelegateAndDropKeptViews();
    std::string _endDoneInEnding();
    std::string _endDoneInAborting();

    int32_t _carouselType = KRXPhotoCarouselTypeFullScreen;
    pf::Ref<KRXCarouselView> _carousel;
    pf::Ref<KRXPhotoMetadataViewConfigurator> _metadataView;
    pf::Ref<GXControl> _commentsBadge;
    pf::Ref<GXControl> _descriptiveTextView;
    UIDelegateHandler _carouselUIViewDelegateHandler;
    TransitionHandler _transitionBeginHandler;
    TransitionHandler _transitionEndHandler;
    double _typeChangeFadeDuration = 0;
    double _typeChangeAnimationDuration = 0;
    pf::IRef<KRXCarouselViewUIDelegate> _carouselUIDelegate;
    pf::Ref<GXStateMachine> _transitionStateMachine;
    // The run loop owns the scheduled timer.
    pf::Weak<pf::Timer> _stateMachineEventTimer;
    PendingTransition _pendingTransitionInfo;
};
