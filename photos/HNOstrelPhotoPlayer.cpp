/*
 * Plays a photo collection as a themed slideshow, with music where there is some. Loading a
 * collection stops the running show and leaves the player paused; the first play fixes the order,
 * settles the options and starts fetching pictures, one load at a time. Once enough are ready and
 * no music is awaited, the slideshow document is built on the main thread, and the engine asks for
 * pictures by key through the asset key methods. The preload counters and indices are guarded by
 * _preloadLock, since a background task changes them too. Stop tears the document down and empties
 * the lists.
 */
#include "photos/HNOstrelPhotoPlayer.h"

#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/images/GXImageProxy.h"
#include "photos/GXOstrelSlideshowControl.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/AttributedString.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXMainThread.h"
#include "platform/slideshow/MROstrelLayer.h"
#include "platform/slideshow/SXConstants.h"
#include "platform/slideshow/SXDocument.h"
#include "platform/slideshow/SXStyleManager.h"
#include "platform/slideshow/SlideshowEffectContainer.h"
#include "platform/slideshow/SlideshowLayer.h"
#include "platform/slideshow/SlideshowTransition.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <algorithm>
#include <random>

// States, as callers see them:
//
//   stopped (0) --non-empty collection loaded--> paused (1) --setState 3--> playing (3)
//   playing --setState 1--> paused          any --setState 0, another photo player plays,
//   stopped --setState 1--> paused              a new collection--> stopped
//
// The first play of a collection fixes the playing order and the concrete theme.

namespace {

// A framework error the player answers for a state it never enters.
constexpr int32_t kGXErrorPlayerCannotTakeRequest = 312;
// While a slideshow fills the image cache, the cache keeps only this many entries.
constexpr int32_t kSlideshowPruneCount = 10;
// Written into the options as the slide time scale for themes that take no transitions. Themes
// that do take them keep whatever scale the options carry.
constexpr double kTimeScaleOfMovingThemes = 1.5;
// A start that takes longer than this puts up the loading prompt.
constexpr double kSpinnerDelaySeconds = 1.5;
// Often enough that the screen saver, counting idle time, never comes over a playing slideshow.
constexpr double kScreenSaverTickleSeconds = 25;
// The prefix of the engine's keys for the photos: the rest is a photo's full-size image id.
constexpr const char* kAssetKeyPrefix = "vimmera://";
// A slide's effect lasts its time on screen plus the transitions on either side.
constexpr double kTransitionSeconds = 2.0;
// Loads started between two of the engine's path requests, at most.
constexpr int64_t kPreloadBatchLimit = 40;
// Preloading pauses while it is further than this many photos ahead of the slide on screen.
constexpr size_t kPreloadLookAhead = 20;
// Smaller collections are preloaded in one pass and never paused for the look-ahead.
constexpr size_t kSmallCollectionCount = 21;

// A face's rectangle, {"X", "Y", "Width", "Height"}; zero where unreadable.
pf::Rect faceRect(const pf::Value& value) {
    return {{value["X"].doubleValue(), value["Y"].doubleValue()}, {value["Width"].doubleValue(), value["Height"].doubleValue()}};
}

// Reaches only the containers the document already holds, so a document without layers gets no
// visit. Settings for slides still to be authored go through the authoring options instead.
template <typename Visit> void forEachEffectContainer(SXDocument& document, Visit visit) {
    for (const auto& layer : document.layers())
        for (const auto& container : layer->effectContainers()) visit(*container);
}

// Only these themes show one photo at a time, so only they take a transition and a time per slide.
bool themeTakesTransitions(const std::string& theme) { return theme == "Classic" || theme == "KenBurns"; }

}  // namespace

std::vector<pf::Ref<GXMediaType>> HNOstrelPhotoPlayer::contentTypesOfClass() {
    std::vector<pf::Ref<GXMediaType>> types = GXMediaType::internetPhotoMediaTypes();
    types.push_back(GXMediaType::photo());
    return types;
}

HNOstrelPhotoPlayer::HNOstrelPhotoPlayer()
    : _tempVisuals(pf::make<GXControl>()), _uniqueIDForPlayPauseRegistration(pf::UUID::random().UUIDString()) {
    // The player owns this timer, so the block holds it weakly; a strong reference would keep both
    // alive. The delay counts from creation of the player, not from the first play.
    pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kSpinnerDelaySeconds, false, [weakThis](pf::Timer*) {
            if (auto player = weakThis.strongRef()) player->_spinnerTimerFired();
        });
    auto center = pf::NotificationCenter::defaultCenter();
    // A null object means notices from any sender. This player's own play notice therefore comes
    // back to it, and _newPhotoPlayerPlaying has to filter it out.
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_newPhotoPlayerPlaying,
                                          kHNOstrelNewPhotoPlayerPlaying, nullptr);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_screenSaverWillActivate,
                                          kGXScreenSaverWillActivate, nullptr);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_screenSaverDismissed,
                                          kGXScreenSaverDismissed, nullptr);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_imageWritten,
                                          GXImageWriteCompleteNotification, nullptr);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_loadFailed, GXImageNotAvailable, nullptr);
    // Serves until a loaded collection or the options name another manager. It also lowers the
    // prune count at once, before anything plays, which is why loading has to undo that even on a
    // stopped player.
    _usePreferredImageManager(GXImageManager::generalPurposeManager());
    // Music already playing belongs to its listener: the slideshow only pauses and resumes it.
    auto active = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (active && active->playerState() == kGXMediaPlayerStatePlaying) {
        _weOwnMusicPlayback = false;
        _audioPlayer = active;
    } else {
        _beginMusicPrefetchFromDefaults();
    }
    // While the player lives, Play/Pause reach the slideshow instead of the background music.
    if (auto* application = GXApplicationInterface::shared())
        application->registerIgnorePlayPauseForClient(true, _uniqueIDForPlayPauseRegistration);
}

// Undoes by hand what would outlive the player: observers, timers, queries, the play/pause
// registration and the lowered prune count of a shared image manager. Music is stopped only if the
// player owns it, so a listener's own music plays on.
HNOstrelPhotoPlayer::~HNOstrelPhotoPlayer() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_state != kGXMediaPlayerStateStopped && _weOwnMusicPlayback && _audioPlayer)
        (void)_audioPlayer->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    _musicQueryToRun = nullptr;
    _setPlaylistsQuery(nullptr);
    _setSongsQuery(nullptr);
    if (_musicPrefetchTimer) _musicPrefetchTimer->invalidate();
    if (_spinnerTimer) _spinnerTimer->invalidate();
    _stopScreenSaverTickleTimer();
    if (auto* application = GXApplicationInterface::shared())
        application->unregisterIgnorePlayPauseForClient(_uniqueIDForPlayPauseRegistration);
    _restorePruneCount();
}

// While a valid index is set, the answer comes from the loaded collection. After a stop the list
// is empty and the index is -1, so the photo remembered by _handleStopActionWithError is returned;
// after a load with index -1 the result is null.
pf::IRef<GXMediaAsset> HNOstrelPhotoPlayer::media() const {
    if (_startIndex >= 0 && _startIndex < int64_t(_assets.size())) return _assets[size_t(_startIndex)];
    return _mediaShownLast;
}

// A collection of another type counts as an empty list. Any index from 0 up is then refused with
// kGXErrorNoContent, while -1 is accepted and leaves the player stopped with nothing loaded.
bool HNOstrelPhotoPlayer::setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                                      pf::Ref<pf::Error>* error) {
    auto* photos = dynamic_cast<GXPhotoMediaCollection*>(collection.get());
    return setMediaAtIndexInTrackList(index, photos ? photos->photoAssets() : AssetList{}, error);
}

