#pragma once

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "platform/base/Value.h"
#include "platform/slideshow/SXAssetKeyDelegate.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXControl;
class GXImageManager;
class KRXDataClient;
class KRXDataCollection;
class KRXDataQuery;
class KRXDataServer;
class GXOstrelSlideshowControl;
class MROstrelLayer;
class SXDocument;
namespace pf {
class Notification;
class Timer;
}

// Posted (object: the player) when a photo player starts playing, so that any other stops.
inline constexpr const char* kHNOstrelNewPhotoPlayerPlaying = "newPhotoPlayerPlayling";

// The player of photo collections: plays the photos as a slideshow of the settings' theme,
// transition and time per slide, which its options may override. The player manager makes one
// for each photo collection it is handed; it plays that collection and is dropped after it stops.
// Main thread, except the engine's picture requests (SXAssetKeyDelegate), which come from the
// engine's loader queue, and the preload steps, which run on the task manager's workers: both
// read the photos and the preload fields under _preloadLock and hop to the main thread to act.
class HNOstrelPhotoPlayer : public GXMediaPlayer, public SXAssetKeyDelegate {
public:
    // The player manager's key: every internet photo type, then the photo type.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass();

    HNOstrelPhotoPlayer();

    std::vector<pf::Ref<GXMediaType>> contentTypes() const override { return contentTypesOfClass(); }
    bool stopsActiveAudioPlayer() const override { return false; }
    bool reverseTouchSwipeBehavior() const override { return true; }
    bool playingVisualContent() const override { return true; }
    bool supportsRepeatModes() const override { return true; }
    pf::IRef<GXMediaCollection> collection() const override { return nullptr; }

