// The road from the screen's first activation to a playing player, and the errors on the way.

#include "accounts/GXAccount.h"
#include "accounts/GXAuthenticator.h"
#include "media/playback-ui/HNVideoViewControl.h"
#include "platform/foundation/Notification.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/media/LightweightPlayer.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "media/engine/KRXVideoCacheManager.h"
#include "media/model/GXDownload.h"
#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/playback-ui/GXMediaPlayerController.h"

#include "media/playback-ui/GXChapterSubtitleAudioPickerControl.h"
#include "media/playback-ui/GXMediaPlayerWaitControl.h"
#include "media/playback-ui/GXResumeMenuControl.h"
#include "media/playback-ui/GXTransportControl.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXTimeProfiler.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <cmath>

namespace {

// Both user preferences read below, DisableResume and GXPreviewBandwidthHintPromptTime, come from
// this domain.
constexpr const char* kPreferencesDomain = "com.zelto.dorvane";
// The log component of the playback start's timing lines, shared with the video cache.
constexpr const char* kPlaybackTimingLogs = "PlaybackTimingLogs";
// Seconds to wait before a spinner covers the screen while a media URL resolves.
// _enterResumeMenuState cancels the timer, so a quick resolution never triggers it.
constexpr double kLoadingSpinnerDelay = 1.0;
// Seconds. A bookmark of 14 counts as no bookmark at all, while one of 15 is a resume point.
constexpr uint32_t kShortestResumePoint = 15;
// Seconds from the start of a new download to the first estimate in minutes. After that the
// estimate is refreshed at the interval below.
constexpr double kReadyToPlayWait = 60;
constexpr double kReadyToPlayRefresh = 30;

// Framework error codes of the start sequence.
constexpr int32_t kErrorStopsPlayer = 326;
// Matches neither the retry nor the sign-in branch of _enterErrorStateWithError, so a failed
// download goes on to the alert.
constexpr int32_t kErrorDownloadFailed = 361;
// The delegate gets a chance to take over before any alert is shown.
constexpr int32_t kErrorRetryable = 365;
// Leads to one sign-in attempt. A second error with this code is shown as an alert.
constexpr int32_t kErrorNeedsAuthentication = 369;

// Yields null for a null asset and for any asset that is not a GXKRXMediaItem, so callers have to
// allow for a null item.
pf::Ref<KRXDataItem> dataItemOf(const pf::IRef<GXMediaAsset>& asset) {
    auto* wrapper = dynamic_cast<GXKRXMediaItem*>(asset.get());
    return wrapper ? wrapper->mediaItemRef() : nullptr;
}

void speak(const std::string& text) {
    if (GXSayline* sayline = GXSayline::shared()) sayline->speakString(text);
}

}  // namespace

// PINEntry.