// Valid indices run from -1, meaning no current photo, to the last position. With three photos, -1
// to 2 are accepted and 3 is refused. A successful load ends in the paused state, or stopped if
// the list is empty.
bool HNOstrelPhotoPlayer::setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    // Checked before anything changes: a refused load leaves the running slideshow alone.
    if (index < -1 || index >= int64_t(list.size())) {
        if (error) *error = errorWithGXError(kGXErrorNoContent);
        return false;
    }
    // Clearing this makes the next play run the full first-play path again: a new order, a theme
    // drawn anew and a new first batch. The prefetch flag keeps the slideshow from being set up
    // before that batch has ended.
    _playbackInitiated = false;
    _initialImagePrefetchInProgress = true;
    _documentSetupComplete = false;

    // Observers of the notices posted below may release their references to the player, so it
    // holds itself until the method is done.
    pf::Ref<HNOstrelPhotoPlayer> protectedThis(this);
    (void)setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // stopping cannot fail
    // Must follow the stop, which empties _assets and fills _mediaShownLast with the old photo.
    // Resetting the index to -1 also ensures that _setNewMedia sees a change and posts its notice,
    // even if the new index equals the old one.
    _assets = list;
    _mediaShownLast = nullptr;
    _startIndex = -1;
    if (!_assets.empty()) _setNewState(kGXMediaPlayerStatePaused);
    if (index >= 0) _setNewMedia(_assets[size_t(index)]);

    // A player that was already stopped returned early from the stop above, so its lowered count
    // may still be in force. The saved count belongs to the old manager and has to go back before
    // another one takes its place.
    _restorePruneCount();
    pf::Ref<GXImageManager> manager;
    if (auto* first = _assets.empty() ? nullptr : dynamic_cast<GXPhotoMediaAsset*>(_assets.front().get()))
        manager = pf::dynamicCast<GXImageManager>(first->preferredImageManager());
    _usePreferredImageManager(manager ? manager : GXImageManager::generalPurposeManager());
    return true;
}

// With a collection loaded, the list only waits in _pendingAssets and is taken over when the
// engine next reports added effects. A second list arriving before that replaces the first, and a
// stop discards it.
void HNOstrelPhotoPlayer::setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& list) {
    if (!_assets.empty()) {
        _pendingAssets = list;
        return;
    }
    (void)setMediaAtIndexInTrackList(-1, list, nullptr);  // index -1 is always accepted
}

// Refuses any state other than stopped, paused and playing, leaving the player as it was. Asking
// for the state it is already in succeeds at once, without running a handler, posting a notice or
// touching the caller's error.
bool HNOstrelPhotoPlayer::setStateWithError(int32_t state, pf::Ref<pf::Error>* error) {
    if (state != kGXMediaPlayerStateStopped && state != kGXMediaPlayerStatePaused &&
        state != kGXMediaPlayerStatePlaying) {
        if (error) *error = errorWithGXError(kGXErrorPlayerCannotTakeRequest);
        return false;
    }
    if (state == _state) return true;
    if (error) *error = nullptr;
    switch (state) {
    case kGXMediaPlayerStatePlaying: return _handlePlayActionWithError(error);
    case kGXMediaPlayerStatePaused: return _handlePauseActionWithError(error);
    default: return _handleStopActionWithError(error);
    }
}

bool HNOstrelPhotoPlayer::_handlePlayActionWithError(pf::Ref<pf::Error>*) {
    // Play acts only on a loaded collection waiting in the paused state.
    if (_state != kGXMediaPlayerStatePaused) return true;
    // The notices posted below may lead an observer to release the player while this method still
    // uses its members.
    pf::Ref<HNOstrelPhotoPlayer> protectedThis(this);
    _lowerPruneCount();
    // Sent before this player's own state changes, so other photo players have been told to stop
    // before this one reports that it plays.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kHNOstrelNewPhotoPlayerPlaying, this);
    if (!_playbackInitiated) {
        // The order of these steps matters. Reordering fills _orderedPhotoAssets, whose size caps
        // the first batch, and applying the options turns an empty or random theme into a concrete
        // one, which the preload threshold is then looked up for.
        _reorderImages();
        _applyPlayerSpecificOptions();
        {
            std::lock_guard lock(_preloadLock);
            int threshold = _preloadSuccessThresholdForStyle(_slideshowPlaybackOptions[GXPhotoPlayerSlideshowStyle].stringValue());
            // The first batch cannot ask for more photos than there are: a theme wanting 8 slides
            // gets 5 from a collection of five. With no photos the target is 0, the batch ends at
            // once with nothing ready, and _firstBatchEnded stops the player.
            _numPreloadAttemptsToMake = std::min<int64_t>(threshold, int64_t(_orderedPhotoAssets.size()));
            _numPreloadSuccesses = 0;
            _imageLoadBatchCounter = 0;
            _preloadingDisabled = false;
            _preloadingComplete = false;
            _failedImageIDs.clear();
        }
        _playbackInitiated = true;
        _setNewState(kGXMediaPlayerStatePlaying);
        _triggerPreloadOfNextImage();
        return true;
    }
    // A pause during the first batch leaves no slideshow to resume. In that case only the state
    // changes and loading goes on; the document is set up when the batch ends.
    if (!_initialImagePrefetchInProgress && ostrelLayer()) {
        ostrelLayer()->play();
        if (_audioPlayer && !_muted) (void)_audioPlayer->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        _startScreenSaverTickleTimer();
    }
    _setNewState(kGXMediaPlayerStatePlaying);
    {
        std::lock_guard lock(_preloadLock);
        _preloadingDisabled = false;
    }
    _triggerPreloadOfNextImage();
    return true;
}

// Pausing also holds back new preloads. A load already under way may finish and is still counted,
// but the trigger that follows it starts no other until play clears the flag.
bool HNOstrelPhotoPlayer::_handlePauseActionWithError(pf::Ref<pf::Error>*) {
    if (auto* layer = ostrelLayer()) layer->pause();
    _stopScreenSaverTickleTimer();
    if (!_audioPlayer) _audioPlayer = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    // Music goes quiet with the pictures only once they were on screen.
    if (_audioPlayer && _ostrelVisualsOnDisplay) (void)_audioPlayer->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    _setNewState(kGXMediaPlayerStatePaused);
    std::lock_guard lock(_preloadLock);
    _preloadingDisabled = true;
    return true;
}

