/*
 * Shows a photo carousel with its metadata, comments badge and descriptive text, and moves it
 * between full screen and comments through a state machine. Public calls post events; the
 * registered handlers do the work and return the next state. Beginning, Ending and Aborting last
 * while the host's begin or end handler runs, and a Done event follows at once; the timed states
 * wait for a single event timer. Requests that come at a bad moment are noted in
 * _pendingTransitionInfo and carried out at a later step. Layout has to come first, as the machine
 * starts in LayoutPending.
 */
#include "photos/KRXPhotoDetailView.h"

#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataHeaderView.h"
#include "photos/KRXPhotoMetadataViewConfigurator.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsClock.h"
#include "platform/graphics/KeyframeAnimation.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/graphics/TransitionAnimation.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/controls/KRXBlockAnimationDelegate.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/widgets/KRXCarouselView.h"
#include "ui/widgets/KRXCarouselViewUIDelegate.h"

#include <cmath>

namespace {

// States.
const std::string kLayoutPending = "LayoutPending";
// The only state in which the carousel gets remote events and a new badge or text is faded in
// right away.
const std::string kReadyToBegin = "ReadyToBegin";
// Lasts from Begin to BeginDone, both posted by setCarouselType, with the host's begin handler in
// between.
const std::string kBeginning = "Beginning";
// Waits while old views fade out or the reloaded carousel cross-fades; the move to the new type
// has not started yet.
const std::string kReloadingBeforeAnimation = "ReloadingBeforeAnimation";
const std::string kAnimating = "Animating";
const std::string kEnding = "Ending";
const std::string kReloadingAfterEnd = "ReloadingAfterEnd";
const std::string kAborting = "Aborting";
// Events.
const std::string kLayoutDone = "LayoutDone";
const std::string kBegin = "Begin";
const std::string kBeginDone = "BeginDone";
const std::string kReload = "Reload";
// Posted by the timer when the fade duration is over, not by the carousel.
const std::string kReloadDone = "ReloadDone";
const std::string kReloadUIDelegate = "ReloadUIDelegate";
const std::string kReloadUIDelegateDone = "ReloadUIDelegateDone";
const std::string kEndDone = "EndDone";
const std::string kUpdatePhotos = "UpdatePhotos";
const std::string kUpdateCommentsBadge = "UpdateCommentsBadge";
const std::string kUpdateDescriptiveTextView = "UpdateDescriptiveTextView";
const std::string kDeactivate = "Deactivate";
// User info of the two updates.
const std::string kCommentsBadgeKey = "CommentsBadge";
const std::string kAnimationDurationKey = "AnimationDuration";
const std::string kDescriptiveTextViewKey = "DescriptiveTextView";

// The metadata box under the centre photo, 1280 x 720 design.
constexpr pf::Size kMetadataBox{663, 209};

double width1080(double w) { return KRXNormToWidth(KRXNormFromWidth(w, kKRXReferenceResolution1080)); }
double height1080(double h) { return KRXNormToHeight(KRXNormFromHeight(h, kKRXReferenceResolution1080)); }

pf::Ref<GXControl> controlIn(const pf::Value& userInfo, const std::string& key) {
    return pf::checkedCast<GXControl>(userInfo[key].objectValue());
}

}  // namespace

KRXPhotoDetailView::KRXPhotoDetailView() {
    _carousel = pf::make<KRXCarouselView>();
    _carousel->setSwipeControlsCursor(false);
    _carousel->setAutoAnimates(false);
    _carousel->setCyclesItems(false);
    _carousel->setAcceptsFocus(false);
    _carousel->setPreferredHeight(float(KRXNormFromHeight(442, kKRXReferenceResolution720)));
    _carousel->setPreferredWidth(float(KRXNormFromWidth(663, kKRXReferenceResolution720)));
    // KRXPhotoCarouselViewUIDelegateTransitionImpl takes this point as the origin of its slots: in
    // a carousel 1080 high they stand at y = 702.
    _carousel->setAnchorPoint({0.5, 0.65});
    _metadataView = pf::make<KRXPhotoMetadataViewConfigurator>();
    // With the anchor at y = 1 a part is placed by its high-y edge, so the two parts can be
    // stacked by subtracting the header's height.
    _metadataView->headerPart()->setAnchorPoint({0.5, 1.0});
    _metadataView->commentsPart()->setAnchorPoint({0.5, 1.0});
    // The order of adding sets the stacking: comments behind the carousel, the header in front of
    // it.
    addSubview(pf::Ref<GXControl>(_metadataView->commentsPart()));
    addSubview(_carousel);
    addSubview(pf::Ref<GXControl>(_metadataView->headerPart()));
    _transitionStateMachine = pf::make<GXStateMachine>(kStateMachineName, kLayoutPending, true);
    _registerTransitionHandlers();
    setAcceptsFocus(true);
}

