// What the playback screen puts over a playing video: the transport bar, the description
// overlay, the floating buttons and the one-time hint; the Up and Down information cycle; the
// chapter-marker mode; and the hand-over to related playback at the end of an item.

#include "media/model/GXChapterGroup.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/GXAudioVisualizerControl.h"
#include "media/player/GXMediaPlayerEventHandler.h"
#include "media/playback-ui/GXDescriptionOverlayControl.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/playback-ui/GXPlaybackFloatingButtonPanelControl.h"
#include "media/playback-ui/GXTransportControl.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXProviderGroup.h"

#include <atomic>
#include <cmath>

namespace {

// Counted from the moment the hint is added. The fade of 1 second comes on top, so the hint is
// gone after about 6 seconds.
constexpr double kExplanatoryTextSeconds = 5.0;

// The hint is shown at most once while the program runs.
std::atomic<bool>& explanatoryTextShown() {
    // One flag serves all controllers, so a hint shown by one keeps the others from showing it
    // again.
    static std::atomic<bool> shown{false};
    return shown;
}

// Does nothing when there is no speech object, so callers need no check of their own.
void speak(const std::string& text) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(text);
}

void speakKey(const char* key) { speak(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key)); }

// _handleDownEvent() hides the bar just in these four states. In any other player state Down
// leaves a visible bar alone and goes unhandled.
bool isPlayingOrBefore(int32_t state) {
    return state == kGXMediaPlayerStateStopped || state == kGXMediaPlayerStatePaused ||
           state == kGXMediaPlayerStateLoading || state == kGXMediaPlayerStatePlaying;
}

}  // namespace

void GXMediaPlayerController::resetExplanatoryTextShownForTesting() { explanatoryTextShown() = false; }

// Builders.

bool GXMediaPlayerController::isFeatureVideoType(const pf::Ref<GXMediaType>& type) {
    // This list decides which items may float buttons; see _floatingButtonsControlForType(). A
    // type left out here gets an empty set of buttons even when its asset carries some.
    return isType(type, {GXMediaType::movie(), GXMediaType::TVShow(), GXMediaType::storeRentalMovie(),
                         GXMediaType::demoRentalMovie(), GXMediaType::storeRentalTVShow(),
                         GXMediaType::streamingVideo(), GXMediaType::videoClip()});
}

// Makes the bar on first need and keeps it for later items. Null means no bar is wanted, either
// because it is disabled or because the item is a photo, so callers must test the result.
GXTransportControl* GXMediaPlayerController::_transportControlForType(const pf::Ref<GXMediaType>& type) {
    if (_transportDisabled || isType(type, {GXMediaType::photo(), GXMediaType::internetPhoto(), GXMediaType::flickrPhoto()})) {
        // Unhook the bar before letting go of it, so that a bar still held elsewhere no longer
        // reads from the player.
        if (_transport) _transport->setDataProvider(nullptr, nullptr);
        _transport = nullptr;
        return nullptr;
    }
    if (!_transport) {
        _transport = pf::make<GXTransportControl>(true);
        // The source is chosen just when the bar is made; a bar that is reused keeps the one it
        // was given.
        _transport->setDataProvider(_transportDataProvider(), _player.get());
    }
    return _transport.get();
}

pf::IRef<GXTransportDataProvider> GXMediaPlayerController::_transportDataProvider() const {
    if (!_player) return nullptr;
    // A player delegate that is itself a data provider takes precedence, so the bar shows the
    // delegate's times instead of the player's. The returned reference pairs the delegate's object
    // with its provider interface.
    if (pf::IRef<GXPlayerDelegate> delegate = _player->playerDelegate())
        if (auto* provider = dynamic_cast<GXTransportDataProvider*>(delegate.get()))
            return pf::IRef<GXTransportDataProvider>(delegate.object(), provider);
    return pf::IRef<GXTransportDataProvider>(_player);
}

// The type plays no part: one overlay serves all items, and it gets its player when it is made.
GXDescriptionOverlayControl* GXMediaPlayerController::_descriptionOverlayForType(const pf::Ref<GXMediaType>&) {
    if (!_descriptionOverlay) {
        _descriptionOverlay = pf::make<GXDescriptionOverlayControl>();
        _descriptionOverlay->setPlayer(_player);
    }
    return _descriptionOverlay.get();
}