// Works from the engine back to the lists: first learn which photo is showing, then dismantle the
// document, then clear the state. The stopped notice goes out last, so its observers find a player
// that is already empty.
bool HNOstrelPhotoPlayer::_handleStopActionWithError(pf::Ref<pf::Error>*) {
    if (_state == kGXMediaPlayerStateStopped) return true;
    // The photo on screen stays the player's media until the next load.
    if (auto* layer = ostrelLayer()) {
        auto slide = layer->currentSlide();
        std::string key = slide ? slide->path() : "";
        if (key.rfind(kAssetKeyPrefix, 0) == 0) {
            auto found = _assetKeyToAssetMap.find(key.substr(std::string(kAssetKeyPrefix).size()));
            if (found != _assetKeyToAssetMap.end()) _setNewMedia(found->second);
        }
    }
    // Has to be read before the lists are cleared and _startIndex goes to -1, because media()
    // could no longer find the photo afterwards.
    _mediaShownLast = media();
    _stopScreenSaverTickleTimer();
    if (auto* layer = ostrelLayer()) {
        auto center = pf::NotificationCenter::defaultCenter();
        // Observers and the key delegate are detached before the cleanup, so a document being
        // taken apart does not call back into this player.
        center->removeObserverNameObject(this, "", layer->document());
        layer->pause();
        layer->document()->setAssetKeyDelegate(nullptr);
        layer->cleanup();
        MROstrelLayer::releaseResources();
        _visuals->removeFromSuperview();
        // From here ostrelLayer() and document() return null. Late callbacks, such as one waiting
        // for a transition to end, test for that and do nothing.
        _visuals = nullptr;
    }
    _documentSetupComplete = false;
    if (!_audioPlayer) _audioPlayer = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (_audioPlayer && _weOwnMusicPlayback) (void)_audioPlayer->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    _assets.clear();
    _pendingAssets.reset();
    {
        // A preload task may still be running on another thread, so the lists and counters it
        // reads are emptied together under the lock. The task then finds no photos and returns.
        std::lock_guard lock(_preloadLock);
        _orderedPhotoAssets.clear();
        _assetKeyToAssetMap.clear();
        _documentPaths.clear();
        // A load still running ends unheard: its notice names no photo of ours any more.
        _assetIDBeingLoaded.clear();
        _imageProxyForLoadingAsset = nullptr;
        _indexOfNextImageToPreload = 0;
        _numPreloadSuccesses = 0;
        _preloadingDisabled = false;
        _preloadingComplete = false;
        _failedImageIDs.clear();
    }
    _startIndex = -1;
    _restorePruneCount();
    _setNewState(kGXMediaPlayerStateStopped);
    return true;
}

// Replaces the earlier options as a whole; anything that is not a dictionary counts as an empty
// one. After the first play the new options are applied at once. Before it they are kept for that
// play, and only a preferred image manager takes effect now.
void HNOstrelPhotoPlayer::setPlayerSpecificOptions(const pf::Value& options) {
    _slideshowPlaybackOptions = options.isDictionary() ? options : pf::Value::dictionary();
    const pf::Value& owns = _slideshowPlaybackOptions[kGXOstrelPhotoPlayerOwnsMusicPlaybackKey];
    // Only an explicit false sets this permanent mark. Once set, later options that claim
    // ownership again do not clear it.
    if (!owns.isNull() && !owns.boolValue()) _musicPlaybackOnwershipPermanentlyRelinquished = true;
    // Options may take the music away, never give it: ownership comes only from creation.
    if (_slideshowPlaybackOptions[GXPhotoPlayerUseForScreenSaver].boolValue() || !owns.boolValue() ||
        _musicPlaybackOnwershipPermanentlyRelinquished) {
        // Music the player no longer owns is neither waited for nor started: songs it loaded for
        // itself would play over the sound that took the music away.
        if (_weOwnMusicPlayback) _audioPlayer = nullptr;
        _weOwnMusicPlayback = false;
        if (_musicPrefetchInProgress) _cancelMusicPrefetch();
    }

    if (_playbackInitiated) {
        _applyPlayerSpecificOptions();
        return;
    }
    auto manager = _slideshowPlaybackOptions[GXPhotoPlayerPreferredImageManager].objectValueAs<GXImageManager>();
    if (manager) {
        // The saved prune count belongs to the manager in use, so it is put back before the
        // switch. Otherwise it would later be written to the new manager.
        _restorePruneCount();
        _usePreferredImageManager(manager);
    }
}

// Turns the options into concrete values and stores them back. A missing theme, transition or time
// per slide is taken from the settings. Without a layer it stops there, and _setupDocument calls
// it again once the document exists.
void HNOstrelPhotoPlayer::_applyPlayerSpecificOptions() {
    auto facade = KRXSettingsFacade::sharedInstance();
    pf::Value options = _slideshowPlaybackOptions;

    std::string theme = options[GXPhotoPlayerSlideshowStyle].stringValue();
    if (theme.empty()) theme = facade->ostrelSlideshowStyle();
    // Drawn once per "Random": the drawn theme replaces it in the options. A running show gets
    // another theme than it has; a list of one theme cannot give one, so the draws are bounded.
    if (theme == "Random") {
        std::string current = document() ? document()->currentStyle() : "";
        for (int attempt = 0; attempt < 100; ++attempt) {
            theme = GXSlideshowSettingsController::randomlySelectedSlideshowThemeKey().value_or("");
            if (current.empty() || theme != current) break;
        }
    }
    options.setObjectForKey(theme, GXPhotoPlayerSlideshowStyle);

    if (themeTakesTransitions(theme)) {
        if (options[kGXPhotoPlayerSlideTransitionStyleKey].stringValue().empty())
            options.setObjectForKey(facade->slideshowSelectedTransitionName(), kGXPhotoPlayerSlideTransitionStyleKey);
        // Zero stands for no choice, so the user's setting fills in. A slideshow therefore cannot
        // ask for zero seconds per slide.
        if (options[kGXPhotoPlayerSecondsPerSlideKey].doubleValue() == 0)
            options.setObjectForKey(double(facade->slideshowSecondsPerSlide()), kGXPhotoPlayerSecondsPerSlideKey);
    } else {
        // Removing both keys makes _setTransition and _setTimePerSlide drop the matching authoring
        // options, so values from an earlier one-photo theme do not linger in the document.
        options.removeObjectForKey(kGXPhotoPlayerSlideTransitionStyleKey);
        options.removeObjectForKey(kGXPhotoPlayerSecondsPerSlideKey);
        options.setObjectForKey(float(kTimeScaleOfMovingThemes), kGXPhotoPlayerSlideTimeScaleKey);
    }
    pf::Value music = _normalizedMusicOption(options[kGXPhotoPlayerMusicServerAndPlaylistKey]);
    if (music.isNull())
        options.removeObjectForKey(kGXPhotoPlayerMusicServerAndPlaylistKey);
    else
        options.setObjectForKey(music, kGXPhotoPlayerMusicServerAndPlaylistKey);
    _slideshowPlaybackOptions = options;

    MROstrelLayer* layer = ostrelLayer();
    if (!layer) return;
    // A one-photo theme changes between slides, never in the middle of a transition.
    if (themeTakesTransitions(layer->document()->currentStyle()) && layer->isInTransition()) {
        // The layer may call back after the player is gone, hence the weak reference. It may also
        // call after a stop, which _applyDocumentChangesAfterTransition catches by checking the
        // layer again.
        pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
        layer->whenTransitionIsFinishedSendActionToTarget([weakThis] {
            if (auto player = weakThis.strongRef()) player->_applyDocumentChangesAfterTransition();
        });
        return;
    }
    _applyDocumentChangesAfterTransition();
}

// The transition and timing are written to the authoring options first, so the document already
// holds them when _setSlideshowTheme applies a style.
void HNOstrelPhotoPlayer::_applyDocumentChangesAfterTransition() {
    if (!ostrelLayer()) return;
    _setTransition();
    _setTimePerSlide();
    _setSlideshowTheme();
    _setMusic();
}

// Needs a live document, as do the setters that use it; their caller checks for the layer first. A
// missing or unreadable attribute gives an empty dictionary, so callers can edit the result and
// pass it to _setAuthoringOptions.
pf::Value HNOstrelPhotoPlayer::_authoringOptions() const {
    pf::Value options = document()->documentAttributeForKey(kSXDocumentAuthoringOptions);
    return options.isDictionary() ? options : pf::Value::dictionary();
}

void HNOstrelPhotoPlayer::_setAuthoringOptions(const pf::Value& options) {
    document()->setDocumentAttributeForKey(options, kSXDocumentAuthoringOptions);
}