KRXPhotoDetailView::~KRXPhotoDetailView() {
    // The timer targets this view and the handlers hold a plain this, so both must be stopped
    // before the view goes.
    _clearEventTimer();
    _transitionStateMachine->deregisterHandlers();
}

// Public operations.

void KRXPhotoDetailView::setCarouselType(int32_t type) {
    if (type == _carouselType) return;
    // Stored before Begin is posted, because the handlers read the new type. LayoutPending has no
    // handler for Begin, so there only the type changes and the first layout takes it up.
    _carouselType = type;
    // The host's handler may drop the last outside reference while this call still needs the view.
    pf::Ref<KRXPhotoDetailView> protectedThis(this);
    _post(kBegin);
    // From ReadyToBegin the machine is now in Beginning. A Begin that cuts off the fade before the
    // move leads to Ending, so the end handler still answers the begin handler that has already
    // run. During the move the machine stays in Animating and neither handler is called.
    const std::string state = transitionState();
    if (state == kBeginning) {
        if (_transitionBeginHandler) _transitionBeginHandler(*this);
        _post(kBeginDone);
    } else if (state == kEnding) {
        if (_transitionEndHandler) _transitionEndHandler(*this);
        _post(kEndDone);
    }
}

// False from Ending on, so the host's end handler already sees the change as over, though closing
// fades may follow.
bool KRXPhotoDetailView::isTransitioning() const {
    const std::string state = transitionState();
    return state == kBeginning || state == kReloadingBeforeAnimation || state == kAnimating;
}

void KRXPhotoDetailView::reloadCarousel() { _post(kReload); }

void KRXPhotoDetailView::reloadCarouselUIDelegate() { _post(kReloadUIDelegate); }

void KRXPhotoDetailView::updatePhotos() {
    pf::Ref<KRXPhotoDetailView> protectedThis(this);
    _post(kUpdatePhotos);
    // Aborting is entered from ReloadingBeforeAnimation or Animating and left again here. The end
    // handler runs in between, so it can still ask for a delegate reload.
    if (transitionState() == kAborting) {
        if (_transitionEndHandler) _transitionEndHandler(*this);
        _post(kEndDone);
    }
}

void KRXPhotoDetailView::updateCommentsBadgeWithAnimationDuration(pf::Ref<GXControl> badge, double duration) {
    pf::Value info = pf::Value::dictionary({{kAnimationDurationKey, duration}});
    // A null badge is sent by leaving out its key, which clears the stored one.
    if (badge) info.mutableDictionary()[kCommentsBadgeKey] = pf::Value(badge);
    _post(kUpdateCommentsBadge, std::move(info));
}

void KRXPhotoDetailView::updateFullScreenDescriptiveTextView(pf::Ref<GXControl> view) {
    pf::Value info = pf::Value::dictionary();
    if (view) info.mutableDictionary()[kDescriptiveTextViewKey] = pf::Value(view);
    _post(kUpdateDescriptiveTextView, std::move(info));
}

std::string KRXPhotoDetailView::transitionState() const {
    return _transitionStateMachine->currentState().value_or("");
}

pf::Timer* KRXPhotoDetailView::stateMachineEventTimer() const {
    pf::Ref<pf::Timer> timer = _stateMachineEventTimer.strongRef();
    return timer && timer->isValid() ? timer.get() : nullptr;
}

void KRXPhotoDetailView::controlWasActivated() {
    GXControl::controlWasActivated();
    // Deactivation left the machine waiting for a layout; back on screen it gets one.
    setNeedsLayout();
}

void KRXPhotoDetailView::controlWasDeactivated() {
    GXControl::controlWasDeactivated();
    // Handled in ReadyToBegin and in the timed states. A change cut off this way ends without the
    // end handler.
    _post(kDeactivate);
}

// Layout and events.

pf::Point KRXPhotoDetailView::_expectedMetadataCenter() const {
    const double W = bounds().size.width;
    // At y = 0 both parts lie at negative y, outside the view. In comments, a margin of 34,
    // comments 149 high and a header of 60 give y = 243: the header spans 183 to 243, the comments
    // 34 to 183.
    if (_carouselType != KRXPhotoCarouselTypeComments) return {W / 2, 0};
    return {W / 2, GXScaleHeightToScreen(34) + _metadataView->commentsPart()->frame().size.height +
                       _metadataView->headerPart()->frame().size.height};
}

