#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/foundation/URL.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>

class GXStateMachine;
class KRXDataItem;
class PFPlayer;
class PFPlayerItem;
class PFURLAsset;
namespace pf {
class Error;
class Notification;
}  // namespace pf

// Plays one radio item on its own, beside the shell's shared player: a track preview of the
// history and wish list, or an ad shown full screen. It pauses the shared player while it plays
// and can resume it afterwards, reports an ad's playback to the advertising framework, and calls
// its completion exactly once, with whether the item played to its end. One player plays one
// item once. Main thread.
//
// "progress" (0 to 1) is observable.
class KRXRadioPlayer final : public pf::Object, public pf::KeyValueObserving, public pf::KeyValueObserver {
public:
    using CompletionHandler = std::function<void(bool finished)>;

    static constexpr const char* kStateMachineName = "Radio Player State Machine";
    static constexpr const char* kIdleState = "Idle state";
    static constexpr const char* kLoadingAssetTracksState = "Loading asset tracks state";
    static constexpr const char* kLoadingPlayerItemState = "Loading player item state";
    static constexpr const char* kWaitingForSufficientBufferState = "Waiting for sufficient buffer state";
    static constexpr const char* kPlayingState = "Playing state";
    static constexpr const char* kPausedState = "Paused state";
    static constexpr const char* kCompletedState = "Completed state";

    explicit KRXRadioPlayer(pf::Ref<KRXDataItem> radioDataItem);

    pf::Ref<KRXDataItem> radioDataItem() const;
    void setRadioDataItem(pf::Ref<KRXDataItem> item);
    float progress() const { return _progress; }
    bool resumeActivePlayerPlayback() const { return _resumeActivePlayerPlayback; }
    void setResumeActivePlayerPlayback(bool resume) { _resumeActivePlayerPlayback = resume; }
    const pf::Ref<GXStateMachine>& stateMachine() const { return _stateMachine; }
    std::optional<std::string> currentState() const;

    void playWithCompletionBlock(CompletionHandler completion);
    void togglePlayPause();
    void stop();

    // The platform player playing the item now ("player", observable); none while idle.
    PFPlayer* player() const { return _player.get(); }
    void _setPlayer(pf::Ref<PFPlayer> player);

    pf::Value valueForKey(const std::string& key) const override;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change, void* context) override;

private:
    ~KRXRadioPlayer() override;

    void _initializeStateMachine();
    std::string _startLoadingAssetTracks();
    void _assetTracksDidFinishLoading();
    std::string _startLoadingPlayerItem();
    std::string _playerItemIsReady();
    void _addPlaybackObserver();
    void _removePlaybackObserverIfNeeded();
    std::string _startPlayingIfPlayerHasSufficientBuffer();
    std::string _startPlaying();
    std::string _callCompletionHandlerFinished(bool finished);
    void _addObserversForPlayerItem(PFPlayerItem* item);
    void _removeObserversForPlayerItem(PFPlayerItem* item);
    void _playerItemStatusDidChange();
    void _playerItemPlaybackLikelyToKeepUpDidChange();
    void _playerItemPlaybackBufferFullDidChange();
    void _playerItemDidPlayToEndTime(pf::Notification* notification);
    void _setProgress(float progress);

    bool _isItemRedownloadable() const;
    bool _isItemAd() const;
    pf::Value _adData() const;
    std::string _adIdentifier() const;
    pf::URL _playbackURL() const;
    bool _isPlayerItemReadyToPlay() const;
    bool _doesPlayerItemHaveSufficientBuffer() const;

    mutable std::mutex _itemMutex;
    pf::Ref<KRXDataItem> _radioDataItem;
    float _progress = 0;
    bool _resumeActivePlayerPlayback = false;
    pf::Ref<GXStateMachine> _stateMachine;
    // Handed over by playWithCompletionBlock for the one transition that may keep it.
    CompletionHandler _requestedCompletion;
    CompletionHandler _completionHandler;
    pf::Ref<PFURLAsset> _asset;
    pf::Ref<PFPlayerItem> _playerItem;
    pf::Ref<PFPlayer> _player;
    pf::Ref<pf::Object> _playbackObserver;
    double _itemDuration = 0;
};