// Sets the transition both for slides still to come, through the authoring options, and for those
// already built, through their containers. An empty name removes the authoring entry and leaves
// built slides as they are.
void HNOstrelPhotoPlayer::_setTransition() {
    SXDocument& doc = *document();
    pf::Value authoring = _authoringOptions();
    std::string transition = _slideshowPlaybackOptions[kGXPhotoPlayerSlideTransitionStyleKey].stringValue();
    if (transition.empty()) {
        authoring.removeObjectForKey(kSXAuthoringTransitionList);
        _setAuthoringOptions(authoring);
        return;
    }
    // For a random choice the candidate ids go into a document attribute of their own, while the
    // authoring list keeps the word Random itself.
    if (transition == "Random") {
        pf::Value ids = pf::Value::array();
        for (const auto& id : GXSlideshowSettingsController::randomTransitionIDs()) ids.append(id);
        doc.setDocumentAttributeForKey(ids, kSXRandomTransitionListAttribute);
    }
    authoring.setObjectForKey(pf::Value::array({transition}), kSXAuthoringTransitionList);
    _setAuthoringOptions(authoring);
    forEachEffectContainer(doc, [&](pf::SlideshowEffectContainer& container) {
        pf::SlideshowTransition* current = container.transition();
        // Containers without a transition stay without one. Those that already have the right id
        // keep their preset, and a changed id gets the Default preset rather than the one set for
        // its predecessor.
        if (!current || current->transitionID() == transition) return;
        current->setTransitionID(transition);
        current->setPresetID("Default");
    });
}

void HNOstrelPhotoPlayer::_setTimePerSlide() {
    SXDocument& doc = *document();
    pf::Value authoring = _authoringOptions();
    double seconds = _slideshowPlaybackOptions[kGXPhotoPlayerSecondsPerSlideKey].doubleValue();
    if (seconds != 0) {
        // Three seconds per slide become a container duration of 5.0, because the effect also
        // covers a transition on either side. Containers already built are brought to the same
        // length.
        double duration = seconds + kTransitionSeconds;
        authoring.setObjectForKey(duration, kSXAuthoringMinimumEffectDuration);
        forEachEffectContainer(doc, [&](pf::SlideshowEffectContainer& container) {
            if (container.duration() != duration) container.setDuration(duration);
        });
    } else {
        authoring.removeObjectForKey(kSXAuthoringMinimumEffectDuration);
    }
    _setAuthoringOptions(authoring);

    authoring = _authoringOptions();
    float timeScale = float(_slideshowPlaybackOptions[kGXPhotoPlayerSlideTimeScaleKey].doubleValue());
    if (timeScale != 0)
        authoring.setObjectForKey(timeScale, kSXAuthoringLayerTimeScale);
    else
        authoring.removeObjectForKey(kSXAuthoringLayerTimeScale);
    _setAuthoringOptions(authoring);
}

// Does nothing when the document already has this style and holds layers. A document with the
// right style but no layers still gets it applied, which is what builds up a fresh one.
void HNOstrelPhotoPlayer::_setSlideshowTheme() {
    MROstrelLayer& layer = *ostrelLayer();
    SXDocument& doc = *layer.document();
    std::string theme = _slideshowPlaybackOptions[GXPhotoPlayerSlideshowStyle].stringValue();
    if (theme == doc.styleID() && !doc.layers().empty()) return;
    if (!layer.isPlaying()) {
        doc.applyStyle(theme);
        return;
    }
    // A running layer is held still while its style is exchanged, and the renderer is warmed up
    // before play goes on. During _setupDocument the layer is not yet playing, so that method does
    // the warm-up and the start itself.
    layer.pause();
    doc.applyStyle(theme);
    layer.warmupRenderer();
    layer.play();
}

SXDocument* HNOstrelPhotoPlayer::document() const { return _visuals ? ostrelLayer()->document() : nullptr; }

MROstrelLayer* HNOstrelPhotoPlayer::ostrelLayer() const { return _visuals ? _visuals->ostrelLayer() : nullptr; }

// Returns the temporary control until the document is set up. Handing out the slideshow has
// effects despite the const: it marks the pictures as displayed, which allows a later pause to
// silence the music, and it cancels the loading prompt.
pf::Ref<pf::Object> HNOstrelPhotoPlayer::visuals() const {
    if (!_documentSetupComplete) return _tempVisuals;
    _ostrelVisualsOnDisplay = true;
    if (_spinnerTimer) {
        _spinnerTimer->invalidate();
        _spinnerTimer = nullptr;
    }
    return _visuals;
}

// Called when one of the things waited for has finished; whichever ends last gets past the first
// check. If the show is already running, all that is left to do is start late music.
void HNOstrelPhotoPlayer::_startSlideshowIfReady() {
    if (_initialImagePrefetchInProgress || _musicPrefetchInProgress) return;
    if (_documentSetupComplete) {
        // Music cued after the pictures started joins them now.
        if (_audioPlayer && _weOwnMusicPlayback && !_muted && _state == kGXMediaPlayerStatePlaying)
            (void)_audioPlayer->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        return;
    }
    pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
    KRXPerformBlockOnMainThread([weakThis] {
        if (auto player = weakThis.strongRef()) player->_setupDocument();
    });
}

// Builds the engine's path list and, with it, the map from image id to photo. Photos without a
// large image id are left out of both. If two photos share an id, the path appears twice and the
// map keeps the later photo. With a null mediaProperties the document's options are not touched.
std::vector<std::string> HNOstrelPhotoPlayer::_pathsForOrderedPhotos(pf::Value* mediaProperties) {
    std::map<std::string, pf::IRef<GXMediaAsset>> keyMap;
    bool facesDisabled = _slideshowPlaybackOptions[kGXOstrelPhotoPlayerDisableAutoFacesKey].boolValue();
    bool anyFace = false, anyDate = false;
    std::vector<std::string> paths;
    for (const auto& photo : _orderedPhotoAssets) {
        auto proxy = photo ? photo->imageProxy() : nullptr;
        std::optional<std::string> imageID = proxy ? proxy->imageIDForImageSize(GXImageSizeLarge) : std::nullopt;
        // The engine can show only what has a full-size picture.
        if (!imageID || imageID->empty()) continue;
        std::string key = pf::format("%@%@", kAssetKeyPrefix, *imageID);
        paths.push_back(key);
        keyMap[*imageID] = photo;
        if (!mediaProperties) continue;

        pf::Value properties = pf::Value::dictionary({{kSXMetaDataMediaType, 2}});
        auto* photoAsset = dynamic_cast<GXPhotoMediaAsset*>(photo.get());
        if (photoAsset && !facesDisabled) {
            pf::Value rectangles = pf::Value::array();
            for (const pf::Value& face : photoAsset->faces().arrayValue()) {
                // Each face becomes one string with six decimals: X 0.25, Y 0.5, Width 0.2 and
                // Height 0.1 give {{0.250000, 0.500000},{0.200000, 0.100000}}.
                pf::Rect r = faceRect(face[kKRXDataPropertyFaceRect]);
                rectangles.append(pf::format("{{%f, %f},{%f, %f}}", r.origin.x, r.origin.y, r.size.width, r.size.height));
            }
            if (rectangles.count() > 0) {
                anyFace = true;
                properties.setObjectForKey(rectangles, kSXMetaDataRegionOfInterestRectangles);
            }
        }
        if (auto date = photoAsset ? photoAsset->dateTaken() : std::nullopt) {
            anyDate = true;
            properties.setObjectForKey(*date, kSXMetaDataCreationDate);
        }
        mediaProperties->setObjectForKey(properties, key);
    }
    if (mediaProperties) {
        SXDocument& doc = *document();
        // The engine searches for faces itself only when faces are allowed and not one photo
        // brought its own. A single photo with known faces turns the search off for the whole
        // collection.
        bool detectFaces = !facesDisabled && !anyFace;
        doc.setAuthoringOptionForKey(detectFaces, kSXAuthoringDetectFacesInBackground);
        doc.setAuthoringOptionForKey(detectFaces, kSXAuthoringPerformFaceDetection);
        doc.setAuthoringOptionForKey(anyDate, kSXAuthoringUseClustering);
        if (anyDate) doc.setAuthoringOptionForKey(2, kSXAuthoringImageOrderingMode);
        doc.setAuthoringOptionForKey(true, kSXAuthoringUseImageOnlyTitleEffect);
    }
    // The map and path list are built outside the lock and swapped in together, so a lookup from
    // another thread sees either both old or both new.
    std::lock_guard lock(_preloadLock);
    _assetKeyToAssetMap = std::move(keyMap);
    _documentPaths = paths;
    return paths;
}