    // The photo at the current index; after a stop, the photo last shown, until the next load.
    pf::IRef<GXMediaAsset> media() const override;
    bool setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                     pf::Ref<pf::Error>* error) override;
    // Index -1 names no photo; any other index outside the list fails with error 300.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) override;
    // While a collection is loaded the list waits and replaces it between two of the engine's
    // batches of slides, going on from the photo on screen; otherwise it is loaded with no photo.
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& list) override;
    // 3 plays, 1 pauses, 0 stops; other states fail with error 312.
    bool setStateWithError(int32_t state, pf::Ref<pf::Error>* error) override;
    int32_t playerState() const override { return _state; }

    pf::Value playerSpecificOptions() const override { return _slideshowPlaybackOptions; }
    void setPlayerSpecificOptions(const pf::Value& options) override;

    bool shufflePlayback() const override;
    void setShufflePlayback(bool shuffle) override;
    int32_t repeatMode() const override;
    void setRepeatMode(int32_t mode) override;
    // Before the document is set up an empty control; after it, the slideshow.
    pf::Ref<pf::Object> visuals() const override;
    bool muted() const override { return _muted; }
    // While the player owns the music, muting pauses it and unmuting plays it.
    void setMuted(bool muted) override;
    // Each pauses, then steps the slideshow.
    bool nextMedia() override;
    bool previousMedia() override;

    // The collection in playing order.
    const AssetList& orderedPhotoAssets() const { return _orderedPhotoAssets; }
    bool weOwnMusicPlayback() const { return _weOwnMusicPlayback; }
    GXMediaPlayer* audioPlayer() const { return _audioPlayer.get(); }

    // The engine's picture requests. A key names a photo by its full-size image id; the answer is
    // the photo's file (a local photo's own, else the cached image's), another cached photo's
    // while that one is not ready, or the bundled placeholder when nothing is cached.
    std::string absolutePathForAssetKey(const std::string& key) override;
    std::string absolutePathForAssetKeyAndSize(const std::string& key, pf::Size size) override;
    std::string absolutePathForStillAssetAtPathAndSize(const std::string& path, pf::Size size) override;
    pf::Ref<pf::Image> retainedCGImageForAssetKeyAndSize(const std::string& key, pf::Size size) override;

    // Normalises the options: a concrete theme, and the transition, time per slide and time
    // scale that theme takes.
    void _applyPlayerSpecificOptions();
    void _reorderImages();
    void _setNewState(int32_t state);
    void _setNewMedia(const pf::IRef<GXMediaAsset>& photo);
    // Starts the document once the first photos (and the music) are ready.
    void _startSlideshowIfReady();
    void _setupDocument();
    // The document's paths and media properties for the playing order.
    void _updateDocumentForNewMedia();
    // Takes the waiting list over from the slide on screen.
    void _updateForNewMedia();
    void _speakSaylineString(const std::string& key);
    void _startScreenSaverTickleTimer();
    void _stopScreenSaverTickleTimer();
    void _spinnerTimerFired();
    // The client name under which the player holds the application's Play/Pause handling off.
    const std::string& uniqueIDForPlayPauseRegistration() const { return _uniqueIDForPlayPauseRegistration; }
    void _setTransition();
    void _setTimePerSlide();
    void _setSlideshowTheme();

    // Preloading: one full-size image at a time goes into the image cache ahead of the slide on
    // screen; the slideshow starts once the first batch is in.
    void _triggerPreloadOfNextImage();
    void _startPreloadTask();
    // On a worker: starts the next image's load, counting those already cached on the way.
    void _preloadNextImage();
    // Pauses preloading while it is more than a screenful ahead of `key`, the slide on screen.
    void _updatePreloadingStateForLastPlayed(const std::string& key);
    static int _preloadSuccessThresholdForStyle(const std::string& theme);
    bool preloadingDisabled() const;
    bool preloadingComplete() const;
    size_t indexOfNextImageToPreload() const;
    int64_t numPreloadAttemptsToMake() const;
    int64_t numPreloadSuccesses() const;

    // Background music: the songs of a library (the settings' choice, or the options'), found
    // and cued on a second player before the slideshow starts. Every failure is logged and the
    // slideshow goes on without music. Main thread only.
    void _beginMusicPrefetchFromDefaults();
    void _beginMusicPrefetchFromPlayerOptions();
    void _beginMusicPrefetch();
    // Ends the prefetch, drops both queries and lets the slideshow start.
    void _cancelMusicPrefetch();
    // The music server's client of the kind of library the server is.
    pf::Ref<KRXDataClient> _dataClient() const;
    void _runPlaylistsQuery();
    void _setPlaylistsQuery(pf::Ref<KRXDataQuery> query);
    void _playlistsQueryComplete();
    void _runSongsQuery();
    void _setSongsQuery(pf::Ref<KRXDataQuery> query);
    void _songsQueryComplete();
    void _cueMedia();
    // Follows the options' music choice once the slideshow runs.
    void _setMusic();
    // Which query runs once the library's client is connected.
    using MusicQuery = std::function<void()>;
    const MusicQuery& musicQueryToRun() const { return _musicQueryToRun; }
    void setMusicQueryToRun(MusicQuery query) { _musicQueryToRun = std::move(query); }
    bool musicPrefetchInProgress() const { return _musicPrefetchInProgress; }
    KRXDataQuery* playlistsQuery() const;
    KRXDataQuery* songsQuery() const;
    const pf::Value& musicServerID() const { return _musicServerID; }
    const pf::Value& musicPlaylistID() const { return _musicPlaylistID; }
    KRXDataCollection* musicPlaylist() const;

    // The engine's document and layer once the slideshow is set up; null before.
    SXDocument* document() const;
    MROstrelLayer* ostrelLayer() const;
    bool documentSetupComplete() const { return _documentSetupComplete; }

protected:
    ~HNOstrelPhotoPlayer() override;