void KRXPhotoDetailView::layoutSubcontrols() {
    const double W = bounds().size.width, H = bounds().size.height;
    if (W == 0 || H == 0) return;
    pf::Ref<KRXPhotoDetailView> protectedThis(this);
    _carousel->setFrame({0, 0, W, H});
    // There is no delegate before the first layout or after a deactivation, so a return to the
    // screen loads one here for the current type, without animation.
    if (!_carousel->uiDelegate()) _loadCarouselUIDelegateWithSetupAnimationDuration(0);

    const pf::Size box = GXScaleSizeToScreen(kMetadataBox);
    GXControl* header = _metadataView->headerPart();
    GXControl* comments = _metadataView->commentsPart();
    const pf::Size headerSize = header->sizeThatFits(box);
    header->setBounds({0, 0, headerSize.width, headerSize.height});
    // Comments get what the header leaves of the box: 209 less a header of 60 is 149 at design
    // scale. Both bounds must be set before _expectedMetadataCenter reads the heights.
    comments->setBounds({0, 0, box.width, box.height - headerSize.height});
    const pf::Point centre = _expectedMetadataCenter();
    header->setCenter(centre);
    comments->setCenter({centre.x, centre.y - headerSize.height});

    if (_commentsBadge) {
        const pf::Size size = _commentsBadge->sizeThatFits({0, 0});
        _commentsBadge->setFrame({W - width1080(54) - size.width, height1080(54), size.width, size.height});
    }
    if (_descriptiveTextView) {
        // In a view 1920 wide, side margins of 150 leave the text up to 1620.
        const pf::Size size = _descriptiveTextView->sizeThatFits({W - 2 * width1080(150), height1080(75)});
        _descriptiveTextView->setFrame({std::floor((W - size.width) / 2), height1080(70), size.width, size.height});
    }
    // Posted on each full layout, but only LayoutPending has a handler for it, so later layouts
    // don't disturb a change.
    _post(kLayoutDone);
}

bool KRXPhotoDetailView::gxEventAction(GXEvent& event) {
    pf::Ref<KRXPhotoDetailView> protectedThis(this);
    if (transitionState() == kReadyToBegin) {
        if (_carousel->gxEventAction(event)) {
            // Once the carousel has used the event the text goes. With no fade-in and no dwell it
            // starts fully visible and only fades out.
            if (_isDescriptiveTextActive())
                _transitionDescriptiveTextView(_descriptiveTextView.get(), 0, 0, kDescriptiveTextFade,
                                               KRXPostAnimationCommandRemoveWhenFinished);
            return true;
        }
    } else {
        const int32_t action = event.remoteAction(), value = event.value();
        const bool sideways = action == kGXRemoteLeftButton || action == kGXRemoteRightButton ||
                              action == kGXRemoteTouchLeft || action == kGXRemoteTouchRight;
        // The carousel stands still while it changes type.
        if (sideways && value >= kGXEventValueButtonDown && value <= kGXEventValueEaseOut) return true;
    }
    // During a change _carouselType is already the new type, so the metadata gets events as soon
    // as comments are chosen and none once full screen is.
    if (_carouselType == KRXPhotoCarouselTypeFullScreen) return false;
    if (_metadataView->commentsPart()->gxEventAction(event)) return true;
    return _metadataView->headerPart()->gxEventAction(event);
}

// The machine.

void KRXPhotoDetailView::_post(const std::string& event, pf::Value userInfo) {
    // Takes a counted reference to the view, so this must not be called from the destructor.
    _transitionStateMachine->postEventWithContextUserInfo(event, pf::Value(pf::Ref<pf::Object>(this)), std::move(userInfo));
}