void GXMediaPlayerController::_enterPINEntryState() {
    // Holds a strong reference until the method returns. The steps below can take this screen off
    // the stack or pass through several states, and the object has to outlive them. The other
    // state methods do the same.
    pf::Ref<GXMediaPlayerController> protect(this);
    _state = State::PINEntry;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    // With no asset there is nothing to check against the parental settings. Media resolution then
    // finds nothing to derive a URL from and passes straight on to the resume step.
    if (!asset) {
        _enterMediaResolutionState();
        return;
    }
    // Without a parental manager there are no parental controls to apply.
    GXParentalControlManagerInterface* parental = GXParentalControlManagerInterface::shared();
    // Of the modes, 1 refuses the item outright, 2 demands the passcode, and any other value lets
    // it through.
    const int32_t mode = parental ? parental->computeAccessModeForAsset(*asset) : 0;
    const bool enabled = parental && parental->accessControlEnabled();
    pf::Ref<GXMediaType> type = asset->mediaType();

    // The order of the tests matters: an asset that is itself explicit is settled first and never
    // sets the flag. Otherwise a type whose explicit mode is 2 sets it, and the listed video types
    // set it only when controls are enabled and the mode is 0. A non-explicit movie with mode 0
    // and controls on gives true; with mode 2 it gives false, unless its type's explicit mode is
    // 2. The parental pointer needs no test of its own here, because enabled is true only when it
    // is non-null.
    bool skipExplicit = false;
    if (asset->isExplicit() || GXMediaUtilities::isGlenvar2Asset(*asset))
        skipExplicit = false;
    else if (enabled && type && parental->explicitAccessModeForMediaType(type->typeString()) == 2)
        skipExplicit = true;
    else if (isType(type, {GXMediaType::movie(), GXMediaType::storeRentalMovie(), GXMediaType::TVShow(),
                           GXMediaType::storeRentalTVShow(), GXMediaType::streamingVideo()}))
        skipExplicit = mode == 0 && enabled;
    _player->setSkipExplicit(skipExplicit);

    // What the parent hid stays hidden whatever the presenter asked for; a presenter that already
    // asked for the passcode may spare only the passcode.
    if (mode == 1) {
        _enterErrorStateWithError(errorWithGXError(kGXErrorRestrictedByParentalControls));
        return;
    }
    if (mode == 2 && !_parentalControlsDisabled && !_ignoreParentalControlSettings) {
        // No passcode screen can be made: the item stays locked rather than playing unasked.
        auto* maker = GXParentalControlsPasscodeControllerInterface::shared();
        pf::Ref<GXController> passcode =
            maker ? maker->passcodeEntryControllerGuardingHideDigits(pf::Ref<GXController>(this), true) : nullptr;
        GXControllerStack* owner = stack();
        if (!passcode || !owner) {
            _enterErrorStateWithError(errorWithGXError(kGXErrorRestrictedByParentalControls));
            return;
        }
        // The passcode screen takes this one's place and the state stays PINEntry; nothing further
        // in the start sequence runs from here. The dwell clock starts as it does for the resume
        // menu, since both are waits for the user.
        owner->swapController(passcode);
        _menuDwellStartTime = pf::Clock::currentUptime();
        return;
    }
    _enterMediaResolutionState();
}

// MediaResolution.

void GXMediaPlayerController::_enterMediaResolutionState() {
    pf::Ref<GXMediaPlayerController> protect(this);
    _state = State::MediaResolution;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    // The cast also fails for a null asset. Assets that do not derive their URL have nothing to
    // resolve and go directly to the resume step.
    auto* derives = dynamic_cast<GXMediaAssetDerivesMediaURL*>(asset.get());
    if (!derives) {
        _enterResumeMenuState();
        return;
    }
    // A rental shows its wait control at once. Other assets keep the present content for a second,
    // so that a fast resolution does not flash a spinner.
    if (isStoreRental()) {
        _updateWaitControl();
    } else {
        // This state can be entered again after a sign-in, so a timer left from the first pass is
        // cancelled before the field is overwritten.
        invalidate(_loadingSpinnerDelayTimer);
        _loadingSpinnerDelayTimer =
            scheduleTimer(kLoadingSpinnerDelay, false, &GXMediaPlayerController::_spinnerDelayTimerFired);
    }
    // The resolution may finish after the screen is gone, so the callback holds only a weak
    // reference. The result is passed to the main queue because it leads to changes in controls
    // and timers.
    pf::Weak<GXMediaPlayerController> weak(this);
    derives->resolveMediaURL([weak](pf::Ref<pf::Error> error) {
        pf::DispatchQueue::main()->async([weak, error] {
            if (pf::Ref<GXMediaPlayerController> strong = weak.strongRef()) strong->_mediaURLResolved(error);
        });
    });
}

void GXMediaPlayerController::_mediaURLResolved(const pf::Ref<pf::Error>& error) {
    // A result that arrives after the sequence has moved on, for instance into the error state, is
    // dropped. Acting on it would drag the screen back to the resume step.
    if (!_player || _state != State::MediaResolution) return;
    if (error)
        _enterErrorStateWithError(error);
    else
        _enterResumeMenuState();
}

void GXMediaPlayerController::_updateWaitControl() {
    // Offer metadata, when it is a dictionary, takes precedence over the current asset as the
    // source of what the wait control shows.
    pf::Ref<GXMediaPlayerWaitControl> wait =
        _offerMetadata.isDictionary() ? pf::make<GXMediaPlayerWaitControl>(_offerMetadata)
                                      : pf::make<GXMediaPlayerWaitControl>(currentAsset());
    showOnly(wait);
    speak(wait->accessibilityLabel());
}

void GXMediaPlayerController::_spinnerDelayTimerFired(pf::Timer*) {
    _loadingSpinnerDelayTimer = nullptr;
    _showLoadingSpinner();
}