private:
    bool _handlePlayActionWithError(pf::Ref<pf::Error>* error);
    bool _handlePauseActionWithError(pf::Ref<pf::Error>* error);
    bool _handleStopActionWithError(pf::Ref<pf::Error>* error);
    void _applyDocumentChangesAfterTransition();
    void _ostrelSlideshowPlaybackFinished(pf::Notification* notification);
    void _ostrelSlideshowWillRepeat(pf::Notification* notification);
    void _ostrelDidAddEffects(pf::Notification* notification);
    std::vector<std::string> _pathsForOrderedPhotos(pf::Value* mediaProperties);
    pf::Value _authoringOptions() const;
    void _setAuthoringOptions(const pf::Value& options);
    std::optional<std::string> _pathForLocalAssetID(const std::string& imageID) const;
    // The cached file of a photo's full-size image, if it is cached.
    std::optional<std::string> _cachedPathForPhoto(const GXMediaAsset& photo) const;
    size_t _indexOfAssetPathInOrderedAssets(const std::string& key) const;
    void _imageWritten(pf::Notification* notification);
    void _loadFailed(pf::Notification* notification);
    void _needPathsNotification(pf::Notification* notification);
    // A load ended (the image id it was for): counts it when it succeeded and loads on.
    void _loadEnded(const std::string& imageID, bool succeeded);
    // The engine is about to show `key`.
    void _imageRequested(const std::string& key);
    // The first batch is over: with some photo ready the slideshow starts, with none it stops.
    void _firstBatchEnded(bool anyReady);
    void _newPhotoPlayerPlaying(pf::Notification* notification);
    using NotificationHandler = void (HNOstrelPhotoPlayer::*)(pf::Notification*);
    // A notice that came on another thread goes to the main thread first: true when it went.
    bool _handOnToMainThread(pf::Notification* notification, NotificationHandler handler);
    void _dataClientStatusChanged(pf::Notification* notification);
    void _playerMediaCued(pf::Notification* notification);
    void _playerError(pf::Notification* notification);
    // The prefetch is over, whichever way: the slideshow no longer waits for it.
    void _endMusicPrefetch();
    void _stopObservingMusicPlayer();
    void _giveUpUncuedMusic();
    void _musicPrefetchTimedOut();
    // The query to run once connected: the playlists first (to find the playlist), or the songs.
    void _storeMusicQuery(bool lookUpPlaylist);
    // The options' music dictionary as the player follows it; null when the key goes.
    pf::Value _normalizedMusicOption(const pf::Value& music) const;
    static void _queryCompleted(KRXDataQuery* query, void* context);
    void _screenSaverWillActivate(pf::Notification* notification);
    void _screenSaverDismissed(pf::Notification* notification);
    // The image cache gives up its entries sooner while a slideshow fills it.
    void _lowerPruneCount();
    void _restorePruneCount();
    void _usePreferredImageManager(pf::Ref<GXImageManager> manager);

    int32_t _state = 0;
    AssetList _assets;
    AssetList _orderedPhotoAssets;
    std::optional<AssetList> _pendingAssets;
    int64_t _startIndex = -1;
    pf::IRef<GXMediaAsset> _mediaShownLast;
    pf::Value _slideshowPlaybackOptions = pf::Value::dictionary();
    pf::Ref<GXMediaPlayer> _audioPlayer;
    bool _weOwnMusicPlayback = true;
    bool _musicPlaybackOnwershipPermanentlyRelinquished = false;
    bool _muted = false;
    bool _shuffleSet = false;
    bool _shuffle = false;
    bool _repeatModeSet = false;
    int32_t _repeatMode = 0;
    bool _playbackInitiated = false;
    std::atomic<bool> _initialImagePrefetchInProgress{false};
    bool _documentSetupComplete = false;
    pf::Ref<GXOstrelSlideshowControl> _visuals;
    pf::Ref<GXControl> _tempVisuals;
    mutable bool _ostrelVisualsOnDisplay = false;
    mutable pf::Ref<pf::Timer> _spinnerTimer;
    pf::Ref<pf::Timer> _screensaverTickleTimer;
    std::string _uniqueIDForPlayPauseRegistration;
    std::map<std::string, pf::IRef<GXMediaAsset>> _assetKeyToAssetMap;
    float _lastRemovedEffectsTime = 0;
    int _ostrelDidAddEffectsVisitCounter = 0;
    bool _musicPrefetchInProgress = false;
    pf::Value _musicServerID;
    pf::Value _musicPlaylistID;
    pf::Ref<KRXDataServer> _musicServerRef;
    pf::Ref<KRXDataCollection> _musicPlaylistRef;
    // The kind of library the music server is, taken when the prefetch begins.
    uint32_t _musicClientType = 0;
    pf::Ref<KRXDataQuery> _playlistsQuery;
    pf::Ref<KRXDataQuery> _songsQuery;
    MusicQuery _musicQueryToRun;
    bool _observingMusicClient = false;
    pf::Ref<GXMediaPlayer> _cueingPlayer;
    pf::Ref<pf::Timer> _musicPrefetchTimer;
    pf::Ref<GXImageManager> _preferredImageManager;
    int32_t _imageManagerPruneCountToRestore = 0;

    // Guards what the engine's queue and the preload steps read: the playing order, the key map,
    // the document's paths as last given, the image cache and the fields below. The main thread
    // takes it to change them; nothing waits for another thread while holding it.
    mutable std::mutex _preloadLock;
    std::vector<std::string> _documentPaths;
    bool _substitute = false;
    size_t _substituteIndex = 0;
    size_t _indexOfNextImageToPreload = 0;
    int64_t _numPreloadAttemptsToMake = 0;
    int64_t _numPreloadSuccesses = 0;
    int64_t _imageLoadBatchCounter = 0;
    bool _preloadingDisabled = false;
    bool _preloadingComplete = false;
    std::string _assetIDBeingLoaded;
    // Images that failed to load in this pass: not asked for again until the next.
    std::set<std::string> _failedImageIDs;
    pf::IRef<GXImageProxy> _imageProxyForLoadingAsset;
};