void HNOstrelPhotoPlayer::_updateDocumentForNewMedia() {
    pf::Value mediaProperties = pf::Value::dictionary();
    std::vector<std::string> paths = _pathsForOrderedPhotos(&mediaProperties);
    // Read before the list is moved into the document, since its contents cannot be relied on
    // afterwards.
    bool any = !paths.empty();
    document()->setVideoPaths(std::move(paths));
    if (any) document()->setMediaProperties(mediaProperties);
}

// Takes over the waiting list while the show runs; the caller has checked that there is one. The
// photo on screen is looked up in the new list by identity and becomes the start. If C is showing
// and the new list is A B C D, the unshuffled order becomes C D A B; a photo not found starts the
// list at A.
void HNOstrelPhotoPlayer::_updateForNewMedia() {
    int64_t slide = document()->authoringOptionForKey(kSXAuthoringLiveSlideIndex).intValue();
    if (slide < 0 || slide >= int64_t(_orderedPhotoAssets.size())) slide = 0;
    pf::IRef<GXMediaAsset> shown = _orderedPhotoAssets.empty() ? nullptr : _orderedPhotoAssets[size_t(slide)];
    AssetList pending = std::move(*_pendingAssets);
    _pendingAssets.reset();
    auto found = std::find_if(pending.begin(), pending.end(),
                              [&](const pf::IRef<GXMediaAsset>& asset) { return asset.get() == shown.get(); });
    _startIndex = found == pending.end() ? 0 : int64_t(found - pending.begin());
    _assets = std::move(pending);
    _reorderImages();
    _updateDocumentForNewMedia();
    if (shufflePlayback()) document()->setAuthoringOptionForKey(0, kSXAuthoringLiveSlideIndex);
}

// Can be queued more than once, or run after a stop has emptied the collection; the first check
// makes such calls harmless. It has to run on the main thread, to which _startSlideshowIfReady
// sends it.
void HNOstrelPhotoPlayer::_setupDocument() {
    if (_assets.empty() || _documentSetupComplete) return;
    pf::Ref<HNOstrelPhotoPlayer> protectedThis(this);
    if (!_visuals) _visuals = pf::make<GXOstrelSlideshowControl>();
    MROstrelLayer& layer = *ostrelLayer();
    SXDocument& doc = *layer.document();
    doc.setAssetKeyDelegate(pf::IWeak<SXAssetKeyDelegate>(protectedThis));
    _updateDocumentForNewMedia();
    // Music the listener paused stays paused; the player's own music starts with the pictures.
    if (_audioPlayer && !_muted && (_weOwnMusicPlayback || _audioPlayer->playerState() != kGXMediaPlayerStatePaused))
        (void)_audioPlayer->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);

    auto center = pf::NotificationCenter::defaultCenter();
    bool repeats = repeatMode() != 0;
    doc.setLoopingMode(repeats ? kSXLoopingModeLoop : kSXLoopingModeOnce);
    layer.setStopWithVideo(!repeats);
    // A repeating show does not listen for the end of playback, because that notice stops the
    // player. The observers here are tied to this document, which lets the stop handler remove
    // them together.
    if (!repeats)
        center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_ostrelSlideshowPlaybackFinished,
                                              kMRNotificationPlaybackOver, &doc);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_ostrelSlideshowWillRepeat,
                                          kSXAuthoringLiveUsedAllPathsNotification, &doc);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_ostrelDidAddEffects,
                                          kSXAuthoringLiveDidAddEffectsNotification, &doc);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_needPathsNotification,
                                          kSXAuthoringLiveNeedsPathsNotification, &doc);

    doc.setAuthoringOptionForKey(false, kSXAuthoringUseLoopTransition);
    doc.setAuthoringOptionForKey(false, kSXAuthoringUseDefaultAudio);
    doc.setAuthoringOptionForKey(true, kSXAuthoringLive);
    doc.setAuthoringOptionForKey(numPreloadAttemptsToMake(), kSXAuthoringLiveMaxSlidePreload);
    doc.setAuthoringOptionForKey(kSXFadeInEffect, kSXAuthoringIntroEffectID);
    if (repeats) doc.setAuthoringOptionForKey(kSXFadeNone, kSXAuthoringOutroEffectID);
    doc.setDocumentAttributeForKey(false, kSXDocumentCacheAbsolutePaths);

    // The document now exists, so this call passes the options on to it. The layer is not playing
    // yet, and the theme is therefore applied without a pause and restart.
    _applyPlayerSpecificOptions();
    _startScreenSaverTickleTimer();
    layer.renderer()->setDisplaysFPS(
        pf::PreferenceStore::sharedInstance()->copyAppValue("MRDisplaysFPS", "com.zelto.dorvane").boolValue());
    layer.warmupRenderer();
    layer.play();
    // Set before the notice goes out, because a listener that then asks for visuals() must get the
    // slideshow and not the temporary control.
    _documentSetupComplete = true;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerVisualControlChanged, this);
    _speakSaylineString("SlideshowStarted");
}

// Replaces the blank temporary control with a prompt and announces the change, so that the owner
// asks for the visuals again. It does not run once visuals() has handed out the slideshow, which
// cancels the timer.
void HNOstrelPhotoPlayer::_spinnerTimerFired() {
    _spinnerTimer = nullptr;
    if (_slideshowPlaybackOptions[GXPhotoPlayerDisableLoadingSpinnerKey].boolValue()) return;
    auto prompt = pf::make<GXWaitPromptControl>();
    prompt->setPrompt(pf::AttributedString::withString(GXLocalizedString("LoadingDataFromZelto"),
                                                       GXThemeInfo::sharedTheme()->waitSpinnerPromptAttributes()));
    _tempVisuals = prompt;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerVisualControlChanged, this);
}

void HNOstrelPhotoPlayer::_startScreenSaverTickleTimer() {
    // Stopping first keeps a single timer alive however often play is resumed.
    _stopScreenSaverTickleTimer();
    // A screen saver's own slideshow must let the saver's idle count run.
    if (_slideshowPlaybackOptions[GXPhotoPlayerUseForScreenSaver].boolValue()) return;
    _screensaverTickleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kScreenSaverTickleSeconds, true, [](pf::Timer*) {
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
        });
}

void HNOstrelPhotoPlayer::_stopScreenSaverTickleTimer() {
    if (!_screensaverTickleTimer) return;
    _screensaverTickleTimer->invalidate();
    _screensaverTickleTimer = nullptr;
}

void HNOstrelPhotoPlayer::_speakSaylineString(const std::string& key) {
    if (_slideshowPlaybackOptions[GXOstrelPhotoPlayerSuppressSaylineContent].boolValue()) return;
    if (GXSayline* sayline = GXSayline::shared())
        sayline->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key));
}

void HNOstrelPhotoPlayer::_ostrelSlideshowPlaybackFinished(pf::Notification*) {
    (void)setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // stopping cannot fail
}