void GXMediaPlayerController::_showLoadingSpinner() {
    // A wait control must not be replaced by a plain spinner, since it carries the download
    // estimate and hints. An existing spinner is kept rather than built anew.
    if (dynamic_cast<GXWaitPromptControl*>(_content.get()) || dynamic_cast<GXMediaPlayerWaitControl*>(_content.get()))
        return;
    showOnly(pf::make<GXWaitPromptControl>());
}

// ResumeMenu.

double GXMediaPlayerController::_resumeTime() const {
    // Zero means that there is no resume point: no asset, too short a bookmark, or resuming turned
    // off in the preferences. Callers test for a value above zero.
    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (!asset) return 0;
    const uint32_t bookmark = asset->bookmarkTimeInSeconds();
    if (bookmark < kShortestResumePoint) return 0;
    if (pf::PreferenceStore::sharedInstance()->copyAppValue("DisableResume", kPreferencesDomain).boolValue()) return 0;
    return bookmark;
}

bool GXMediaPlayerController::_shouldShowResumeMenu() const {
    // False does not mean starting from the beginning: _enterResumeMenuState then resumes at the
    // bookmark without asking.
    if (_resumeMenuDisabled) return false;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    if (!asset) return false;
    pf::Ref<GXMediaType> type = asset->mediaType();
    // These types ask only when they have video and the player is not paused. For the rest, being
    // a feature video type decides.
    if (isType(type, {GXMediaType::podcast(), GXMediaType::streamingPodcast(), GXMediaType::lumoraU()}))
        return asset->hasVideoContent() && _player->playerState() != kGXMediaPlayerStatePaused;
    return isFeatureVideoType(type);
}

void GXMediaPlayerController::_enterResumeMenuState() {
    pf::Ref<GXMediaPlayerController> protect(this);
    _state = State::ResumeMenu;
    // A spinner timer still pending from media resolution would otherwise fire later and replace
    // the content.
    invalidate(_loadingSpinnerDelayTimer);
    pf::IRef<GXMediaAsset> asset = currentAsset();
    const double resume = _resumeTime();
    const double start = asset ? asset->startTimeInSeconds() : 0;

    // The first match wins: explicit position, explicit time, menu, silent resume, then the
    // asset's own start time. A negative field means unset, and zero is a real request. With
    // _startPosition at -1, _startTime at 0 and a bookmark of 600, playback goes on with time 0
    // and no menu appears.
    if (_startPosition >= 0) {
        _player->setStartPosition(_startPosition);
        // Zero keeps the next step from calling setElapsedTime, which would compete with the
        // position just given to the player.
        _enterPostResumeMenuStateAtTime(0);
    } else if (_startTime >= 0) {
        _enterPostResumeMenuStateAtTime(_startTime);
    } else if (resume > 0 && _shouldShowResumeMenu()) {
        // The sequence pauses here in the ResumeMenu state. One of the two selection handlers
        // below carries it on.
        _resumeMenu = pf::make<GXResumeMenuControl>();
        auto resumeItem = pf::make<GXMenuItem>();
        resumeItem->setText(GXLocalizedString("ResumeMenuResumeItem"));
        resumeItem->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithTargetSelector(
            this, &GXMediaPlayerController::_resumeItemSelected)));
        auto beginningItem = pf::make<GXMenuItem>();
        beginningItem->setText(GXLocalizedString("ResumeMenuStartFromBeginningItem"));
        beginningItem->setSelectionHandler(pf::IRef<GXSelectionHandler>(GXInvocationSelectionHandler::handlerWithTargetSelector(
            this, &GXMediaPlayerController::_startFromBeginningItemSelected)));
        _resumeMenu->list()->setProvider(
            pf::IRef<GXProvider>(GXMediatorProvider::providerWithControls({resumeItem, beginningItem})));
        // The menu is added over the existing content instead of replacing it, so
        // _dismissResumeMenu only has to remove it and hand the default focus back.
        addSubview(_resumeMenu);
        setDefaultFocus(_resumeMenu.get());
        setFocusedControl(_resumeMenu.get());
        _menuDwellStartTime = pf::Clock::currentUptime();
        setNeedsLayout();
    } else if (resume > 0) {
        _enterPostResumeMenuStateAtTime(resume);
    } else {
        _enterPostResumeMenuStateAtTime(start);
    }
}

