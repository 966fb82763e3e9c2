#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "media/player/HNAVPlayerMachineOperations.h"
#include "media/player/HNLumoraMetadataRetrieval.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "media/trickplay/HNMusicScrubber.h"
#include "media/trickplay/HNTrickPlayAsset.h"
#include "media/trickplay/HNTrickPlayPlayer.h"
#include "platform/base/Date.h"
#include "platform/foundation/Timer.h"
#include "platform/media/MediaTime.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/media/PFMediaSelectionGroup.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class GXControl;
class GXFPRange;
class GXKeyValueObservingRegistry;
class GXStateMachine;
class HNVideoVisualControl;
class HNTrickPlayPlayer;
class HNTrickPlayAsset;
class HNMusicScrubber;
class KRXInterstitialGroupProvider;
class PFAsset;
class PFMetadataItem;
class PFPlayer;
class PFURLAsset;
namespace pf {
class Notification;
class URL;
}

inline constexpr const char* kHNAVPlayerLookaheadStateMachineName = "HNAVPlayer Lookahead Item";
inline constexpr const char* kHNAVPlayerLookaheadIdleState = "Idle state";
// The key a rental stream's chapter dictionary carries for the folder it was fetched from, against
// which its image paths are read.
inline constexpr const char* HNAVBaseURLKey = "HNAVBaseURLKey";
// Enqueued from the player when an embedded title or artist asked for has loaded.
inline constexpr const char* HNLumoraPlaybackMetadataChanged = "HNLumoraPlaybackMetadataChanged";