// With shuffle on, each round gets a new order and the paths are sent again. The same photos stay
// in play, so their media properties are not rebuilt. The slide index returns to 0 for the new
// round.
void HNOstrelPhotoPlayer::_ostrelSlideshowWillRepeat(pf::Notification*) {
    if (repeatMode() != 1 || !document()) return;
    if (shufflePlayback()) {
        _reorderImages();
        document()->setVideoPaths(_pathsForOrderedPhotos(nullptr));
    }
    document()->setAuthoringOptionForKey(0, kSXAuthoringLiveSlideIndex);
}

void HNOstrelPhotoPlayer::_ostrelDidAddEffects(pf::Notification*) {
    MROstrelLayer* layer = ostrelLayer();
    if (!layer) return;
    if (_pendingAssets) _updateForNewMedia();
    // Every fifth batch drops what came before the first of the five, to bound the engine's memory.
    if (_ostrelDidAddEffectsVisitCounter == 0) {
        // If five calls come at layer times 10, 20, 30, 40 and 50, the first stores 10 and the
        // fifth removes the containers that lie before 10. The count then starts over with the
        // sixth.
        _lastRemovedEffectsTime = float(layer->time());
        _ostrelDidAddEffectsVisitCounter = 1;
    } else if (_ostrelDidAddEffectsVisitCounter < 4) {
        ++_ostrelDidAddEffectsVisitCounter;
    } else {
        layer->removeEffectContainersBeforeTime(_lastRemovedEffectsTime);
        _ostrelDidAddEffectsVisitCounter = 0;
    }
}

// Music that belongs to the listener is left alone. The flag is still kept, because play and
// document setup check it before they start any player.
void HNOstrelPhotoPlayer::setMuted(bool muted) {
    _muted = muted;
    if (_weOwnMusicPlayback && _audioPlayer)
        (void)_audioPlayer->setStateWithError(muted ? kGXMediaPlayerStatePaused : kGXMediaPlayerStatePlaying, nullptr);
}

bool HNOstrelPhotoPlayer::nextMedia() {
    (void)setStateWithError(kGXMediaPlayerStatePaused, nullptr);  // pausing cannot fail
    if (auto* layer = ostrelLayer()) layer->gotoNextSlide();
    _speakSaylineString("nextSlide");
    return true;
}

bool HNOstrelPhotoPlayer::previousMedia() {
    (void)setStateWithError(kGXMediaPlayerStatePaused, nullptr);  // pausing cannot fail
    if (auto* layer = ostrelLayer()) layer->gotoPreviousSlide();
    _speakSaylineString("previousSlide");
    return true;
}

// A value given through the setter wins over the user's setting, even if it is false; until then
// the setting is read afresh on each call. repeatMode follows the same rule.
bool HNOstrelPhotoPlayer::shufflePlayback() const {
    return _shuffleSet ? _shuffle : KRXSettingsFacade::sharedInstance()->slideshowShufflePhotos();
}

void HNOstrelPhotoPlayer::setShufflePlayback(bool shuffle) {
    _shuffleSet = true;
    _shuffle = shuffle;
}

int32_t HNOstrelPhotoPlayer::repeatMode() const {
    if (_repeatModeSet) return _repeatMode;
    return KRXSettingsFacade::sharedInstance()->slideshowRepeat() ? 1 : 0;
}

void HNOstrelPhotoPlayer::setRepeatMode(int32_t mode) {
    _repeatModeSet = true;
    _repeatMode = mode;
}

// Starts from _assets, which keeps the collection's own order. With five photos A to E and start
// index 2 the result is C D E A B; shuffling ignores the start index. The next preload goes back
// to 0, since old positions mean nothing in the new order.
void HNOstrelPhotoPlayer::_reorderImages() {
    AssetList ordered;
    if (shufflePlayback()) {
        ordered = _assets;
        static thread_local std::mt19937 generator{std::random_device{}()};
        std::shuffle(ordered.begin(), ordered.end(), generator);
    } else {
        // From the current photo to the end, then those before it.
        size_t start = _startIndex > 0 && _startIndex < int64_t(_assets.size()) ? size_t(_startIndex) : 0;
        ordered.assign(_assets.begin() + int64_t(start), _assets.end());
        ordered.insert(ordered.end(), _assets.begin(), _assets.begin() + int64_t(start));
    }
    std::lock_guard lock(_preloadLock);
    _orderedPhotoAssets = std::move(ordered);
    _indexOfNextImageToPreload = 0;
}

// The new state is stored before the notice goes out, so observers read the right value. Setting
// the same state again posts nothing.
void HNOstrelPhotoPlayer::_setNewState(int32_t state) {
    if (state == _state) return;
    _state = state;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
}

// Finds the photo by identity, not by content. A photo outside the collection, or null, gives
// index -1, and the notice goes out only when the index really changes.
void HNOstrelPhotoPlayer::_setNewMedia(const pf::IRef<GXMediaAsset>& photo) {
    auto found = std::find_if(_assets.begin(), _assets.end(),
                              [&](const pf::IRef<GXMediaAsset>& asset) { return asset.get() == photo.get(); });
    int64_t index = found == _assets.end() ? -1 : int64_t(found - _assets.begin());
    if (index == _startIndex) return;
    _startIndex = index;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, this);
}

void HNOstrelPhotoPlayer::_newPhotoPlayerPlaying(pf::Notification* notification) {
    if (notification->object() == this) return;
    (void)setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // stopping cannot fail
}

void HNOstrelPhotoPlayer::_screenSaverWillActivate(pf::Notification*) { _restorePruneCount(); }

void HNOstrelPhotoPlayer::_screenSaverDismissed(pf::Notification*) {
    if (_state != kGXMediaPlayerStateStopped) _lowerPruneCount();
}

// The caller must first restore the previous manager's count if one was saved. _lowerPruneCount
// begins with a restore, which would otherwise write the old manager's number into the new one.
void HNOstrelPhotoPlayer::_usePreferredImageManager(pf::Ref<GXImageManager> manager) {
    {
        std::lock_guard lock(_preloadLock);
        _preferredImageManager = std::move(manager);
    }
    _lowerPruneCount();
}

void HNOstrelPhotoPlayer::_lowerPruneCount() {
    // Undoing an earlier lowering first keeps the original number. With a count of 50, the first
    // call saves 50 and sets 10; a second call goes back to 50 and saves that again, instead of
    // taking 10 for the original.
    _restorePruneCount();
    // Only a count above the slideshow's is lowered: a cache that evicts fewer images a pass
    // already keeps the preloaded ones, and raising it would evict more of them.
    if (!_preferredImageManager || _preferredImageManager->pruneCount() <= kSlideshowPruneCount) return;
    _imageManagerPruneCountToRestore = _preferredImageManager->pruneCount();
    _preferredImageManager->setPruneCount(kSlideshowPruneCount);
}

void HNOstrelPhotoPlayer::_restorePruneCount() {
    // A saved count of 0 means that nothing was lowered, so repeated calls change nothing.
    if (!_preferredImageManager || _imageManagerPruneCountToRestore == 0) return;
    _preferredImageManager->setPruneCount(_imageManagerPruneCountToRestore);
    _imageManagerPruneCountToRestore = 0;
}

// The caller holds _preloadLock, as it does for the two lookups that follow; none of them takes
// the lock itself. The map holds only photos that exist, so its entries need no null check.
std::optional<std::string> HNOstrelPhotoPlayer::_pathForLocalAssetID(const std::string& imageID) const {
    auto found = _assetKeyToAssetMap.find(imageID);
    if (found == _assetKeyToAssetMap.end() || !found->second->isLocal()) return std::nullopt;
    auto* photo = dynamic_cast<GXPhotoMediaAsset*>(found->second.get());
    return photo ? photo->fullURL() : std::nullopt;
}