bool GXMediaPlayerController::_resumeItemSelected(GXControl&) {
    pf::Ref<GXMediaPlayerController> protect(this);
    // Arms _transitionAnimationFinished, which otherwise returns at once. It is set before the
    // state moves on, as the steps below may reach Playing.
    _waitingForTransition = true;
    _dismissResumeMenu();
    // The resume time is read again rather than remembered from when the menu opened, so the
    // bookmark as it stands now is used.
    _enterPostResumeMenuStateAtTime(_resumeTime());
    return true;
}

bool GXMediaPlayerController::_startFromBeginningItemSelected(GXControl&) {
    pf::Ref<GXMediaPlayerController> protect(this);
    _waitingForTransition = true;
    _dismissResumeMenu();
    // This is a literal zero, not the asset's startTimeInSeconds, which applies only when there is
    // no resume point.
    _enterPostResumeMenuStateAtTime(0);
    return true;
}

void GXMediaPlayerController::_dismissResumeMenu() {
    if (_transport) _transport->hideTransport();
    if (!_resumeMenu) return;
    _resumeMenu->removeFromSuperview();
    _resumeMenu = nullptr;
    // The menu had been made the default focus, so the focus has to return to a control that is
    // still on screen.
    if (_content) setDefaultFocus(_content.get());
}

// Post-resume routing.

void GXMediaPlayerController::_enterPostResumeMenuStateAtTime(double t) {
    pf::Ref<GXMediaPlayerController> protect(this);
    addDwellSinceMenu();
    if (!_player) return;
    // Zero leaves the player's elapsed time untouched. The path through _startPosition depends on
    // this.
    if (t != 0) _player->setElapsedTime(t);
    pf::IRef<GXMediaAsset> asset = currentAsset();
    // Tested ahead of the store rental case, so an asset that matches both is cued directly and
    // skips the bumper and the download wait.
    if (asset && (GXMediaUtilities::isLanshareRental(*asset) || GXMediaUtilities::isFennickMediaAsset(*asset) ||
                  GXMediaUtilities::isGlenvar2AudioAsset(*asset))) {
        _showLoadingSpinner();
        _enterMediaCueingState();
        return;
    }
    if (isStoreRental()) {
        if (_needToShowBumperForStartTime(t))
            _enterBumperPresentationState();
        else
            _enterDownloadWaitStateWithTime(t);
        return;
    }
    pf::Ref<GXMediaType> type = asset ? asset->mediaType() : nullptr;
    if (_supportsPreviewBandwidthHints && isType(type, {GXMediaType::TVShowPreview(), GXMediaType::moviePreview()})) {
        _showLoadingSpinner();
        // The observer is in place before the player is asked whether it is ready. In the opposite
        // order, a buffer that filled between the two steps would go unnoticed.
        observePlayer(GXMediaPlayerBufferSufficientToPlay, &GXMediaPlayerController::_playerIsReadyToPlay);
        if (!_player->isAssetReadyToPlay(asset)) {
            invalidate(_readyToPlayBandwidthHintTimer);
            double prompt = _previewBandwidthHintPromptTime;
            double preferred = pf::PreferenceStore::sharedInstance()
                                   ->copyAppValue("GXPreviewBandwidthHintPromptTime", kPreferencesDomain)
                                   .doubleValue();
            // Only a positive preference overrides the built-in time. With a field of 10, a
            // preference of 5 gives 5 and a preference of 0 leaves 10. If the result is not
            // positive, no hint is scheduled.
            if (preferred > 0) prompt = preferred;
            if (prompt > 0)
                _readyToPlayBandwidthHintTimer =
                    scheduleTimer(prompt, false, &GXMediaPlayerController::_readyToPlayBandwidthHintTimerFired);
        }
        _enterMediaCueingState();
        return;
    }
    _showLoadingSpinner();
    _enterMediaCueingState();
}

// DownloadWait.

