#include "photos/HNOstrelPhotoPlayer.h"

#include "media/images/GXImageManager.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXPhotoMediaAsset.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "photos/GXSlideshowSettingsController.h"
#include "photos/HNOstrelPhotoPlayerOptions.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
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
constexpr double kTimeScaleOfMovingThemes = 1.5;

// Only these themes show one photo at a time, so only they take a transition and a time per slide.
bool themeTakesTransitions(const std::string& theme) { return theme == "Classic" || theme == "KenBurns"; }

}  // namespace

std::vector<pf::Ref<GXMediaType>> HNOstrelPhotoPlayer::contentTypesOfClass() {
    std::vector<pf::Ref<GXMediaType>> types = GXMediaType::internetPhotoMediaTypes();
    types.push_back(GXMediaType::photo());
    return types;
}

HNOstrelPhotoPlayer::HNOstrelPhotoPlayer() {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_newPhotoPlayerPlaying,
                                          kHNOstrelNewPhotoPlayerPlaying, nullptr);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_screenSaverWillActivate,
                                          kGXScreenSaverWillActivate, nullptr);
    center->addObserverSelectorNameObject(this, &HNOstrelPhotoPlayer::_screenSaverDismissed,
                                          kGXScreenSaverDismissed, nullptr);
    _usePreferredImageManager(GXImageManager::generalPurposeManager());
    // Music already playing belongs to its listener: the slideshow only pauses and resumes it.
    auto active = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (active && active->playerState() == kGXMediaPlayerStatePlaying) {
        _weOwnMusicPlayback = false;
        _audioPlayer = active;
    }
}

HNOstrelPhotoPlayer::~HNOstrelPhotoPlayer() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _restorePruneCount();
}

pf::IRef<GXMediaAsset> HNOstrelPhotoPlayer::media() const {
    if (_startIndex >= 0 && _startIndex < int64_t(_assets.size())) return _assets[size_t(_startIndex)];
    return _mediaShownLast;
}

bool HNOstrelPhotoPlayer::setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                                      pf::Ref<pf::Error>* error) {
    auto* photos = dynamic_cast<GXPhotoMediaCollection*>(collection.get());
    return setMediaAtIndexInTrackList(index, photos ? photos->photoAssets() : AssetList{}, error);
}

bool HNOstrelPhotoPlayer::setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    // Checked before anything changes: a refused load leaves the running slideshow alone.
    if (index < -1 || index >= int64_t(list.size())) {
        if (error) *error = errorWithGXError(kGXErrorNoContent);
        return false;
    }
    _playbackInitiated = false;
    _initialImagePrefetchInProgress = true;
    _documentSetupComplete = false;

    pf::Ref<HNOstrelPhotoPlayer> protectedThis(this);
    (void)setStateWithError(kGXMediaPlayerStateStopped, nullptr);  // stopping cannot fail
    _assets = list;
    _mediaShownLast = nullptr;
    _startIndex = -1;
    if (!_assets.empty()) _setNewState(kGXMediaPlayerStatePaused);
    if (index >= 0) _setNewMedia(_assets[size_t(index)]);

    _restorePruneCount();
    pf::Ref<GXImageManager> manager;
    if (auto* first = _assets.empty() ? nullptr : dynamic_cast<GXPhotoMediaAsset*>(_assets.front().get()))
        manager = pf::dynamicCast<GXImageManager>(first->preferredImageManager());
    _usePreferredImageManager(manager ? manager : GXImageManager::generalPurposeManager());
    return true;
}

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
    pf::Ref<HNOstrelPhotoPlayer> protectedThis(this);
    _lowerPruneCount();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kHNOstrelNewPhotoPlayerPlaying, this);
    if (!_playbackInitiated) {
        _reorderImages();
        _applyPlayerSpecificOptions();
        _playbackInitiated = true;
    }
    _setNewState(kGXMediaPlayerStatePlaying);
    return true;
}

bool HNOstrelPhotoPlayer::_handlePauseActionWithError(pf::Ref<pf::Error>*) {
    _setNewState(kGXMediaPlayerStatePaused);
    return true;
}

bool HNOstrelPhotoPlayer::_handleStopActionWithError(pf::Ref<pf::Error>*) {
    if (_state == kGXMediaPlayerStateStopped) return true;
    // The photo on screen stays the player's media until the next load.
    _mediaShownLast = media();
    _assets.clear();
    _orderedPhotoAssets.clear();
    _startIndex = -1;
    _restorePruneCount();
    _setNewState(kGXMediaPlayerStateStopped);
    return true;
}