std::optional<std::string> HNOstrelPhotoPlayer::_cachedPathForPhoto(const GXMediaAsset& photo) const {
    auto proxy = photo.imageProxy();
    auto imageID = proxy ? proxy->imageIDForImageSize(GXImageSizeLarge) : std::nullopt;
    if (!imageID || !_preferredImageManager || !_preferredImageManager->isImageWritten(*imageID)) return std::nullopt;
    return _preferredImageManager->cachedPathForImageID(*imageID);
}

size_t HNOstrelPhotoPlayer::_indexOfAssetPathInOrderedAssets(const std::string& key) const {
    auto found = std::find(_documentPaths.begin(), _documentPaths.end(), key);
    return found == _documentPaths.end() ? pf::kNotFound : size_t(found - _documentPaths.begin());
}

// Gives the engine a file for a key, in this order: a local photo's own path, the cached picture,
// another cached photo, the placeholder image. Keys without the prefix or without an id give an
// empty string. _substitute records which kind of answer was given, for _imageRequested to read
// later.
std::string HNOstrelPhotoPlayer::absolutePathForAssetKey(const std::string& key) {
    const std::string prefix = kAssetKeyPrefix;
    if (key.rfind(prefix, 0) != 0) return {};
    std::string imageID = key.substr(key.rfind('/') + 1);
    if (imageID.empty()) return {};

    std::lock_guard lock(_preloadLock);
    if (auto local = _pathForLocalAssetID(imageID)) {
        _substitute = false;
        return *local;
    }
    auto found = _assetKeyToAssetMap.find(imageID);
    if (found != _assetKeyToAssetMap.end()) {
        if (auto cached = _cachedPathForPhoto(*found->second)) {
            _substitute = false;
            return *cached;
        }
    }
    // Not ready: show another photo that is, the next one after the last substitute, and load
    // on from the wanted photo.
    size_t count = _orderedPhotoAssets.size();
    // The index may equal the count after the last photo served as substitute, or exceed it after
    // a shorter list arrived. With five photos and index 3 the search tries 3, 4, 0, 1, 2; a hit
    // at 0 leaves 1 for next time, so substitutes vary.
    if (_substituteIndex >= count) _substituteIndex = 0;
    std::optional<std::string> substitutePath;
    for (size_t step = 0; step < count && !substitutePath; ++step) {
        size_t index = (_substituteIndex + step) % count;
        if (!_orderedPhotoAssets[index]) continue;
        substitutePath = _cachedPathForPhoto(*_orderedPhotoAssets[index]);
        if (substitutePath) _substituteIndex = index + 1;
    }
    size_t wanted = _indexOfAssetPathInOrderedAssets(key);
    if (wanted != pf::kNotFound) _indexOfNextImageToPreload = wanted + 1;
    _substitute = true;
    if (substitutePath) return *substitutePath;
    return pathForImageOfType(*primaryResourceBundle(), "SlideshowPlaceholder", "png");
}

std::string HNOstrelPhotoPlayer::absolutePathForAssetKeyAndSize(const std::string& key, pf::Size) {
    return absolutePathForAssetKey(key);
}

// Left empty on the box: the slideshow's themes name every picture by its key, never by a still's
// own path.
std::string HNOstrelPhotoPlayer::absolutePathForStillAssetAtPathAndSize(const std::string&, pf::Size) { return {}; }

pf::Ref<pf::Image> HNOstrelPhotoPlayer::retainedCGImageForAssetKeyAndSize(const std::string& key, pf::Size) {
    // The engine is about to show this key: preloading follows it. The engine then reads the file
    // at the path it is given.
    if (key.rfind(kAssetKeyPrefix, 0) == 0 && key.size() > std::string(kAssetKeyPrefix).size()) {
        // The block runs later on the main thread. It copies the key, whose reference may be gone
        // by then, and does not keep the player alive.
        pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
        KRXPerformBlockOnMainThread([weakThis, key] {
            if (auto player = weakThis.strongRef()) player->_imageRequested(key);
        });
    }
    return nullptr;
}

// Decides whether loading must go on after the engine has asked for a picture. If a substitute was
// shown while preloading was still running, there is nothing to do; if preloading had paused or
// finished, it is started again.
void HNOstrelPhotoPlayer::_imageRequested(const std::string& key) {
    bool substitute;
    {
        std::lock_guard lock(_preloadLock);
        substitute = _substitute;
        if (substitute && !_preloadingDisabled && !_preloadingComplete) return;
        if (substitute) {
            // A new pass: what failed before is tried again.
            if (_preloadingComplete) _failedImageIDs.clear();
            _preloadingDisabled = _preloadingComplete = false;
        }
    }
    if (substitute) {
        // A photo shown in another's place: load on from the wanted one.
        _triggerPreloadOfNextImage();
        return;
    }
    // Before the document is set up, the first batch alone decides what is loaded, so the
    // look-ahead is not applied yet.
    if (_documentSetupComplete) _updatePreloadingStateForLastPlayed(key);
}

int HNOstrelPhotoPlayer::_preloadSuccessThresholdForStyle(const std::string& theme) {
    return SXStyleManager::sharedManager()->numberOfSlidesToPreloadForStyleID(theme);
}

// Pauses loading when it is too far ahead of the slide on screen and resumes it when the slide has
// caught up. A key that is not in the path list counts as not too far ahead.
void HNOstrelPhotoPlayer::_updatePreloadingStateForLastPlayed(const std::string& key) {
    bool resumed = false;
    {
        std::lock_guard lock(_preloadLock);
        if (_preloadingComplete) return;
        size_t count = _orderedPhotoAssets.size();
        if (count < kSmallCollectionCount) {
            _preloadingDisabled = true;
            return;
        }
        bool full = false;
        size_t shown = _indexOfAssetPathInOrderedAssets(key);
        if (shown != pf::kNotFound) {
            size_t next = _indexOfNextImageToPreload;
            // The distance wraps around the end of the list. Of 100 photos, slide 90 on screen and
            // photo 5 next give 5 + 100 - 90 = 15, so loading goes on; slide 20 and photo 45 give
            // 25, which is more than 20, so it pauses.
            size_t ahead = next >= shown ? next - shown : next + count - shown;
            full = ahead > kPreloadLookAhead;
        }
        if (full == _preloadingDisabled) return;
        _preloadingDisabled = full;
        resumed = !full;
    }
    if (resumed) _triggerPreloadOfNextImage();
}

// The one place where loads are started and the first batch is closed. Decisions are made under
// the lock, but the work is posted to the main thread after it is released.
void HNOstrelPhotoPlayer::_triggerPreloadOfNextImage() {
    bool endFirstBatch = false, anyReady = false, start = false;
    {
        std::lock_guard lock(_preloadLock);
        bool firstBatch = _initialImagePrefetchInProgress;
        // The extra one is for the call that finds the batch full. If 60 photos must be loaded,
        // the first trigger starts the first load and each finished load triggers once more; the
        // 61st call sees 60 successes and ends the batch.
        int64_t limit = firstBatch ? std::max(kPreloadBatchLimit, _numPreloadAttemptsToMake + 1) : kPreloadBatchLimit;
        if (_imageLoadBatchCounter++ >= limit) return;
        // A pass that cannot fill the first batch (failed loads) ends it with what it has.
        bool passOver = _preloadingComplete && _assetIDBeingLoaded.empty();
        if (firstBatch && (_numPreloadSuccesses >= _numPreloadAttemptsToMake || passOver)) {
            // Cleared under the same lock that tested it, so only one call can end the first
            // batch.
            _initialImagePrefetchInProgress = false;
            endFirstBatch = true;
            anyReady = _numPreloadSuccesses > 0;
        }
        size_t count = _orderedPhotoAssets.size();
        if (!_initialImagePrefetchInProgress && _indexOfNextImageToPreload >= count) _indexOfNextImageToPreload = 0;
        // One load at a time: a load under way triggers the next itself when it ends.
        start = _indexOfNextImageToPreload < count && !_preloadingDisabled && !_preloadingComplete &&
                _assetIDBeingLoaded.empty();
    }
    pf::Weak<HNOstrelPhotoPlayer> weakThis(this);
    if (endFirstBatch)
        KRXPerformBlockOnMainThread([weakThis, anyReady] {
            if (auto player = weakThis.strongRef()) player->_firstBatchEnded(anyReady);
        });
    if (start)
        KRXPerformBlockOnMainThread([weakThis] {
            if (auto player = weakThis.strongRef()) player->_startPreloadTask();
        });
}