void GXMediaPlayerController::_enterDownloadWaitStateWithTime(double t) {
    pf::Ref<GXMediaPlayerController> protect(this);
    _state = State::DownloadWait;
    // Until handleAssetReadyToPlay sets this, _handleDownloadStateEvent leaves the play buttons
    // unhandled.
    _itemReadyToPlay = false;
    // Comes before any estimate, because _updateReadyToPlayTime writes to the wait control it
    // finds in _content and does nothing without one.
    _updateWaitControl();
    pf::Ref<KRXDataItem> item = dataItemOf(currentAsset());
    KRXVideoCacheManager* cache = KRXVideoCacheManager::sharedInstance();
    // A streaming item need not be downloaded first. A cached one counts only if it was cached
    // from the same start time: data cached from 0 does not serve a start at 600, and caching is
    // started again from 600.
    if ((item && item->valueForProperty(kKRXDataPropertyIsStreaming).boolValue()) ||
        (cache->isItemReadyToPlay(item.get()) && cache->videoStartTime() == t)) {
        _enterMediaCueingState();
        return;
    }
    // A download already running from this time can be estimated at once. A new one gets its first
    // estimate only when the one-minute timer fires.
    if (cache->isItemLoading(item.get()) && cache->videoStartTime() == t) {
        _updateReadyToPlayTime(item.get());
        _restartMinutesTimer();
    } else {
        cache->startCachingItemWithElapsedTime(item, t);
        invalidate(_readyToPlayTimer);
        _readyToPlayTimer = scheduleTimer(kReadyToPlayWait, false, &GXMediaPlayerController::_readyToPlayTimerFired);
    }
    _shouldStartPlaybackWhenReady = true;
}

void GXMediaPlayerController::_restartMinutesTimer() {
    invalidate(_readyToPlayUpdateMinsTimer);
    _readyToPlayUpdateMinsTimer =
        scheduleTimer(kReadyToPlayRefresh, true, &GXMediaPlayerController::_readyToPlayUpdateMinsTimerFired);
}

void GXMediaPlayerController::_readyToPlayTimerFired(pf::Timer*) {
    // Past the first minute the user may have turned away: a rental no longer starts by itself.
    if (isStoreRental()) _shouldStartPlaybackWhenReady = false;
    _readyToPlayTimer = nullptr;
    if (_state != State::DownloadWait) return;
    _updateReadyToPlayTime(dataItemOf(currentAsset()).get());
    _restartMinutesTimer();
}

void GXMediaPlayerController::_readyToPlayUpdateMinsTimerFired(pf::Timer*) {
    // For a download that was already running, this timer is the first to fire, so a rental loses
    // its automatic start after 30 seconds instead of 60.
    if (isStoreRental()) _shouldStartPlaybackWhenReady = false;
    // The repeating timer ends itself once the state has changed, so it cannot go on for long
    // after a path that did not cancel it.
    if (_state == State::DownloadWait)
        _updateReadyToPlayTime(dataItemOf(currentAsset()).get());
    else
        invalidate(_readyToPlayUpdateMinsTimer);
}

void GXMediaPlayerController::_updateReadyToPlayTime(KRXDataItem* item) {
    const double seconds = KRXVideoCacheManager::sharedInstance()->secondsUntilItemWillBeReadyToPlay(item);
    // Written as a negated comparison so that a NaN estimate is rejected along with negative ones.
    if (!(seconds >= 0)) return;
    auto* wait = dynamic_cast<GXMediaPlayerWaitControl*>(_content.get());
    if (!wait) return;
    // The division is cut down to whole minutes: 150 seconds shows as 2, and 59 seconds as 0.
    wait->setReadyForPlayInNMins(int64_t(seconds / 60));
    if (_supportsBandwidthHints && seconds > _bandwidthHintReadyToPlayMaxTimeInSeconds) wait->setBandwidthHintForPreview(false);
}

void GXMediaPlayerController::_invalidateReadyToPlayHintTimers() {
    // _readyToPlayTimer is not touched here. Callers that must stop it as well cancel it
    // themselves.
    invalidate(_readyToPlayBandwidthHintTimer);
    invalidate(_readyToPlayUpdateMinsTimer);
}