void KRXPhotoDetailView::_registerTransitionHandlers() {
    GXStateMachine& machine = *_transitionStateMachine;
    // The machine lives and dies with the view, so its handlers may hold it plainly.
    auto on = [this, &machine](const std::string& state, const std::string& event,
                               std::function<std::string(const pf::Value& userInfo)> effect) {
        machine.registerHandlerForEventOnStateWithBlock(
            event, state,
            [effect = std::move(effect)](GXStateMachine&, const std::string&, const pf::Value&,
                                         const pf::Value& userInfo) -> std::optional<std::string> {
                return effect(userInfo);
            });
    };
    // For states in which no change is running, so the reload needs neither a cross-fade nor a
    // timer.
    auto reload = [this](const std::string& next) {
        return [this, next](const pf::Value&) {
            _carousel->reload();
            return next;
        };
    };
    // Notes a step for the change's end and stays.
    auto note = [this](bool PendingTransition::*flag, const std::string& state) {
        // Requests made during the animation or from inside the host's handlers wait as flags,
        // which the steps that follow BeginDone and EndDone read and clear.
        return [this, flag, state](const pf::Value&) {
            _pendingTransitionInfo.*flag = true;
            return state;
        };
    };
    // Stops the cross-fade and the pending step.
    auto stop = [this](const std::string& next) {
        return [this, next](const pf::Value&) {
            _setCarouselFadeActionsEnabled(false);
            // Without this the event of the step being left would still arrive and push the next
            // one on too soon.
            _clearEventTimer();
            return next;
        };
    };
    auto deactivate = [this](const pf::Value&) {
        _deactivateTransition();
        return kLayoutPending;
    };

    on(kLayoutPending, kLayoutDone, [this](const pf::Value&) {
        // A text put on screen before this layout has had no animation yet. It starts visible,
        // stays for the dwell and then fades out.
        if (_isDescriptiveTextActive())
            _transitionDescriptiveTextView(_descriptiveTextView.get(), 0, kDescriptiveTextDwell, kDescriptiveTextFade,
                                           KRXPostAnimationCommandRemoveWhenFinished);
        return kReadyToBegin;
    });
    on(kLayoutPending, kReload, reload(kLayoutPending));
    on(kLayoutPending, kUpdatePhotos, reload(kLayoutPending));

    on(kReadyToBegin, kBegin, [this](const pf::Value&) {
        // The old badge is kept apart from _commentsBadge, because an update during the change
        // replaces that member while the badge on screen still has to be faded and removed.
        _pendingTransitionInfo = {};
        _pendingTransitionInfo.commentsBadgeBeforeBeginning = _commentsBadge;
        if (_isDescriptiveTextActive()) _pendingTransitionInfo.descriptiveTextViewBeforeBeginning = _descriptiveTextView;
        // On the way to comments the text is given up, whereas the badge stays stored and comes
        // back with full screen.
        if (_carouselType == KRXPhotoCarouselTypeComments) _descriptiveTextView = nullptr;
        return kBeginning;
    });
    on(kReadyToBegin, kReload, reload(kReadyToBegin));
    on(kReadyToBegin, kUpdateCommentsBadge, [this](const pf::Value& userInfo) {
        pf::Ref<GXControl> badge = controlIn(userInfo, kCommentsBadgeKey);
        // In full screen the two badges cross-fade. RemoveWhenStopped takes the old one away even
        // if its fade is cut short. In comments no badge is shown, so the new one is only stored.
        if (_carouselType == KRXPhotoCarouselTypeFullScreen) {
            const double duration = userInfo[kAnimationDurationKey].doubleValue();
            _transitionCommentsBadge(_commentsBadge.get(), duration, false, false, KRXPostAnimationCommandRemoveWhenStopped);
            _commentsBadge = badge;
            _transitionCommentsBadge(_commentsBadge.get(), duration, true, false, KRXPostAnimationCommandNone);
            // The new badge gets its frame from the next layout.
            setNeedsLayout();
        } else {
            _commentsBadge = badge;
        }
        return kReadyToBegin;
    });
    on(kReadyToBegin, kUpdateDescriptiveTextView, [this](const pf::Value& userInfo) {
        pf::Ref<GXControl> view = controlIn(userInfo, kDescriptiveTextViewKey);
        if (_carouselType == KRXPhotoCarouselTypeFullScreen) {
            _transitionDescriptiveTextView(_descriptiveTextView.get(), 0, 0, kDescriptiveTextFade,
                                           KRXPostAnimationCommandRemoveWhenStopped);
            _descriptiveTextView = view;
            // The new text runs its whole course and then leaves the view. It stays stored, but
            // _isDescriptiveTextActive no longer counts it.
            _transitionDescriptiveTextView(_descriptiveTextView.get(), kDescriptiveTextFade, kDescriptiveTextDwell,
                                           kDescriptiveTextFade, KRXPostAnimationCommandRemoveWhenFinished);
            setNeedsLayout();
        } else {
            _descriptiveTextView = view;
        }
        return kReadyToBegin;
    });
    on(kReadyToBegin, kReloadUIDelegate, [this](const pf::Value&) {
        _loadCarouselUIDelegateWithSetupAnimationDuration(0);
        return kReadyToBegin;
    });
    on(kReadyToBegin, kUpdatePhotos, reload(kReadyToBegin));
    on(kReadyToBegin, kDeactivate, deactivate);

    on(kBeginning, kBeginDone, [this](const pf::Value&) { return _beginDone(); });
    on(kBeginning, kReload, note(&PendingTransition::requiresReloadBeforeAnimation, kBeginning));

    // Reversed before anything moved, so there is nothing to animate back and the change goes
    // straight to its end.
    on(kReloadingBeforeAnimation, kBegin, stop(kEnding));
    on(kReloadingBeforeAnimation, kReloadDone, [this](const pf::Value&) {
        // The cross-fade must be off before the move starts, or changes to the carousel's
        // sublayers would fade during it.
        _setCarouselFadeActionsEnabled(false);
        _loadCarouselUIDelegateWithSetupAnimationDuration(_typeChangeAnimationDuration);
        _positionMetadataAnimated(true);
        _scheduleEventTimer(_typeChangeAnimationDuration, kReloadUIDelegateDone);
        return kAnimating;
    });
    on(kReloadingBeforeAnimation, kUpdatePhotos, [this](const pf::Value&) {
        _setCarouselFadeActionsEnabled(false);
        // The delegate for the new type is not loaded yet in this state, so the abort has to ask
        // for it. In Animating it is already in place, and the abort there only stops the timer.
        _pendingTransitionInfo.requiresUIDelegateReloadAfterEnding = true;
        _positionMetadataAnimated(false);
        _clearEventTimer();
        return kAborting;
    });
    on(kReloadingBeforeAnimation, kDeactivate, deactivate);

    // The type was changed again midway. The metadata turns round from where it is shown, the
    // timer starts over with the full duration, and one end handler call closes the whole change.
    on(kAnimating, kBegin, [this](const pf::Value&) {
        _loadCarouselUIDelegateWithSetupAnimationDuration(_typeChangeAnimationDuration);
        _positionMetadataAnimated(true);
        _scheduleEventTimer(_typeChangeAnimationDuration, kReloadUIDelegateDone);
        return kAnimating;
    });
    on(kAnimating, kReload, note(&PendingTransition::requiresReloadAfterEnding, kAnimating));
    on(kAnimating, kReloadUIDelegateDone, [](const pf::Value&) { return kEnding; });
    on(kAnimating, kUpdatePhotos, [this](const pf::Value&) {
        _clearEventTimer();
        return kAborting;
    });
    on(kAnimating, kDeactivate, deactivate);

    on(kEnding, kReload, note(&PendingTransition::requiresReloadAfterEnding, kEnding));
    on(kEnding, kReloadUIDelegate, note(&PendingTransition::requiresUIDelegateReloadAfterEnding, kEnding));
    on(kEnding, kEndDone, [this](const pf::Value&) { return _endDoneInEnding(); });

    // A new change may start during the closing fades; setCarouselType then finds Beginning and
    // runs the begin handler.
    on(kReloadingAfterEnd, kBegin, stop(kBeginning));
    on(kReloadingAfterEnd, kReloadDone, [this](const pf::Value&) {
        _setCarouselFadeActionsEnabled(false);
        return kReadyToBegin;
    });
    on(kReloadingAfterEnd, kUpdatePhotos, [this](const pf::Value&) {
        // Turned off before the reload, so the new photos stand at once instead of fading in.
        _setCarouselFadeActionsEnabled(false);
        _carousel->reload();
        _clearEventTimer();
        return kReadyToBegin;
    });
    on(kReloadingAfterEnd, kDeactivate, deactivate);

    on(kAborting, kReloadUIDelegate, note(&PendingTransition::requiresUIDelegateReloadAfterEnding, kAborting));
    on(kAborting, kEndDone, [this](const pf::Value&) { return _endDoneInAborting(); });

    // Outside ReadyToBegin a new badge or text only replaces the stored one (and, before the
    // first layout, what is on screen).
    machine.registerDefaultHandlerForEventWithBlock(
        kUpdateCommentsBadge, [this](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& userInfo) {
            const bool pending = m.currentState() == kLayoutPending;
            _replaceStoredView(_commentsBadge, controlIn(userInfo, kCommentsBadgeKey), pending);
            return m.currentState();
        });
    machine.registerDefaultHandlerForEventWithBlock(
        kUpdateDescriptiveTextView,
        [this](GXStateMachine& m, const std::string&, const pf::Value&, const pf::Value& userInfo) {
            const bool pending = m.currentState() == kLayoutPending;
            _replaceStoredView(_descriptiveTextView, controlIn(userInfo, kDescriptiveTextViewKey), pending);
            return m.currentState();
        });
}