GXPlaybackFloatingButtonPanelControl* GXMediaPlayerController::_floatingButtonsControlForType(const pf::Ref<GXMediaType>& type) {
    if (!_floatingButtonPanel) {
        _floatingButtonPanel = GXPlaybackFloatingButtonPanelControl::make();
        if (!_floatingButtonPanel) return nullptr;
        // Registered once, with the panel it belongs to, because the panel is made once and then
        // reused. Another controller's panel does not reach this handler.
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GXMediaPlayerController::_handleFloatingButtonPanelChange, GXPlaybackFloatingButtonPanelStateChanged,
            _floatingButtonPanel.get());
    }
    // Button sets come with the channel video assets of a page, and only a feature video floats
    // them: a live stream, a trailer or a music video plays without, whatever its page carries.
    pf::IRef<GXMediaAsset> asset = _player ? _player->media() : nullptr;
    // Set on each call, also to an empty value, because the reused panel would otherwise keep the
    // buttons of the previous item.
    _floatingButtonPanel->setButtonSets(isFeatureVideoType(type) && asset ? asset->floatingButtonSets() : pf::Value());
    // Each item starts with the buttons hidden; the elapsed time passed on by
    // _updateFloatingButtonsState() drives the panel from there.
    _floatingButtonPanel->setHidden(true);
    return _floatingButtonPanel.get();
}

bool GXMediaPlayerController::floatingButtonsVisible() const {
    return _floatingButtonPanel && !_floatingButtonPanel->isHidden();
}

// Reactions to the player.

void GXMediaPlayerController::_playerTimeSkipped(pf::Notification* notification) {
    pf::Ref<GXMediaPlayerController> protect(this);
    const pf::Value& info = notification ? notification->userInfo() : pf::Value();
    // The description comes up after a skip just when the notice is marked as delayed, the overlay
    // has content and the current chapter group asks for it. A missing notification gives an empty
    // value and fails the dictionary test.
    if (_state == State::Playing && _player && _descriptionOverlay && info.isDictionary() &&
        info[GXMediaPlayerTimeSkipIsDelayedKey].boolValue() && _descriptionOverlay->hasContent()) {
        pf::Ref<GXChapterGroup> group = _player->chapterGroupAtIndex(_player->chapterGroupIndex());
        if (group && group->showDescriptionOnChapterSkip()) {
            _descriptionOverlay->showOverlayWithShortTimeout();
            speak(_descriptionOverlay->accessibilityLabel());
        }
    }
    // Runs after every skip, whether or not a description was shown. The true marks it as a skip,
    // which matters for how related playback is brought in.
    _updateRelatedPlaybackStateOnSkip(true);
    _updateFloatingButtonsState();
}

void GXMediaPlayerController::_playerProgressChanged(pf::Notification*) {
    pf::Ref<GXMediaPlayerController> protect(this);
    // The same update as after a skip, but with false: time simply passed.
    _updateRelatedPlaybackStateOnSkip(false);
    _updateFloatingButtonsState();
}

void GXMediaPlayerController::_playerChaptersChanged(pf::Notification*) {
    if (_transport) _transport->setChapterMarkersNeedUpdate();
    // Showing the markers again also restarts the bar's timeout, so new chapters are seen. The
    // handler ignores its argument, hence the null.
    if (_inChapterMode) _handleShowChapterMarkers(nullptr);
}

void GXMediaPlayerController::_transportActivityNotification(pf::Notification* notification) {
    if (_state != State::Playing) return;
    const pf::Value& info = notification ? notification->userInfo() : pf::Value();
    if (info.isDictionary()) {
        const pf::Value& action = info[GXMediaPlayerTransportActivityActionKey];
        const pf::Value& from = info[GXMediaPlayerTransportActivityOldStateKey];
        const pf::Value& to = info[GXMediaPlayerTransportActivityNewStateKey];
        const auto playing = [](const pf::Value& v) { return v.isNumber() && v.intValue() == kGXMediaPlayerStatePlaying; };
        // A play command that finds the player playing and leaves it playing changes nothing, so
        // the bar stays as it is. Going from paused to playing fails this test and shows the bar.
        if (playing(action) && playing(from) && playing(to)) return;
    }
    // The buttons go before the bar comes. _handleFloatingButtonPanelChange() does the reverse
    // when the buttons appear, so the two give way to each other.
    if (_floatingButtonPanel) _floatingButtonPanel->hideButtons();
    if (_transport) _transport->showTransport();
}

void GXMediaPlayerController::_updateFloatingButtonsState() {
    if (_floatingButtonPanel && _player) _floatingButtonPanel->playbackElapsedTimeChanged(_player->elapsedTime());
}

void GXMediaPlayerController::_handleFloatingButtonPanelChange(pf::Notification*) {
    // Just the appearance of the buttons matters. When they go away, the bar and the description
    // are not brought back.
    if (!floatingButtonsVisible()) return;
    if (_transport) _transport->hideTransport();
    if (_descriptionOverlay) _descriptionOverlay->hideOverlay();
}