bool GXMediaPlayerController::handleAssetReadyToPlay(KRXDataItem*) {
    pf::Ref<GXMediaPlayerController> protect(this);
    KRXVideoCacheManager::sharedInstance()->setDelegate(nullptr);
    _invalidateReadyToPlayHintTimers();
    // If the wait is already over, the report is accepted but must not cue the media a second
    // time.
    if (_state != State::DownloadWait) return true;
    invalidate(_readyToPlayTimer);
    if (auto* wait = dynamic_cast<GXMediaPlayerWaitControl*>(_content.get())) wait->setReadyToPlay();
    // When the automatic start has lapsed, the screen stays in DownloadWait with the control
    // marked ready, and a press of a play button starts cueing through _handleDownloadStateEvent.
    _itemReadyToPlay = true;
    if (_shouldStartPlaybackWhenReady) _enterMediaCueingState();
    return true;
}

bool GXMediaPlayerController::handleAssetFailedToLoad(KRXDataItem*) {
    pf::Ref<GXMediaPlayerController> protect(this);
    invalidate(_readyToPlayTimer);
    _invalidateReadyToPlayHintTimers();
    _enterErrorStateWithError(errorWithGXError(kErrorDownloadFailed));
    return true;
}

bool GXMediaPlayerController::_handleDownloadStateEvent(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if (action != kGXRemotePlayPauseSelectButton && action != kGXRemotePlayPauseButton && action != kGXRemotePlay)
        return false;
    if (!_itemReadyToPlay) return false;
    invalidate(_readyToPlayTimer);
    _invalidateReadyToPlayHintTimers();
    _enterMediaCueingState();
    return true;
}

// Previews: the bandwidth hint.

void GXMediaPlayerController::_readyToPlayBandwidthHintTimerFired(pf::Timer*) {
    _readyToPlayBandwidthHintTimer = nullptr;
    if (!_player || _player->isAssetReadyToPlay(currentAsset())) return;
    // Once the preview shows, a late hint would only cover its picture.
    if (_state != State::MediaCueing) return;
    // This state makes _playerMediaCued return without starting playback. From here it is
    // _playerIsReadyToPlay that starts it, once the buffer suffices, so the hint stays up until
    // then.
    _state = State::BandwidthHintWait;
    _updateWaitControl();
    if (auto* wait = dynamic_cast<GXMediaPlayerWaitControl*>(_content.get())) wait->setBandwidthHintForPreview(true);
}

void GXMediaPlayerController::_playerIsReadyToPlay(pf::Notification*) {
    _invalidateReadyToPlayHintTimers();
    stopObservingPlayer(GXMediaPlayerBufferSufficientToPlay);
    // In MediaCueing nothing is started here, because _playerMediaCued does that. Starting in both
    // places would initiate playback twice.
    if (_state == State::BandwidthHintWait) _enterPlaybackStatePlaying(_shouldBeginPlaybackImmediately);
}

// MediaCueing.

void GXMediaPlayerController::_enterMediaCueingState() {
    pf::Ref<GXMediaPlayerController> protect(this);
    _state = State::MediaCueing;
    if (!_player) return;
    pf::IRef<GXMediaAsset> asset = currentAsset();
    // Background tasks are held off only for video that is not a GXDownload.
    if (asset && asset->hasVideoContent() && !dynamic_cast<GXDownload*>(asset.get()))
        GXBackgroundTaskManager::holdOffBackgroundTasks();
    // Registered before cueing begins, so that a cue completing during the call is still noticed.
    observePlayer(GXMediaPlayerMediaCued, &GXMediaPlayerController::_playerMediaCued);
    if (asset)
        if (std::optional<pf::Date> date = asset->startDate()) _player->setStartDate(date, false);
    // The result is ignored on purpose: _initiatePlayback asks for the playing state again after
    // cueing and handles a failure there.
    if (_shouldBeginPlaybackImmediately) (void)_player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    pf::Ref<pf::Error> error;
    if (!_player->cueMediaWithError(&error))
        _enterErrorStateWithError(error ? error : errorWithGXError(100));
}

void GXMediaPlayerController::_playerMediaCued(pf::Notification*) {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMediaPlayerMediaCued, nullptr);
    invalidate(_readyToPlayUpdateMinsTimer);
    if (_state == State::BandwidthHintWait) return;
    _enterPlaybackStatePlaying(_shouldBeginPlaybackImmediately);
}

// Playing.

void GXMediaPlayerController::_enterPlaybackStatePlaying(bool initiate) {
    pf::Ref<GXMediaPlayerController> protect(this);
    _state = State::Playing;
    _updatePlaybackControls();
    // An inactive screen takes the state and the controls but does not start the player. If a
    // transition is being waited for, its end starts playback, provided the screen is active by
    // then.
    if (active() && initiate) _initiatePlayback();
}