void HNOstrelPhotoPlayer::setPlayerSpecificOptions(const pf::Value& options) {
    _slideshowPlaybackOptions = options.isDictionary() ? options : pf::Value::dictionary();
    const pf::Value& owns = _slideshowPlaybackOptions[kGXOstrelPhotoPlayerOwnsMusicPlaybackKey];
    if (!owns.isNull() && !owns.boolValue()) _musicPlaybackOnwershipPermanentlyRelinquished = true;
    // Options may take the music away, never give it: ownership comes only from creation.
    if (_slideshowPlaybackOptions[GXPhotoPlayerUseForScreenSaver].boolValue() || !owns.boolValue() ||
        _musicPlaybackOnwershipPermanentlyRelinquished)
        _weOwnMusicPlayback = false;

    if (_playbackInitiated) {
        _applyPlayerSpecificOptions();
        return;
    }
    auto manager = _slideshowPlaybackOptions[GXPhotoPlayerPreferredImageManager].objectValueAs<GXImageManager>();
    if (manager) {
        _restorePruneCount();
        _usePreferredImageManager(manager);
    }
}

void HNOstrelPhotoPlayer::_applyPlayerSpecificOptions() {
    auto facade = KRXSettingsFacade::sharedInstance();
    pf::Value options = _slideshowPlaybackOptions;

    std::string theme = options[GXPhotoPlayerSlideshowStyle].stringValue();
    if (theme.empty()) theme = facade->ostrelSlideshowStyle();
    // Drawn once per "Random": the drawn theme replaces it in the options.
    if (theme == "Random") theme = GXSlideshowSettingsController::randomlySelectedSlideshowThemeKey().value_or("");
    options.setObjectForKey(theme, GXPhotoPlayerSlideshowStyle);

    if (themeTakesTransitions(theme)) {
        if (options[kGXPhotoPlayerSlideTransitionStyleKey].stringValue().empty())
            options.setObjectForKey(facade->slideshowSelectedTransitionName(), kGXPhotoPlayerSlideTransitionStyleKey);
        if (options[kGXPhotoPlayerSecondsPerSlideKey].doubleValue() == 0)
            options.setObjectForKey(double(facade->slideshowSecondsPerSlide()), kGXPhotoPlayerSecondsPerSlideKey);
    } else {
        options.removeObjectForKey(kGXPhotoPlayerSlideTransitionStyleKey);
        options.removeObjectForKey(kGXPhotoPlayerSecondsPerSlideKey);
        options.setObjectForKey(float(kTimeScaleOfMovingThemes), kGXPhotoPlayerSlideTimeScaleKey);
    }
    _slideshowPlaybackOptions = options;
}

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

void HNOstrelPhotoPlayer::_reorderImages() {
    if (shufflePlayback()) {
        _orderedPhotoAssets = _assets;
        static thread_local std::mt19937 generator{std::random_device{}()};
        std::shuffle(_orderedPhotoAssets.begin(), _orderedPhotoAssets.end(), generator);
        return;
    }
    // From the current photo to the end, then those before it.
    size_t start = _startIndex > 0 && _startIndex < int64_t(_assets.size()) ? size_t(_startIndex) : 0;
    _orderedPhotoAssets.assign(_assets.begin() + int64_t(start), _assets.end());
    _orderedPhotoAssets.insert(_orderedPhotoAssets.end(), _assets.begin(), _assets.begin() + int64_t(start));
}

void HNOstrelPhotoPlayer::_setNewState(int32_t state) {
    if (state == _state) return;
    _state = state;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
}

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

void HNOstrelPhotoPlayer::_usePreferredImageManager(pf::Ref<GXImageManager> manager) {
    _preferredImageManager = std::move(manager);
    _lowerPruneCount();
}

void HNOstrelPhotoPlayer::_lowerPruneCount() {
    if (!_preferredImageManager || _imageManagerPruneCountToRestore != 0) return;
    _imageManagerPruneCountToRestore = _preferredImageManager->pruneCount();
    _preferredImageManager->setPruneCount(kSlideshowPruneCount);
}

void HNOstrelPhotoPlayer::_restorePruneCount() {
    if (!_preferredImageManager || _imageManagerPruneCountToRestore == 0) return;
    _preferredImageManager->setPruneCount(_imageManagerPruneCountToRestore);
    _imageManagerPruneCountToRestore = 0;
}