// The player of every audio and video media type, over the platform's queue player. Its public
// operations read the values the engine keeps and post events to the main machine, which does
// the work; the engine's own operations (declared pure here) come with the engine core.
//
// Built in two steps: the constructor sets the fields, make<T>() then hands both machines to the
// engine to be wired, which calls back into the overrides a constructor cannot yet reach.
// Main thread.
class HNAVPlayer : public GXMediaPlayer,
                   public HNAVPlayerMachineOperations,
                   public PFAssetResourceLoaderDelegate,
                   public GXPeriodicMetadataRetrieval,
                   public HNTessivarDataRetrieval,
                   public HNLumoraMetadataRetrieval {
public:
    template <typename T>
    static pf::Ref<T> make() {
        pf::Ref<T> player = pf::make<T>();
        player->_initializeStateMachines();
        return player;
    }

    // Class operations.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass();
    static bool allowMultiplePlayers() { return false; }
    static double fastSpeedLevel1();
    static double fastSpeedLevel2();
    static double fastSpeedLevel3();
    static double slowSpeedLevel1();
    static double slowSpeedLevel2();
    static double slowSpeedLevel3();
    std::vector<pf::Ref<GXMediaType>> contentTypes() const override { return contentTypesOfClass(); }

    GXStateMachine* stateMachine() const { return _stateMachine.get(); }
    GXStateMachine* lookaheadStateMachine() const { return _lookaheadStateMachine.get(); }

    // Track list.
    bool setMediaAtIndexInCollection(int64_t index, const pf::IRef<GXMediaCollection>& collection,
                                     pf::Ref<pf::Error>* error) override;
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>* error) override;
    void setMediaAsCurrentlyPlayingAppendingTrackList(const AssetList& list) override;
    void appendMediaToSlidingWindow(const pf::Value& asset) override;
    void appendMediaList(const AssetList& list) override;
    void insertMediaAtIndex(const pf::IRef<GXMediaAsset>& asset, int64_t index) override;
    void removeMedia(const pf::IRef<GXMediaAsset>& asset) override;
    void purgeTrackList() override;
    pf::IRef<GXMediaCollection> collection() const override { return _mediaCollection; }
    pf::IRef<GXMediaAsset> media() const override;
    pf::IRef<GXMediaAsset> upNextMedia() const override;
    AssetList trackList() const override;
    int64_t mediaIndex() const override;
    bool cueMediaWithError(pf::Ref<pf::Error>* error) override;
    // Posts "Next media event"; with `askDelegate` the delegate may veto it as "SkipNext".
    virtual void _nextMediaAskingDelegate(bool askDelegate);
    // The player delegate may veto either as "SkipPrevious" or "SkipNext".
    bool previousMedia() override;
    bool nextMedia() override;
    bool shufflePlayback() const override;
    void setShufflePlayback(bool shuffle) override;
    bool supportsShufflePlayback() const override;
    int32_t repeatMode() const override;
    void setRepeatMode(int32_t mode) override;
    bool supportsRepeatModes() const override { return true; }
    bool skipExplicit() const override;
    void setSkipExplicit(bool skip) override;
    bool isPlaylistDynamic() const override;
    void setIsPlaylistDynamic(bool dynamic) override;
    // Called by the trick-play and scrubbing players when they reach either end of the item.
    virtual void externalPlayerDidHitBeginning();
    virtual void externalPlayerDidHitEnd();
    // Background players (station previews, a channel's backdrop) are not presentable.
    bool isPresentable() const override { return _isPresentable; }
    void setIsPresentable(bool presentable) override { _isPresentable = presentable; }
    // By the asset track's ID, over the current item's tracks.
    bool isTrackEnabled(int32_t trackID) const override;
    void setTrackEnabledForTrackID(bool enabled, int32_t trackID) override;
    // Per kind of rendition the current item's asset offers, in the asset's order: the chosen
    // option's property list; kinds with nothing chosen add nothing. Setting finds each list's
    // kind and option on the current item's asset and chooses it there; a list whose kind is
    // found but whose option is not chooses none in that kind.
    pf::Value selectedMedia() const override;
    void setSelectedMedia(const pf::Value& selection) override;
    void setTextStyleRules(const pf::Value& rules) override;
    // The title and artist embedded in the item in the store's format, found by key, else by
    // their four-character code. None until the value has loaded; HNLumoraPlaybackMetadataChanged
    // follows once it has.
    std::optional<std::string> lumoraMetadataTitle() const override;
    std::optional<std::string> lumoraMetadataArtist() const override;
    // The embedded cover art's picture, for media with an asset ID.
    pf::IRef<GXImageProxy> lumoraMetadataCoverArtImageProxy() const override;
    // The stream's current title: its first timed-metadata item with the common title key, late
    // values announced by GXMediaPlayerPeriodicMetadataChanged.
    std::optional<std::string> periodicMetadataTitle() override;

    // Transport.
    bool setStateWithError(int32_t state, pf::Ref<pf::Error>* error) override;
    int32_t playerState() const override { return _externalPlayerState; }
    double rate() const override;
    bool supportsTrickPlay() const override { return bool(_trickPlayPlayerRef); }
    bool supportsMultipleTrickSpeeds() const override { return playingVisualContent(); }
    uint32_t errorBehavior() const override { return _errorBehavior; }
    void setErrorBehavior(uint32_t behavior) override { _errorBehavior = behavior; }

    // Times and dates.
    double duration() const override;
    double elapsedTime() const override;
    void setElapsedTime(double seconds) override;
    void setPlaybackDate(std::optional<pf::Date> date) override;
    std::optional<pf::Date> playbackDate() const override;
    void setForwardPlaybackEndTime(double seconds) override;
    void setReversePlaybackEndTime(double seconds) override;
    float startPosition() const override { return _startPositionValue; }
    void setStartPosition(float position) override { _startPositionValue = position; }
    std::optional<pf::Date> startDate() const override { return _startDate; }
    void setStartDate(std::optional<pf::Date> date, bool isEstimate) override;
    void resetToBeginning() override;

    // Chapters.
    std::vector<pf::Ref<GXChapter>> chapters() const override { return _chapters; }
    int64_t chapterCount() const override { return int64_t(_chapters.size()); }
    pf::Ref<GXChapter> chapterAtIndex(int64_t index) const override;
    bool hasRealChapters() const override { return _hasRealChapters; }
    bool chapterIsPlayable(int64_t) const override { return true; }
    int64_t chapterGroupCount() const override;
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int64_t index) const override;
    int64_t chapterGroupIndex() const override { return _chapterGroupIndex; }
    void setChapterGroupIndex(int64_t index) override;
    double virtualChapterMark() const override { return _virtualChapterMark; }
    void setVirtualChapterMark(double seconds) override;
    int64_t chapterIndexForTime(double seconds) const override;
    int64_t currentChapterIndex() const override;
    void setCurrentChapterIndex(int64_t index) override;
    void nextChapter() override;
    void previousChapter() override;

    // Options. The current item's lists and the channel's subtitle filter belong to that item:
    // a new item starts without them.
    // Subtitles: off, then (when the item has any) automatic and its renditions; the filter
    // narrows that list, and automatic stays only while it keeps every option.
    std::vector<pf::Ref<pf::Object>> subtitleOptions() const override { return _filteredSubtitleOptions(); }
    SubtitleOptionFilter subtitleOptionFilter() const override { return _subtitleOptionFilter; }
    void setSubtitleOptionFilter(SubtitleOptionFilter filter) override;
    // Never null: off without a ready item.
    pf::Ref<pf::Object> selectedSubtitleOption() const override;
    void setSelectedSubtitleOption(const pf::Ref<pf::Object>& option) override;
    // Empty until the ready item's list is built.
    std::vector<pf::Ref<pf::Object>> audioOptions() const override { return _selectableAudioOptions; }
    // Null without a ready item or a selected rendition.
    pf::Ref<pf::Object> selectedAudioOption() const override;
    void setSelectedAudioOption(const pf::Ref<pf::Object>& option) override;
    // Passes AC-3 through to the output, only while the item's audio is AC-3.
    void setAC3Enabled(bool enabled) override;

    // Buffering.
    bool supportsBufferedRange() const override { return true; }
    float bufferingProgress() const override { return -1.0f; }
    GXTimeRange bufferedRange() const override;
    bool bufferedRangeIsSubset() const override;
    bool isAssetReadyToPlay(const pf::IRef<GXMediaAsset>& asset) const override;

    // Volume.
    bool supportsVolumeControl() const override;
    bool muted() const override { return _muted; }
    void setMuted(bool muted) override;
    void setVolume(float volume) override;

    // What the player does at the end of its list and of each item (the engine reads both; a
    // new list starts again from 0).
    int32_t playlistEndAction() const override { return _playlistEndAction; }
    // Either end action reaches the queue player at once only while playing; otherwise at the
    // next update of its item-end action.
    void setPlaylistEndAction(int32_t action) override;
    int32_t mediaAssetEndAction() const override { return _mediaAssetEndAction; }
    void setMediaAssetEndAction(int32_t action) override;

    // Media requests the platform cannot load go to this object when it handles them.
    void setFailedURLDelegate(const pf::Ref<pf::Object>& delegate) override;
    bool resourceLoaderShouldWaitForLoadingOfRequestedResource(PFAssetResourceLoader* loader,
                                                              PFAssetResourceLoadingRequest* request) override;

    // Visuals and diagnostics.
    bool playingVisualContent() const override;
    // The trick-play pictures while trick play shows them, else the video; either may be none.
    pf::Ref<pf::Object> visuals() const override;
    pf::Ref<pf::Object> currentVideoFrame() const override;
    pf::Value playbackInfo() const override;
    // The current item's access log as samples; null while no item is ready.
    pf::Ref<pf::Object> qualityOfServiceInfo() const override;

    // The ready item's timed metadata; null while none is ready.
    pf::Value timedMetadata() const override;
    // The ready item's access and error logs, one dictionary per entry; null while none is ready
    // or the item has no such log.
    pf::Value accessLogArray() const override;
    pf::Value errorLogArray() const override;
    // What the current media adds to the system's now-playing information: a store item its
    // store identifier, a store-feed channel's item what its playback metadata says of it.
    pf::Value additionalNowPlayingMetadata() const override;

    // Periodic metadata.
    void loadPeriodicMetadataOfTypeWithCompletionHandler(GXPeriodicMetadataType type, Completion completion) override;
    pf::Ref<PFMetadataItem> _firstMetadataItemForKeyInKeySpaceWithAttributeInfoMatchingString(
        const std::string& key, const std::string& keySpace, const std::optional<std::string>& match) const;
    // The classes of the values handed back, one per kind.
    enum class PeriodicValueClass { None, String, URL, Data, Number };
    static std::optional<std::string> _keyForPeriodicMetadataType(GXPeriodicMetadataType type);
    static std::optional<std::string> _keySpaceForPeriodicMetadataType(GXPeriodicMetadataType type);
    static std::optional<std::string> _attributeInfoForPeriodicMetadataType(GXPeriodicMetadataType type);
    static PeriodicValueClass _valueClassForPeriodicMetadataType(GXPeriodicMetadataType type);
    static std::string _keyForValueClass(PeriodicValueClass valueClass);
    static GXPeriodicMetadataValue _valueForPeriodicMetadataTypeWithMetadataItem(GXPeriodicMetadataType type,
                                                                                const PFMetadataItem& item);

    // The machine's view of the player, kept here.
    pf::IRef<GXPlayerDelegate> playerDelegate() const override { return GXMediaPlayer::playerDelegate(); }
    double _startTime() const override { return _startTimeValue; }
    void _setStartTime(double seconds) override { _startTimeValue = seconds; }
    pf::MediaTime _cachedPlayerTime() const override { return _cachedPlayerTimeValue; }
    void _setCachedPlayerTime(const pf::MediaTime& time) override { _cachedPlayerTimeValue = time; }
    float _startPosition() const override { return _startPositionValue; }
    void _setStartPosition(float position) override { _startPositionValue = position; }
    pf::MediaTime _timeBeingSeekedTo() const override { return _timeBeingSeekedToValue; }
    pf::Ref<HNAVPlaylist> _playlist() const override { return _playlistRef; }
    void _setPlaylist(pf::Ref<HNAVPlaylist> playlist) override;
    pf::Ref<PFPlayerItem> _currentItem() const override { return _currentItemRef; }
    pf::Ref<PFQueuePlayer> _player() const override { return _playerRef; }
    pf::IRef<HNTrickPlayPlayer> _trickPlayPlayer() const override { return _trickPlayPlayerRef; }


    // The machine's operations, acted out on the queue player.
    std::string _setMediaAtIndexInTrackList(int64_t index, const pf::Value& trackList) override;
    bool _alreadyPlayingMediaIndexInTrackList(int64_t index, const pf::Value& trackList) override;
    void _stopAndTearDownEverythingWithReasonNotifyListeners(int32_t reason, bool notifyListeners) override;
    std::string _initializePlayer() override;
    bool _isStreamingAsset(const pf::IRef<GXMediaAsset>& asset) override;
    void _setAVPlayerRate(float rate) override;
    std::string _startPlayback() override;
    std::string _pause() override;
    void _setExternalPlayerState(int32_t state) override;
    void _setExternalPlayerStateReason(int32_t state, const std::optional<std::string>& reason);
    void _setResumeState(int32_t state) override;
    int32_t _resumeState() const override;
    void _postDelayedEvent(const std::string& event) override;
    void _postDelayedEventWithContextUserInfo(const std::string& event, const pf::Value& context,
                                              const pf::Value& userInfo) override;
    void _postDelayedEventWithHighPriority(const std::string& event) override;
    bool _allowedToBeginFastForwardFromTime(const pf::MediaTime& time) override;
    bool _allowedToBeginRewindFromTime(const pf::MediaTime& time) override;
    bool _allowedToPauseAtTime(const pf::MediaTime& time) override;
    bool _allowedToSetElapsedTimeWithUserInfoFromTime(const pf::Value& userInfo, const pf::MediaTime& time) override;
    std::string _startFastForwardFromTimeRate(const pf::MediaTime& time, float rate) override;
    std::string _startRewindFromTimeRate(const pf::MediaTime& time, float rate) override;
    void _enterTrickPlayAtRateFromTime(float rate, const pf::MediaTime& time) override;
    std::string _emergeFromTrickPlayAtTimeResumeState(const pf::MediaTime& time, int32_t resumeState) override;
    bool _shouldUseTrickPlayPlayerForFastForwardOnBufferEmpty() override { return _shouldUseTrickPlayPlayerOnBufferEmpty(true); }
    bool _shouldUseTrickPlayPlayerForFastReverseOnBufferEmpty() override { return _shouldUseTrickPlayPlayerOnBufferEmpty(false); }
    std::string _handleBufferEmptyDuringAVPlayerPlaybackWithRate(float rate) override;
    std::string _hitEndWhileGoingForwardUsingAVPlayerUsingBounceBack(bool bounceBack) override;
    std::string _hitBeginningWhileGoingBackwardUsingAVPlayer() override;
    std::string _hitEndWhileGoingForwardUsingTrickPlayPlayer() override;
    std::string _hitBeginningWhileGoingBackwardUsingTrickPlayPlayer() override;
    void _cancelMusicScrub() override;
    void _setElapsedTime(const pf::MediaTime& time) override;
    void _setElapsedTimeWithUserInfo(const pf::Value& userInfo) override;
    void _setTimeOrDateWithDelayedSeek(const pf::Value& userInfo) override;
    std::string _seekCompleted(bool endedTrickPlay) override;
    std::string _hitEndWhilePlaying() override;
    std::string _goToNextMediaWithReason(int32_t reason) override;
    std::string _goToPreviousMediaWithReason(int32_t reason) override;
    std::string _itemChangedToNilDueToUserAction(bool dueToUserAction) override;
    std::string _itemChangedToNonNilCurrentState(bool primed, const std::string& currentState) override;
    std::string _primeQueue() override;
    std::string _handleMediaResourceLoaded(bool assumeSufficientBuffer) override;
    std::string _handleGenericErrorUnderlyingError(bool forceAdvance, const pf::Ref<pf::Error>& error) override;
    bool _shouldAdvanceManuallyOnError() override;
    bool _restartFirehoseByCreatingDummyPlayer() override;
    void _performPostMediaAssetChangedActions(bool dueToUserAction) override;
    void _saveBookmarkWithShouldAttemptToUpdatePlaycount(bool updatePlaycount) override;
    void _setConstantAudioOuputEnabled(bool enabled) override;
    void _updateVisuals(bool showVideo) override;
    void _postAssetWillChangeImmediately() override;
    void _postErrorNotificationImmediately(const pf::Ref<pf::Error>& error) override;
    void _addLookAheadPlayerItem() override;
    void _removeLookAheadPlayerItem() override;
    void _handleSoundFormatSelectionAfterPause(const pf::Value& userInfo) override;
    void _updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange() override;
    void _sendBufferSufficientToPlayNotification() override;
    pf::Ref<pf::Timer> _quilsDownloadStalledTimer() const override { return _quilsDownloadStalledTimerRef; }
    void _setQuilsDownloadStalledTimer(pf::Ref<pf::Timer> timer) override;

    // Buffering: the item's flags and ranges, and its report when it stops being current.
    void _playbackBufferFullDidChange(bool full);
    void _playbackLikelyToKeepUpDidChange(bool likely);
    void _playbackBufferEmptyDidChange(bool empty);
    void _loadedTimeRangesDidChange(const pf::Value& ranges);
    void _seekableTimeRangesDidChange(const pf::Value& ranges);
    void _sendQualityOfServiceReportNotification();
    // "accessLog" and "errorLog": the item's logs as text, each only when it has any.
    static pf::Value _buildQualityOfServiceReport(const PFPlayerItem* item);

    // Called by the trick-play player at each step it takes.
    void _trickPlayPlayerDidMoveFromTimeToTime(const pf::MediaTime& from, const pf::MediaTime& to);

    // The item's stream: switches, timed metadata and new access-log entries.
    void _playerItemTracksDidChange(const pf::Value& tracks);
    // A video item's subtitle selection, read again when its video or fast-forward ability
    // changes; a different one is stored and announced.
    void _selectedSubtitleOptionMayHaveChanged();
    void _timedMetadataDidChange();
    void _playerItemAccessLogChanged(pf::Notification* notification);

    // A shared library's session is kept awake while its media plays.
    void _configureDAAPTickleTimer();
    void _tickleLanshareActivity();

    // The settings' subtitle and video-description notices, followed from the queue player's
    // creation until the teardown.
    void _subtitleSettingsChanged(pf::Notification* notification);
    void _videoDescriptionsSettingsChanged(pf::Notification* notification);
    // The audio and subtitle options of the current item.
    virtual void _updateAudioOptions();
    virtual void _updateSubtitleOptions();
    // Keeps the subtitle choice inside the filtered list.
    void _updateSelectedSubtitleOption();
    std::vector<pf::Ref<pf::Object>> _unfilteredSubtitleOptions() const { return _selectableSubtitleOptions; }
    std::vector<pf::Ref<pf::Object>> _filteredSubtitleOptions() const;
    // Null returns the audible group to the platform's automatic choice.
    virtual void _selectAVAudioOption(const pf::Ref<PFMediaSelectionOption>& option);
    virtual bool _currentMediaAssetIsDuzurazAsset() const;
    bool _currentAudioOptionIsAC3() const;
    // A change of the output's accepted formats while a video plays pauses it; once paused, the
    // audio choice is made again as for a new route.
    void handleSoundFormatChangeWhilePlayingVideo();
    static void _deactivateAudioSession();
    // The formats the output accepted at the last report; none before the first.
    const std::optional<std::set<std::string>>& _cachedLastAudioFormatsSet() const { return _cachedLastAudioFormats; }
    void _setCachedLastAudioFormatsSet(std::set<std::string> formats) { _cachedLastAudioFormats = std::move(formats); }

    // Recovery of a stalled download through a second player.
    void _quilsDownloadStalledTimerFired();
    void _dummyPlayerItemStatusHasChanged();

    // Item construction.
    pf::Ref<PFPlayerItem> _playerItemForAssetIsLookaheadItem(const pf::IRef<GXMediaAsset>& asset, bool isLookaheadItem);
    pf::Value _URLAssetOptionsForAssetIsLookaheadItem(const GXMediaAsset& asset, bool isLookaheadItem) const;
    pf::Ref<PFURLAsset> _reusableURLAssetForAssetURL(const GXMediaAsset& asset, const pf::URL& url) const;
    void _deleteDownloadKeyCookieForAsset(const pf::IRef<GXMediaAsset>& asset);
    void _deleteAllDownloadKeyCookies();
    void _applySubtitleStylesForAssetPlayerItem(const GXMediaAsset& asset, const pf::Ref<PFPlayerItem>& item);
    void _applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(const pf::IRef<GXMediaAsset>& asset, PFPlayerItem* item,
                                                              bool priorToEnqueueing);

    // The periodic time observer's action.
    void _updateCachedPlayerTime(const pf::MediaTime& time);
    // The asset-change reason of the item change under way.
    uint32_t reasonForPlayerItemChange() const { return _reasonForPlayerItemChange; }

    // The engine core's operations that the public ones call.
    virtual std::optional<pf::Date> _dateCorrespondingToTime(const pf::MediaTime& time) const;
    virtual pf::MediaTime _timeCorrespondingToDate(const pf::Date& date) const;
    virtual std::optional<pf::Date> _playbackDateFromAVPlayer() const;
    virtual pf::MediaTime _endSeekTimeFromDurationUseBounceBack(double seconds, bool bounceBack) const;
    virtual double _startOfNextUnskippableRangeInFromTo(const std::vector<pf::Ref<GXFPRange>>& ranges, double from,
                                                        double to) const;
    virtual bool _useSeekTime() const;
    virtual bool _useTrickPlayPlayerTime() const;
    virtual void refreshLookaheadItem();
    virtual void _setPlayerItem(pf::Ref<PFPlayerItem> item);
    virtual void _disposePlayer();
    virtual void _setChapters(std::vector<pf::Ref<GXChapter>> chapters);
    virtual void _updateChapters();
    virtual double _nextChapterMark() const;
    virtual double _previousChapterMark() const;
    virtual bool _useDateForChapterSeeking() const;
    virtual void _audioFormatsDidChange();
    // The chapter sources, best first; each empty when it has none.
    std::vector<pf::Ref<GXChapter>> _chaptersFromAVAsset() const;
    // The language code of the audio being played; none without a choice of audio.
    std::optional<std::string> selectedAudioLanguage() const;
    std::vector<pf::Ref<GXChapter>> _chaptersFromStoreHLSDict() const;
    // Evenly spaced chapters; with interstitials the net-time ones are handed to them.
    std::vector<pf::Ref<GXChapter>> _generateFakeChapters();
    // The locale the chapter titles are read in: the selected audio's language when a locale
    // has it, else the first; `languages` is not used.
    std::optional<std::string> _titleLocaleForAvailableChapterLanguages(
        const std::vector<std::string>& languages, const std::vector<std::string>& locales,
        const std::vector<std::string>& canonicalLanguages) const;
    // The available languages that match a preferred one, best first.
    static std::vector<std::string> _rankedLanguagesAccordingToPreferredLanguages(
        const std::vector<std::string>& preferred, const std::vector<std::string>& available);
    // The advertisement breaks of the current media, when it carries any.
    KRXInterstitialGroupProvider* _interstitials() const;
    // The ready item's metadata item of the store's format under `key`, else under `code` (a
    // four-character code as a number); null before the item is ready.
    pf::Ref<PFMetadataItem> _lumoraMetadataForKeyFallbackCode(const std::string& key, uint32_t code) const;
    // The item's string when loaded; otherwise none, and a load is started (unless one runs)
    // whose end enqueues `notification` from the player.
    std::optional<std::string> _stringValueForMetadataItemNotificationName(const pf::Ref<PFMetadataItem>& item,
                                                                           const char* notification) const;
    // A streamed rental's chapters come from its session data.
    virtual void _fetchHLSChapterInfo();
    // The chapter dictionary a master playlist names, when it may be fetched: over TLS, or from
    // the playlist's own scheme, host and port. Null otherwise, and for a playlist that is not
    // UTF-8 text.
    static pf::URL _chapterDictionaryURLOfMasterPlaylist(const std::string& text, const pf::URL& master);
    // The bookmark timer's: it saves while an item plays; started with playback and with a loaded
    // item, stopped by a pause and by a change of item.
    virtual void _startBookmarkTimerIfNeeded();
    virtual void _stopBookmarkTimer();
    // Seconds between saves: the store bag's, else 300.
    double _bookmarkSaveInterval() const;
    void _bookmarkSaverTimerFired() { _saveBookmarkWithShouldAttemptToUpdatePlaycount(false); }
    // Whether `time` lies within 2 s of the end of what is buffered.
    bool _isTimeNearForwardEdgeOfBuffer(const pf::MediaTime& time) const;
    void _updateTrickPlayPlayer();
    void _dropTrickPlayPlayer();
    // Trick play's helpers: the queue player keeps playing past the item's end, the announced
    // level of a rate, the music scrubber's start and the buffer-empty choice.
    void _setQueuePlayerActionAtItemEndToNone();
    std::string _announceLevel(bool forward, bool trickPlay, float rate);
    std::string _startMusicScrub(bool backward);
    bool _shouldUseTrickPlayPlayerOnBufferEmpty(bool forward);
    void _limitReadAhead(bool limit);
    virtual void _initializeLookaheadStateMachine(const pf::Ref<GXStateMachine>& machine);
    // Builds the look-ahead item of `asset` and starts loading its keys; answers the machine's
    // next state.
    std::string _loadLookaheadAVAssetKeysForAsset(const pf::IRef<GXMediaAsset>& asset);
    // The store's stream metadata of an asset (rolls, skip ranges, advisories, feature times,
    // rating badge), read in two passes after its keys have loaded.
    static bool _needToLoadBlockingMetadataKeysForAsset(PFAsset* asset);
    void _loadBlockingMetadataKeysForAssetWithCompletion(const pf::Ref<PFAsset>& asset, std::function<void()> completion);

    HNAVPlayer();