void GXMediaPlayerController::_initiatePlayback() {
    pf::Ref<GXMediaPlayerController> protect(this);
    if (!_player) return;
    pf::Ref<pf::Error> error;
    if (!_player->setStateWithError(kGXMediaPlayerStatePlaying, &error)) {
        _enterErrorStateWithError(error ? error : errorWithGXError(100));
        return;
    }
    _playbackInitiated = true;
    if (_visualsHidden) {
        // The screen takes itself off, whatever is above it; wasPopped decides whether the
        // player stops.
        removeFromStack();
        return;
    }
    _updateExplantoryText();
    // While the player is still loading, the transport stays visible.
    if (_transport && _player->playerState() != kGXMediaPlayerStateLoading) _transport->hideTransport();
}

void GXMediaPlayerController::_transitionAnimationFinished() {
    if (!_waitingForTransition) return;
    _waitingForTransition = false;
    if (_state == State::Playing && active()) _initiatePlayback();
}

// Authentication.

void GXMediaPlayerController::_enterAuthenticationState() {
    _state = State::Authentication;
    // Set before anything can fail. Without it, the error raised below when there is no
    // authenticator, or a repeated 369 after signing in, would lead back here without end.
    _authenticationAttempted = true;
    pf::IRef<GXAuthenticatorInterface> authenticator = secureResourceAuthenticator();
    if (!authenticator) {
        // Nothing can sign the user in: the item cannot be played.
        _enterErrorStateWithError(errorWithGXError(kErrorNeedsAuthentication));
        return;
    }
    auto* accountAuthenticator = dynamic_cast<GXAuthenticator*>(authenticator.get());
    pf::Ref<GXAccount> account = accountAuthenticator ? accountAuthenticator->account() : nullptr;
    // Kept because the observers have to be removed with the same object they were registered
    // with, which may be null if the authenticator is not a GXAuthenticator.
    _authenticationAccount = account;
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    using C = GXMediaPlayerController;
    // All three outcomes are observed before authenticate() is called, in case one is posted
    // during the call. Failure and cancellation share a handler.
    center->addObserverSelectorNameObject(this, &C::_authenticationSucceeded, GXAccountAuthenticationSucceededNotification,
                                          account.get());
    center->addObserverSelectorNameObject(this, &C::_authenticationFailed, GXAccountAuthenticationFailedNotification,
                                          account.get());
    center->addObserverSelectorNameObject(this, &C::_authenticationFailed, GXAccountAuthenticationCancelledNotification,
                                          account.get());
    authenticator->authenticate();
}

void GXMediaPlayerController::_stopObservingAuthentication() {
    pf::Ref<pf::NotificationCenter> center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {GXAccountAuthenticationSucceededNotification, GXAccountAuthenticationFailedNotification,
                             GXAccountAuthenticationCancelledNotification})
        center->removeObserverNameObject(this, name, _authenticationAccount.get());
    // Cleared only after the loop, which needs the account to name the registrations.
    _authenticationAccount = nullptr;
}

void GXMediaPlayerController::_authenticationSucceeded(pf::Notification*) {
    _stopObservingAuthentication();
    pf::Weak<GXMediaPlayerController> weak(this);
    pf::RunLoop::performOnMainThread([weak] {
        // The whole resolution is run again, since the error may have come from any later step. If
        // the screen has left Authentication in the meantime, the success has no effect.
        if (pf::Ref<GXMediaPlayerController> strong = weak.strongRef())
            if (strong->_player && strong->_state == State::Authentication) strong->_enterMediaResolutionState();
    });
}

void GXMediaPlayerController::_authenticationFailed(pf::Notification*) {
    _stopObservingAuthentication();
    _enterErrorStateWithError(errorWithGXError(kGXErrorAuthenticationFailed));
}

// Error.