// Decides whether a fade comes before the move. With a fade of 0.3 s and an animation of 0.5 s, a
// badge that has to go for comments means 0.3 s in ReloadingBeforeAnimation, then 0.5 s in
// Animating. With nothing to fade or reload, the machine goes to Animating directly.
std::string KRXPhotoDetailView::_beginDone() {
    const double F = _typeChangeFadeDuration, A = _typeChangeAnimationDuration;
    GXControl* badge = _pendingTransitionInfo.commentsBadgeBeforeBeginning.get();
    GXControl* text = _pendingTransitionInfo.descriptiveTextViewBeforeBeginning.get();
    _metadataView->setFadeTransitionEnabled(false);
    bool reloading = _reloadBehindCrossFadeIf(_pendingTransitionInfo.requiresReloadBeforeAnimation);
    if ((badge || text) && _carouselType == KRXPhotoCarouselTypeComments) {
        if (F != 0) {
            // No removal command: the faded views stay in the tree at alpha 0 until
            // _restoreDelegateAndDropKeptViews takes them out.
            _transitionCommentsBadge(badge, F, false, true, KRXPostAnimationCommandNone);
            _transitionDescriptiveTextView(text, 0, 0, F, KRXPostAnimationCommandNone);
            reloading = true;
        } else {
            for (GXControl* view : {badge, text}) {
                if (!view) continue;
                view->setAlpha(0);
                view->removeAnimationForKey(kFadeAnimationKey);
            }
        }
    }
    if (!reloading) {
        _loadCarouselUIDelegateWithSetupAnimationDuration(A);
        // The metadata moves with the photos here too, not only after a reload.
        _positionMetadataAnimated(true);
        _scheduleEventTimer(A, kReloadUIDelegateDone);
        return kAnimating;
    }
    _scheduleEventTimer(F, kReloadDone);
    return kReloadingBeforeAnimation;
}