void HNOstrelPhotoPlayer::_firstBatchEnded(bool anyReady) {
    // The block may arrive after a stop, or after a new collection was loaded, which clears
    // _playbackInitiated. In both cases the batch it speaks of no longer matters.
    if (!_playbackInitiated || _state == kGXMediaPlayerStateStopped) return;
    if (anyReady) {
        _startSlideshowIfReady();
        return;
    }
    // Not one photo could be had: nothing to show.
    if (_spinnerTimer) {
        _spinnerTimer->invalidate();
        _spinnerTimer = nullptr;
    }
    // Takes down a loading prompt that may be showing, since no slideshow will follow to replace
    // it.
    _tempVisuals = pf::make<GXControl>();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerVisualControlChanged, this);
    (void)setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // stopping cannot fail
}

void HNOstrelPhotoPlayer::_startPreloadTask() {
    pf::Ref<HNOstrelPhotoPlayer> self(this);
    GXAsyncTask::taskWithBlock([self]() mutable {
        self->_preloadNextImage();
        // The last reference goes on the main thread, where the player lives.
        KRXPerformBlockOnMainThread([player = std::move(self)] {});
    })->run();
}

// Runs on the background task. It walks on from the next index, counts photos that are ready and
// stops at the first one that must be fetched. Two tasks can be queued at once, so the check for a
// running load is made again here.
void HNOstrelPhotoPlayer::_preloadNextImage() {
    pf::IRef<GXImageProxy> load;
    bool trigger = false;
    {
        std::lock_guard lock(_preloadLock);
        size_t count = _orderedPhotoAssets.size();
        size_t start = _indexOfNextImageToPreload;
        if (start >= count || !_assetIDBeingLoaded.empty()) return;
        // Once round, ending just before the start; a scan from 0 ends past the last photo.
        size_t end = start == 0 ? count : start - 1;
        auto advance = [&](size_t index) { return start == 0 ? index + 1 : (index + 1) % count; };
        bool firstBatch = _initialImagePrefetchInProgress;
        size_t index = start;
        // In the first batch the scan stops once it has one success more than needed. With a
        // target of 3 and everything cached, it counts 4 photos, leaves the next index at 4 and
        // lets the trigger below close the batch.
        while (index != end && !load && !(firstBatch && _numPreloadSuccesses > _numPreloadAttemptsToMake)) {
            const pf::IRef<GXMediaAsset>& photo = _orderedPhotoAssets[index];
            index = advance(index);
            pf::IRef<GXImageProxy> proxy = photo ? photo->imageProxy() : nullptr;
            std::optional<std::string> imageID = proxy ? proxy->imageIDForImageSize(GXImageSizeLarge) : std::nullopt;
            if (!imageID || imageID->empty() || _failedImageIDs.count(*imageID)) continue;
            if (photo->isLocal() || (_preferredImageManager && _preferredImageManager->isImageWritten(*imageID))) {
                ++_numPreloadSuccesses;
                continue;
            }
            // Noted before the request goes out, so a notice that arrives while the request is
            // still running is recognized by _loadEnded.
            _assetIDBeingLoaded = *imageID;
            _imageProxyForLoadingAsset = proxy;
            load = proxy;
        }
        _indexOfNextImageToPreload = index;
        if (index == end) _preloadingComplete = _preloadingDisabled = true;
        // While a load is running, its end brings the next trigger. If the target is already met,
        // or the pass is over with nothing left to load, the first batch has to be closed from
        // here.
        trigger = firstBatch && (_numPreloadSuccesses >= _numPreloadAttemptsToMake || (_preloadingComplete && !load));
    }
    // Outside the lock: the cache may hand its notices to the main thread and wait.
    if (load) (void)load->imageForImageSize(GXImageSizeLarge);
    if (trigger) _triggerPreloadOfNextImage();
}

// Notices also arrive for images that others have requested. Only the id noted by
// _preloadNextImage counts; any other is ignored, as is a late one after a stop has cleared the
// id.
void HNOstrelPhotoPlayer::_loadEnded(const std::string& imageID, bool succeeded) {
    {
        std::lock_guard lock(_preloadLock);
        if (_assetIDBeingLoaded.empty() || imageID != _assetIDBeingLoaded) return;
        if (succeeded)
            ++_numPreloadSuccesses;
        else
            _failedImageIDs.insert(imageID);
        _assetIDBeingLoaded.clear();
        _imageProxyForLoadingAsset = nullptr;
    }
    _triggerPreloadOfNextImage();
}

void HNOstrelPhotoPlayer::_imageWritten(pf::Notification* notification) {
    _loadEnded(notification->userInfo()[GXImageIDKey].stringValue(), true);
}

// The failure notice carries the image id in its object, whereas the success notice has it in its
// user info. An object of another type, or none, is ignored.
void HNOstrelPhotoPlayer::_loadFailed(pf::Notification* notification) {
    auto* imageID = dynamic_cast<GXImageIDObject*>(notification->object());
    // A failed load is not retried in this pass.
    if (imageID) _loadEnded(imageID->imageID(), false);
}

void HNOstrelPhotoPlayer::_needPathsNotification(pf::Notification*) {
    bool stalled;
    {
        std::lock_guard lock(_preloadLock);
        // With the limit at 40, forty triggers pass and the forty-first is refused, leaving the
        // counter at 41. A value above 40 therefore shows that a trigger was turned away, and
        // resetting it to 0 permits another forty.
        stalled = _imageLoadBatchCounter > kPreloadBatchLimit && _assetIDBeingLoaded.empty();
        _imageLoadBatchCounter = 0;
    }
    // Loading stopped at the limit with nothing under way: nothing else would start it again.
    if (stalled) _triggerPreloadOfNextImage();
}

// Takes the lock, like the accessors below, because the preload task may be changing these values
// on another thread. Each answer can be out of date as soon as it is returned.
bool HNOstrelPhotoPlayer::preloadingDisabled() const {
    std::lock_guard lock(_preloadLock);
    return _preloadingDisabled;
}

bool HNOstrelPhotoPlayer::preloadingComplete() const {
    std::lock_guard lock(_preloadLock);
    return _preloadingComplete;
}

size_t HNOstrelPhotoPlayer::indexOfNextImageToPreload() const {
    std::lock_guard lock(_preloadLock);
    return _indexOfNextImageToPreload;
}

int64_t HNOstrelPhotoPlayer::numPreloadAttemptsToMake() const {
    std::lock_guard lock(_preloadLock);
    return _numPreloadAttemptsToMake;
}

int64_t HNOstrelPhotoPlayer::numPreloadSuccesses() const {
    std::lock_guard lock(_preloadLock);
    return _numPreloadSuccesses;
}