protected:
    ~HNAVPlayer() override;

    // The fields the engine keeps. Those the machine's interface reads through accessors of
    // the same name carry a suffix, as a field and an accessor cannot share one.
    pf::Ref<GXStateMachine> _stateMachine;
    pf::Ref<GXStateMachine> _lookaheadStateMachine;
    pf::Ref<PFQueuePlayer> _playerRef;
    pf::Ref<PFPlayerItem> _currentItemRef;
    int _playerItemStatus = 0;
    pf::Ref<HNAVPlaylist> _playlistRef;
    pf::IRef<GXMediaCollection> _mediaCollection;
    pf::Ref<GXKeyValueObservingRegistry> _kvoRegistry;
    pf::IRef<HNTrickPlayPlayer> _trickPlayPlayerRef;
    pf::Ref<GXControl> _trickPlayVisuals;
    pf::Ref<HNTrickPlayAsset> _trickPlayAsset;
    pf::Ref<HNMusicScrubber> _musicScrubber;
    std::optional<double> _readAheadBeforeTrickPlay;  // the item's own setting while trick play lasts
    pf::Ref<HNVideoVisualControl> _avPlayerVisuals;
    mutable pf::MediaTime _cachedDuration;  // fetched on first need
    pf::MediaTime _cachedPlayerTimeValue;
    pf::MediaTime _timeBeingSeekedToValue;
    std::optional<pf::Date> _dateBeingSeekedTo;
    pf::MediaTime _forwardPlaybackEndTime, _reversePlaybackEndTime;
    pf::MediaTimeRange _aggregateBufferedRange, _cachedBufferedRange, _lastGoodSeekableRange;
    double _startTimeValue = 0;
    float _startPositionValue = 0;
    std::optional<pf::Date> _startDate;
    bool _startDateIsEstimate = false;
    double _virtualChapterMark = 0;
    std::vector<pf::Ref<GXChapter>> _chapters;
    mutable int64_t _lastRetrievedChapterIndex = 0;
    bool _hasRealChapters = false;
    int64_t _chapterGroupIndex = 0;
    pf::Ref<PFMediaSelectionOption> _selectedAVSubtitleOption;
    std::vector<pf::Ref<pf::Object>> _selectableAudioOptions, _selectableSubtitleOptions;
    SubtitleOptionFilter _subtitleOptionFilter;
    std::optional<std::set<std::string>> _cachedLastAudioFormats;
    float _volume = -1;
    bool _muted = false;
    int _externalPlayerState = 0;
    uint32_t _errorBehavior = 0;
    uint32_t _reasonForPlayerItemChange = 0;
    int _defaultActionAtItemEnd = 0, _playlistEndAction = 0, _mediaAssetEndAction = 0;
    int _direction = 0;
    bool _forceLiveStreaming = false;
    bool _shouldUseWorkaroundForStalledDownload = false;
    double _playbackLikelyToKeepUpTime = 0;
    int _stallCount = 0;
    // Engine core.
    pf::Ref<PFPlayerItem> _playerItemBeingLoaded;
    // The next item, made ahead while its keys load and not yet queued (the look-ahead machine's).
    pf::Ref<PFPlayerItem> _lookaheadPlayerItemBeingLoaded;
    // Repeats on the monotonic clock while an item plays; none otherwise.
    pf::Ref<pf::Timer> _bookmarkSaverTimer;
    bool _observersAddedToAVPlayer = false;
    pf::Ref<pf::Object> _timeObserverToken;
    pf::Ref<pf::Timer> _queuePrimeTimer;
    pf::Ref<pf::Timer> _seekDelayTimer, _unexpectedZeroRateTimer, _quilsDownloadStalledTimerRef, _daapTickleTimer;
    bool _playingBackInitialItem = false;
    bool _currentItemHasBeenPlayed = false;
    bool _constantAudioOutputEnabled = true;
    bool _modifyingAVPlayerRate = false;
    bool _isPresentable = true;
    bool _observingSpeakerSelection = false;
    pf::MediaTime _lastTimeUpdate;
    // The second player of a stall recovery, the teardown generation it started in, and the
    // bound on its wait for readiness.
    pf::Ref<PFPlayerItem> _dummyPlayerItem;
    pf::Ref<PFPlayer> _dummyPlayer;
    pf::Ref<pf::Timer> _dummyPlayerTimeoutTimer;
    uint64_t _dummyPlayerGeneration = 0;
    bool _dummyPlayerSeeking = false;
    // Read on the resource loader's queue, hence the lock.
    pf::Ref<pf::Object> _failedURLHandlingDelegate;
    mutable std::mutex _failedURLHandlingLock;
    bool _shouldDisplayBitRate = false;
    int _previousNotedAccessLogEventsCount = 0;
    // Set while the player is being destroyed: nothing may name it as a sender any more.
    bool _deallocating = false;
    // Raised by every teardown; a delayed event posted before one is dropped.
    uint64_t _teardownGeneration = 0;
    mutable double _lastReportedBandwidth = 0, _lastReportedBandwidthMax = 0, _lastReportedBandwidthMean = 0,
                   _lastReportedBandwidthStdDev = 0;

    // Loads the keys of _playerItemBeingLoaded; the item is queued when they have loaded.
    void _loadKeysAsynchronouslyDuringInitialization(bool during);