// Chapter-marker mode.

void GXMediaPlayerController::_handleShowChapterMarkers(pf::Notification*) {
    // Remembered even without a bar, so that the next change of chapters can show the markers once
    // there is one.
    _inChapterMode = true;
    if (!_transport) return;
    _transport->setShowChapterMarks(true);
    _transport->showTransportWithMediumTimeout();
}

void GXMediaPlayerController::_handleHideChapterMarkers(pf::Notification*) {
    _inChapterMode = false;
    if (_transport) {
        _transport->setShowChapterMarks(false);
        _transport->hideTransport();
    }
    if (_descriptionOverlay) _descriptionOverlay->hideOverlay();
}

// The information cycle.

bool GXMediaPlayerController::_handleUpDownCommandsForInfoDisplay(GXEvent& event) {
    // A release is left unhandled; otherwise one push of the button would move the cycle two
    // steps.
    if (event.value() != kGXEventValueButtonDown) return false;
    switch (event.remoteAction()) {
    case kGXRemoteUpButton:
    case kGXRemoteTouchSwipeUp: return _handleUpEvent(event);
    case kGXRemoteDownButton:
    case kGXRemoteTouchSwipeDown: return _handleDownEvent(event);
    default: return false;
    }
}

bool GXMediaPlayerController::_handleUpEvent(GXEvent& event) {
    pf::Ref<GXMediaPlayerController> protect(this);
    // During playback the event handler is asked first, and the information cycle gets just what
    // it declines.
    if (_state == State::Playing && _eventHandler && _eventHandler->gxEventAction(event)) return true;
    return _cycleInfoDisplay(event);
}

// With a description to show, repeated presses go from nothing to the bar, then to bar and
// description, then back to nothing. Without one the second press already hides the bar. Each step
// is also spoken.
bool GXMediaPlayerController::_cycleInfoDisplay(GXEvent& event) {
    if (_state != State::Playing || !_transport || floatingButtonsVisible()) return false;
    if (_transport->isTransportHidden()) {
        _transport->showTransport();
        speakKey("controlsShown");
    } else if (_descriptionOverlay && _descriptionOverlay->isHidden() && _descriptionOverlay->hasContent()) {
        // The bar gets the long timeout as well, so that it does not vanish while the description
        // beside it is still being read.
        _transport->showTransportWithLongTimeout();
        if (event.remoteAction() == kGXRemoteTouchSwipeUp)
            _descriptionOverlay->showOverlayWithLongTimeoutFromTapdeck();
        else
            _descriptionOverlay->showOverlayWithLongTimeout();
        speak(_descriptionOverlay->accessibilityLabel());
    } else {
        // Reached when the description is already up or has nothing to show, so the bar and the
        // overlay leave together.
        _transport->hideTransport();
        if (_descriptionOverlay) _descriptionOverlay->hideOverlay();
        speakKey("controlsHidden");
    }
    return true;
}

bool GXMediaPlayerController::_handleDownEvent(GXEvent&) {
    // In chapter-marker mode Down is not taken here, so the caller may use it for something else.
    if (_inChapterMode || !_transport || !_player) return false;
    if (!_transport->isTransportHidden() && isPlayingOrBefore(_player->playerState())) {
        _transport->hideTransport();
        if (_descriptionOverlay) _descriptionOverlay->hideOverlay();
        speakKey("controlsHidden");
        return true;
    }
    // With the bar hidden, Down shows it just for a playing item without chapters or chapter
    // groups whose button panel exists but is not on screen. In all other cases the press is
    // passed on as unhandled.
    if (!_transport->isTransportHidden() || _state != State::Playing || _player->chapterGroupCount() > 0 ||
        !_player->chapters().empty() || !_floatingButtonPanel || floatingButtonsVisible())
        return false;
    _transport->showTransport();
    speakKey("controlsShown");
    return true;
}

// The one-time hint.