void GXMediaPlayerController::_enterErrorStateWithError(const pf::Ref<pf::Error>& given) {
    pf::Ref<GXMediaPlayerController> protect(this);
    pf::Ref<pf::Error> error = given ? given : errorWithGXError(100);
    // Set before the steps below, so that late results, timers and player notifications find the
    // sequence ended. When the player is stopped further down, _playerStateChanged ignores it in
    // this state and the alert remains on screen.
    _state = State::Error;
    invalidate(_readyToPlayTimer);
    _invalidateReadyToPlayHintTimers();
    // If the delegate takes the retry, no alert is shown and caching is not stopped. If it
    // declines, the error goes on like any other.
    if (error->code() == kErrorRetryable && _delegate && _player && _delegate->retryPlaybackForPlayer(_player, error))
        return;
    if (error->code() == kErrorNeedsAuthentication && !_authenticationAttempted) {
        _enterAuthenticationState();
        return;
    }
    // Reached only by errors that neither a retry nor a sign-in has taken over, so those two paths
    // keep what has been downloaded.
    KRXVideoCacheManager::sharedInstance()->stopCaching();
    // Only errors of the framework's own domain are announced, and only among those can code 326
    // stop the player. An equal code from another domain has no such effect.
    if (error->domain() == GexloErrorDomain) {
        post(GXMediaPlayerContentAcquisitionError, _player.get(),
             pf::Value::dictionary({{pf::PFUnderlyingErrorKey, pf::Value(pf::Ref<pf::Object>(error))}}));
        if (error->code() == kErrorStopsPlayer && _player) _player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    }
    // A spinner firing later would replace the alert, and the resume menu lies over the content
    // and would cover it, so both go first.
    invalidate(_loadingSpinnerDelayTimer);
    if (_resumeMenu) _dismissResumeMenu();
    showOnly(GXAlertControl::alertForError(*error));
}

void GXMediaPlayerController::_playerError(pf::Notification* notification) {
    pf::Value info = notification ? notification->userInfo() : pf::Value();
    // If the notification carries no error, a null here becomes the general error 100 in the error
    // state.
    _enterErrorStateWithError(info[GXMediaPlayerPlaybackErrorErrorKey].objectValueAs<pf::Error>());
}

// The player stopping takes the screen away.

void GXMediaPlayerController::_playerStateChanged(pf::Notification*) {
    pf::Ref<GXMediaPlayerController> protect(this);
    if (!_player) return;
    const int32_t playerState = _player->playerState();
    KRXTimeProfiler::logActivity(kPlaybackTimingLogs,
                                 "Player state changed: " + GXMediaPlayer::debugStringForState(playerState));
    // A stopped player ends the playback this screen timed; the next one is timed from its start.
    auto leave = [this] {
        removeFromStack();
        KRXTimeProfiler::stopProfilingActivity(kPlaybackTimingLogs);
    };
    switch (_state) {
    case State::ResumeMenu:
    case State::DownloadWait:
    case State::MediaCueing:
    case State::BandwidthHintWait:
        // Before playback, a stop is the only change that matters. Loading or playing states are
        // expected while cueing, as playing may be requested before the cue.
        if (playerState == kGXMediaPlayerStateStopped) leave();
        break;
    case State::ChaptersSubtitlesAndAlternateAudioPicking:
        if (playerState == kGXMediaPlayerStateStopped) {
            // Relies on the numeric order of the player states: everything from Playing upwards
            // counts as running.
            leave();
        } else if (playerState >= kGXMediaPlayerStatePlaying) {
            // Playing or scanning started elsewhere (a remote app): the picking is over.
            if (auto* picker = dynamic_cast<GXChapterSubtitleAudioPickerControl*>(_content.get())) picker->orderOut();
        }
        break;
    case State::Playing:
        if (playerState == kGXMediaPlayerStateStopped) {
            // The screen saver is dismissed and held off only for a player with visuals; without
            // them neither notification is posted.
            leave();
        } else if (playerState == kGXMediaPlayerStatePlaying && _player->visuals()) {
            post(kGXScreenSaverDismiss, nullptr);
            post(KRXScreenSaverHoldOff, nullptr);
        }
        break;
    // In the remaining states, among them PINEntry, MediaResolution, Authentication and Error, a
    // stopped player does not take the screen away.
    default:
        break;
    }
}

void GXMediaPlayerController::_playerPlaybackEnded(pf::Notification*) {
    // The end of playback is only reported to the delegate. The screen itself leaves when the
    // player's state changes to stopped.
    if (_delegate && _player) _delegate->playerEndedForPlayer(_player);
}