private:
    void _initializeStateMachines();
    void postEvent(const char* event, pf::Value userInfo = {});
    std::string currentState() const;
    bool itemIsReady() const { return _currentItemRef && _playerItemStatus == 1; }
    void postChapterSeek(pf::Value userInfo);
    pf::Value playbackMetrics() const;

    // Engine core.
    void _finishLoadingBlockingKeysForAssetDuringInitialization(const pf::IRef<GXMediaAsset>& asset, bool during);
    void _updateStartTimeForPlayerItem(PFPlayerItem* item);
    void _addObserversForAVPlayerIfNecessary();
    void _updateActionAtItemEnd();
    void _configureLoadedPlayerItem();
    void _delayedEventHandler(const pf::Value& record);
    void _playerItemWillChange();
    void _playerItemDidChange();
    void _playerRateDidChangeToRate(float rate);
    void _playerItemStatusDidChange();
    void _playerItemDidPlayToEnd(pf::Notification* notification);
    void _playerItemFailedToPlayToEnd(pf::Notification* notification);
    void _playerItemPlaybackStalled(pf::Notification* notification);
    void _speakerWasSelected(pf::Notification* notification);
    void _seekTo(const pf::MediaTime& time);
    std::optional<double> delegateSeekTime(double seconds) const;
    void enqueue(const char* name, pf::Value userInfo = {});
    void _sendStartBufferingNotification(const pf::MediaTime& time);
    void _followStalledDownloadFromEdgeToEdge(double oldEnd, double newEnd);
    void _scheduleQuilsDownloadStalledTimer(double seconds);
    void _finishDummyPlayer();
    void _dropDummyPlayer();
    pf::MediaTime _numericTimeForSeekTime(const pf::MediaTime& time) const;
    void _primeQueueAfterDelay(double seconds);
    std::string _eventForError(const pf::Ref<pf::Error>& error) const;
    void _fennickMediaFailedToResolve(pf::Notification* notification);
    // Logged when an item for the queue is made while the look-ahead machine still loads one.
    void _noteLookaheadItemBeingLoaded() const;
    // Whether every key loaded; posts the failure event itself when one did not.
    bool _verifyKeysAreLoadedAlwaysPostForceAdvance(const std::vector<std::string>& keys, bool alwaysPostForceAdvance);
};