void GXMediaPlayerController::_updateExplantoryText() {
    // The old hint and its timer go first, whatever follows, so a change of item cannot leave a
    // hint that no longer applies.
    if (_explanatoryTextControl) _explanatoryTextControl->removeFromSuperview();
    _explanatoryTextControl = nullptr;
    invalidate(_explanatoryTextFadeTimer);

    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (!_audioVisualizer || !_audioVisualizer->shouldShowExplanatoryText() || !asset) return;
    // A music video has the music menu too but gets no hint. The flag is tested here and set
    // further down, so an item that fails any condition does not use up the one showing.
    if (!_shouldUseMusicContextMenu() || asset->mediaType() == GXMediaType::musicVideo() || explanatoryTextShown()) return;
    std::vector<pf::IRef<GXProvider>> providers = providersForContextMenu();
    // The hint promises a menu, so the menu is built and counted first; without a single entry
    // there is nothing to announce.
    if (providers.empty() || GXProviderGroup::groupWithProviders(providers)->dataCount() < 1) return;

    explanatoryTextShown() = true;
    _explanatoryTextControl = pf::make<GXTextControl>();
    _explanatoryTextControl->setTextWithAttributes(GXLocalizedString("GXPressAndHoldSelectForVideoDescription"),
                                                   GXThemeInfo::sharedTheme()->trackInfoSecondaryAttributes());
    auto fade = PFBasicAnimation::animationWithKeyPath("opacity");
    fade->setDuration(1.0);
    // The action waits on the control until _explanatoryTextTimerFired() sets its alpha to 0,
    // which is when the fade runs.
    _explanatoryTextControl->setActions(pf::Value::dictionary({{"opacity", pf::Value(pf::Ref<pf::Object>(fade))}}));
    addSubview(_explanatoryTextControl);
    setNeedsLayout();
    _explanatoryTextFadeTimer = scheduleTimer(kExplanatoryTextSeconds, false, &GXMediaPlayerController::_explanatoryTextTimerFired);
}

void GXMediaPlayerController::_explanatoryTextTimerFired(pf::Timer*) {
    _explanatoryTextFadeTimer = nullptr;
    // This makes the hint invisible but keeps the control; the next _updateExplantoryText()
    // removes it.
    if (_explanatoryTextControl) _explanatoryTextControl->setAlpha(0);
}

// Related playback.

void GXMediaPlayerController::didPrepareRelatedPlaybackForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) {
    // Values other than 1 let the preparation finish quietly; state 2 waits for the last second in
    // _updateRelatedPlaybackStateOnSkip().
    if (_relatedPlaybackState == 1) _updatePlaybackControls();
}

void GXMediaPlayerController::relatedPlaybackDidEndForRelatedPlaybackViewController(KRXRelatedPlaybackViewController&) {
    // Just the step from 3 to 4 is made here, so a repeated end notice changes nothing.
    if (_relatedPlaybackState != 3) return;
    _relatedPlaybackState = 4;
    _updatePlaybackControls();
}

// Called on progress and on skips, it moves related playback along by how far its view has got:
// none yet, being prepared or available. Without a related playback controller or a player it does
// nothing.
void GXMediaPlayerController::_updateRelatedPlaybackStateOnSkip(bool skip) {
    if (!_relatedPlaybackViewController || !_player) return;
    pf::Ref<GXMediaPlayerController> protect(this);
    const bool playing = _player->playerState() == kGXMediaPlayerStatePlaying;
    switch (_relatedPlaybackViewController->viewAvailability()) {
    case KRXRelatedPlaybackViewController::kViewAvailable: {
        pf::IRef<GXTransportDataProvider> provider = _transportDataProvider();
        // In state 2 the hand-over waits for the last second: at 3599.2 of 3600 seconds 0.8 are
        // left, so the player is paused and the state becomes 1. At 3590 nothing happens, and a
        // duration that is not a number fails the test as well.
        if (_relatedPlaybackState == 2 && provider && provider->duration() - provider->elapsedTime() <= 1) {
            _player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
            _relatedPlaybackState = 1;
            _updatePlaybackControls();
        }
        break;
    }
    case KRXRelatedPlaybackViewController::kViewBeingPrepared:
        // A skip or a pause during preparation switches to state 2, so the view is held back until
        // the item is nearly over instead of coming up as soon as it is ready.
        if (skip || !playing) _relatedPlaybackState = 2;
        break;
    case KRXRelatedPlaybackViewController::kViewNone: {
        pf::IRef<GXMediaAsset> asset = currentAsset();
        const uint32_t upNext = asset ? asset->upNextPresentationTimeInSeconds() : 0;
        // A time of 0 means no early offer. With 3300, nothing happens at 3300 seconds; beyond it,
        // ordinary playback gives state 1 and a skip past the mark gives state 2.
        if (upNext != 0 && _player->elapsedTime() > upNext) {
            // Set before preparing starts, because
            // didPrepareRelatedPlaybackForRelatedPlaybackViewController() reads it to decide
            // whether to update the controls.
            _relatedPlaybackState = skip || !playing ? 2 : 1;
            _relatedPlaybackViewController->prepareRelatedPlayback();
        }
        break;
    }
    default:
        break;
    }
}