// Carries out a noted reload. The parameter refers to the flag itself, so clearing it keeps the
// reload from running twice. The result tells whether a fade has to be waited for: with a fade
// duration of 0 the reload is done, yet the answer is false.
bool KRXPhotoDetailView::_reloadBehindCrossFadeIf(bool& requested) {
    if (!requested) return false;
    requested = false;
    _carousel->reload();
    if (_typeChangeFadeDuration <= 0) return false;
    _setCarouselFadeActionsEnabled(true);
    return true;
}

void KRXPhotoDetailView::_restoreDelegateAndDropKeptViews() {
    if (_pendingTransitionInfo.requiresUIDelegateReloadAfterEnding) {
        _pendingTransitionInfo.requiresUIDelegateReloadAfterEnding = false;
        _loadCarouselUIDelegateWithSetupAnimationDuration(0);
    }
    for (GXControl* view : {_pendingTransitionInfo.commentsBadgeBeforeBeginning.get(),
                            _pendingTransitionInfo.descriptiveTextViewBeforeBeginning.get()})
        if (view) view->removeFromSuperview();
}

std::string KRXPhotoDetailView::_endDoneInEnding() {
    const double F = _typeChangeFadeDuration;
    // Has to come before the badge is shown again. The kept badge can be the same control as
    // _commentsBadge, and removing it later would take it off the screen.
    _restoreDelegateAndDropKeptViews();
    bool reloading = _reloadBehindCrossFadeIf(_pendingTransitionInfo.requiresReloadAfterEnding);
    if (_carouselType == KRXPhotoCarouselTypeFullScreen && (_commentsBadge || _descriptiveTextView)) {
        if (F > 0) {
            _transitionCommentsBadge(_commentsBadge.get(), F, true, true, KRXPostAnimationCommandNone);
            // Fades in along with the badge, then dwells and goes. The timer waits for the first
            // fade only, so the carousel takes events again while the text is still up.
            _transitionDescriptiveTextView(_descriptiveTextView.get(), F, kDescriptiveTextDwell, kDescriptiveTextFade,
                                           KRXPostAnimationCommandRemoveWhenFinished);
            reloading = true;
        } else {
            if (_commentsBadge) {
                _commentsBadge->setAlpha(1);
                addSubview(_commentsBadge);
            }
            _transitionDescriptiveTextView(_descriptiveTextView.get(), 0, kDescriptiveTextDwell, kDescriptiveTextFade,
                                           KRXPostAnimationCommandRemoveWhenFinished);
        }
        setNeedsLayout();
    }
    // Undoes the switch-off in _beginDone; the abort path has to do the same.
    _metadataView->setFadeTransitionEnabled(true);
    if (!reloading) return kReadyToBegin;
    _scheduleEventTimer(F, kReloadDone);
    return kReloadingAfterEnd;
}

std::string KRXPhotoDetailView::_endDoneInAborting() {
    _restoreDelegateAndDropKeptViews();
    // The parts' centres already hold the target, so dropping the animations puts the metadata
    // there at once.
    _removeModeSwitchAnimations();
    _carousel->reload();
    if (_commentsBadge) {
        _commentsBadge->setAlpha(1);
        addSubview(_commentsBadge);
        setNeedsLayout();
    }
    _transitionDescriptiveTextView(_descriptiveTextView.get(), 0, kDescriptiveTextDwell, kDescriptiveTextFade,
                                   KRXPostAnimationCommandRemoveWhenFinished);
    _metadataView->setFadeTransitionEnabled(true);
    return kReadyToBegin;
}

// Outside LayoutPending the old view is left alone on screen, since the notes of the running
// change may still hold it for its fade and removal. In LayoutPending no change runs, so the views
// are swapped directly.
void KRXPhotoDetailView::_replaceStoredView(pf::Ref<GXControl>& stored, pf::Ref<GXControl> view, bool inLayoutPending) {
    if (!inLayoutPending) {
        stored = std::move(view);
        return;
    }
    if (stored) stored->removeFromSuperview();
    stored = std::move(view);
    if (stored && _carouselType == KRXPhotoCarouselTypeFullScreen) addSubview(stored);
    setNeedsLayout();
}

// The machine's helpers.

void KRXPhotoDetailView::_loadCarouselUIDelegateWithSetupAnimationDuration(double duration) {
    // Without a handler the delegate is cleared, and the next layout tries again.
    pf::IRef<KRXCarouselViewUIDelegate> delegate =
        _carouselUIViewDelegateHandler ? _carouselUIViewDelegateHandler(*this, duration) : nullptr;
    // This member keeps the delegate alive. The carousel gets only a weak reference, so a delegate
    // not stored here could be gone as soon as this call ends.
    _carouselUIDelegate = delegate;
    _carousel->setUIDelegate(pf::IWeak<KRXCarouselViewUIDelegate>(delegate));
}

void KRXPhotoDetailView::_scheduleEventTimer(double delay, const std::string& event) {
    // One timer at a time: an event left from an earlier step would move the machine on too soon.
    // The event's name travels as user info, so one handler serves both waits.
    _clearEventTimer();
    _stateMachineEventTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
        delay, this, &KRXPhotoDetailView::_stateMachineEventTimerHandler, pf::Value(event), false);
}

void KRXPhotoDetailView::_clearEventTimer() {
    // The timer is held weakly here, so clearing the member would not stop it.
    if (pf::Ref<pf::Timer> timer = _stateMachineEventTimer.strongRef()) timer->invalidate();
    _stateMachineEventTimer = nullptr;
}

void KRXPhotoDetailView::_stateMachineEventTimerHandler(pf::Timer* timer) {
    pf::Ref<KRXPhotoDetailView> protectedThis(this);
    _post(timer->userInfo().stringValue());
    // ReloadDone leads to Animating or ReadyToBegin and needs nothing more. ReloadUIDelegateDone
    // leads to Ending: the end handler runs here, after the machine has taken the new state, so
    // requests it posts are noted before EndDone acts on them.
    if (transitionState() == kEnding) {
        if (_transitionEndHandler) _transitionEndHandler(*this);
        _post(kEndDone);
    }
}

bool KRXPhotoDetailView::_isDescriptiveTextActive() const {
    return _descriptiveTextView && _descriptiveTextView->superview() == this;
}

void KRXPhotoDetailView::_transitionCommentsBadge(GXControl* badge, double duration, bool fadeIn, bool easeInOut,
                                                  int32_t command) {
    if (!badge) return;
    pf::Ref<GXControl> held(badge);
    // The resting alpha is set first and the animation plays over it, so nothing jumps when the
    // animation is gone.
    badge->setAlpha(fadeIn ? 1 : 0);
    if (fadeIn && badge->superview() != this) addSubview(held);
    // No time to fade in: the badge's end state stands at once.
    if (duration <= 0) {
        badge->removeAnimationForKey(kFadeAnimationKey);
        if (command != KRXPostAnimationCommandNone) badge->removeFromSuperview();
        return;
    }
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setFromValue(fadeIn ? 0.0 : 1.0);
    fade->setToValue(fadeIn ? 1.0 : 0.0);
    if (easeInOut) {
        fade->setDuration(duration);
        fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    } else {
        // Starts a fifth late and still ends on time: for 0.5 s it waits 0.1 and fades for 0.4.
        // The backwards fill shows the start value during the wait; without it a badge fading in
        // would first stand at full strength.
        fade->setDuration(0.8 * duration);
        fade->setBeginTime(pf::graphicsNow() + 0.2 * duration);
        fade->setFillMode(pf::FillMode::Backwards);
        fade->setTimingFunction(pf::TimingFunction::easeOut());
    }
    _setPostAnimationCommand(command, *badge, *fade);
    badge->addAnimationForKey(fade, kFadeAnimationKey);
}

void KRXPhotoDetailView::_transitionDescriptiveTextView(GXControl* view, double fadeIn, double delay, double fadeOut,
                                                        int32_t command) {
    if (!view) return;
    pf::Ref<GXControl> held(view);
    const double total = fadeIn + delay + fadeOut;
    // The course ends at 0, so the view must rest hidden or it would reappear after the animation.
    view->setAlpha(0);
    if (view->superview() != this) addSubview(held);
    // This also keeps a total of 0 out of the divisions below.
    if (total <= 0) {
        // Nothing to show: the view rests hidden and its command runs now.
        view->removeAnimationForKey(kFadeAnimationKey);
        if (command != KRXPostAnimationCommandNone) view->removeFromSuperview();
        return;
    }
    auto fade = pf::KeyframeAnimation::animationWithKeyPath("opacity");
    fade->setValues(pf::Value(pf::Value::Array{0.0, 1.0, 1.0, 0.0}));
    // A fade-in of 0.5, a dwell of 4 and a fade-out of 0.5 give a total of 5 and key times 0, 0.1,
    // 0.9 and 1. Without a fade-in the first two are both 0, so the view starts fully visible.
    fade->setKeyTimes({0, fadeIn / total, (fadeIn + delay) / total, 1});
    fade->setDuration(total);
    _setPostAnimationCommand(command, *view, *fade);
    view->addAnimationForKey(fade, kFadeAnimationKey);
}

void KRXPhotoDetailView::_setPostAnimationCommand(int32_t command, GXControl& view, pf::Animation& animation) {
    if (command == KRXPostAnimationCommandNone) return;
    pf::Weak<GXControl> weakView(&view);
    animation.setDelegate(KRXBlockAnimationDelegate::initWithEndHandler([weakView, command](pf::Animation&, bool finished) {
        // RemoveWhenFinished leaves the view in place if its animation was cut short;
        // RemoveWhenStopped removes it either way. The weak reference covers a view that is gone
        // by then.
        if (command == KRXPostAnimationCommandRemoveWhenStopped || finished)
            if (pf::Ref<GXControl> strong = weakView.strongRef()) strong->removeFromSuperview();
    }));
}

void KRXPhotoDetailView::_setCarouselFadeActionsEnabled(bool enabled) {
    // Empty actions end the cross-fade; otherwise a later reload would fade as well.
    if (!enabled) {
        _carousel->setActions(pf::Value());
        return;
    }
    auto fade = pf::TransitionAnimation::animation();
    fade->setType(kPFTransitionFade);
    fade->setDuration(_typeChangeFadeDuration);
    fade->setTimingFunction(pf::TimingFunction::easeInEaseOut());
    _carousel->setActions(pf::Value::dictionary({{"sublayers", pf::Value(pf::Ref<pf::Object>(fade))}}));
}

void KRXPhotoDetailView::_positionMetadataAnimated(bool animated) {
    GXControl* header = _metadataView->headerPart();
    GXControl* comments = _metadataView->commentsPart();
    const pf::Point headerTarget = _expectedMetadataCenter();
    // Measured from the header's target and not from its present place, so the parts are joined
    // again where they come to rest.
    const pf::Point commentsTarget{headerTarget.x, headerTarget.y - header->bounds().size.height};
    for (auto [part, target] : {std::pair{header, headerTarget}, std::pair{comments, commentsTarget}}) {
        if (animated) {
            auto move = PFBasicAnimation::animationWithKeyPath("position");
            // Starting from the shown position lets a reversed change turn round without a jump.
            move->setFromValue(pf::valueWithPoint(part->layer()->presentationLayer()->position()));
            move->setToValue(pf::valueWithPoint(target));
            move->setTimingFunction(pf::TimingFunction::easeInEaseOut());
            move->setDuration(_typeChangeAnimationDuration);
            part->addAnimationForKey(move, kModeSwitchAnimationKey);
        }
        part->setCenter(target);
    }
}

void KRXPhotoDetailView::_removeModeSwitchAnimations() {
    _metadataView->headerPart()->removeAnimationForKey(kModeSwitchAnimationKey);
    _metadataView->commentsPart()->removeAnimationForKey(kModeSwitchAnimationKey);
}

void KRXPhotoDetailView::_deactivateTransition() {
    _clearEventTimer();
    // Without a delegate, the next layout loads a new one for the type set by then.
    _carousel->setUIDelegate(nullptr);
    _carouselUIDelegate = nullptr;
    _removeModeSwitchAnimations();
    if (_pendingTransitionInfo.commentsBadgeBeforeBeginning)
        _pendingTransitionInfo.commentsBadgeBeforeBeginning->removeFromSuperview();
    // Unlike the text, the badge stays stored; only its fade is stopped.
    if (_commentsBadge) _commentsBadge->removeAnimationForKey(kFadeAnimationKey);
    if (_pendingTransitionInfo.descriptiveTextViewBeforeBeginning)
        _pendingTransitionInfo.descriptiveTextViewBeforeBeginning->removeFromSuperview();
    if (_descriptiveTextView) _descriptiveTextView->removeFromSuperview();
    _descriptiveTextView = nullptr;
    _setCarouselFadeActionsEnabled(false);
    // Comes last, because the steps above still take the kept views from it.
    _pendingTransitionInfo = {};
}
