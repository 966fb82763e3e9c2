#pragma once

#include "channels/pages/KRXVideoAsset.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

class GXMediaPlayer;
class KRXFeedMediaAssetElement;
namespace pf {
class Notification;
}

// What the asset raises when it is asked to be made in a way it does not support.
class KRXCarrowMediaAssetException final : public std::logic_error {
public:
    KRXCarrowMediaAssetException(std::string name, const std::string& reason)
        : std::logic_error(reason), _name(std::move(name)) {}
    const std::string& name() const { return _name; }

private:
    std::string _name;
};

// The playable item of the Duzuraz channel, made for a page's video element whose URL has the
// scheme "zide". Asked for its media URL, it opens the title through the facade (by the media
// request queue) and answers with the local HLS playlist the facade serves; while the title plays
// it turns the video player's notifications into the facade's media commands, and when playback
// ends it closes the title. Made and resolved on the main thread; the player's handlers run on
// the thread that posts the player's notification.
class KRXCarrowMediaAsset final : public KRXVideoAsset {
public:
    // 0 idle (never resolved), 1 opening, 2 opened (the open's answer came), 3 finished.
    enum ResolutionState { kIdle = 0, kOpening = 1, kOpened = 2, kFinished = 3 };
    // Seconds between position updates and between quality-of-service reports while playing.
    static constexpr double kBookmarkUpdateInterval = 3;
    static constexpr double kQualityOfServiceInterval = 300;

    explicit KRXCarrowMediaAsset(const pf::Ref<KRXFeedVideoAssetElement>& element);

    // The scheme of the element's URL is exactly "zide".
    static bool shouldUseCarrowMediaAsset(const KRXFeedMediaAssetElement& element);
    // Never returns: only page elements make this asset.
    [[noreturn]] static pf::Ref<KRXCarrowMediaAsset> initWithDictionary(const pf::Value& dictionary);
    // Makes "zide" video elements of the channels' pages and scripts into this asset.
    static void installAssetMaker();

    void setBookmarkTimeInSeconds(uint32_t seconds) override;
    void setBookmarkTimeInMS(uint32_t ms) override;
    // Opens the title; the completion gets the open's outcome (on the main thread).
    void resolveMediaURL(Completion completion) override;
    // The base metadata with the facade's HLS flags.
    pf::Value playbackMetadata() const override;

    int resolutionState() const { return _resolutionState.load(); }
    double lastNotedPlaybackPosition() const { return _position.load(); }
    std::optional<double> durationFromDuzurazLibrary() const;
    bool playlistURLDetermined() const { return _playlistURLDetermined.load(); }
    // The asset side has the local playlist protocol registered (process-wide).
    static bool playlistProtocolRegistered();
    // Tests: the flag as at start, without asking the facade.
    static void _resetPlaylistProtocolForTesting();

    // The player's notifications.
    void _playerStateChanged(pf::Notification* notification);
    void _playbackProgressChanged(pf::Notification* notification);
    void _timeSkipped(pf::Notification* notification);
    void _stallDuringPlayback(pf::Notification* notification);
    void _streamSwitched(pf::Notification* notification);
    void _playerAssetWillChange(pf::Notification* notification);
    void _playerAssetDidChange(pf::Notification* notification);
    void _playerWillStop(pf::Notification* notification);
    void _playerFinalStateChanged(pf::Notification* notification);
    void _playerError(pf::Notification* notification);
    void _vendorOutOfDateSoftware(pf::Notification* notification);
    // The open's result notification from the request queue.
    void _mediaOpenFinished(const pf::Ref<pf::Notification>& notification);

    void _playerStart(double position);
    void _playerEnd(double position, const std::optional<std::string>& reason);
    void _reportQualityOfService(GXMediaPlayer* player);
    void _updateLastNotedPlaybackPositionToEnd();
    void _finalizeDuzurazPlaybackByUnregisteringProtocol(bool unregister);

protected:
    ~KRXCarrowMediaAsset() override;

private:

    void continueResolution(Completion completion);
    void openFinished(pf::Ref<pf::Error> error, pf::Notification* notification);
    void observePlayer(GXMediaPlayer* player);
    void stopObserving();
    // The quality-of-service report and the end position of an item the player leaves, then
    // only `last` from the player until it is done with the item.
    void beginEnding(GXMediaPlayer* player, const pf::Notification& notification, const char* last,
                     void (KRXCarrowMediaAsset::*handler)(pf::Notification*));
    bool playerPlaysThis(const GXMediaPlayer* player) const;
    void notePositionOf(const GXMediaPlayer* player);
    // Hands the waiting completion the outcome and lets go of it.
    void completeResolution(pf::Ref<pf::Error> error);
    pf::Ref<pf::Error> playerErrorFor(const pf::Error& error) const;
    static double now();

    mutable std::mutex _lock;
    std::atomic<int> _resolutionState{kIdle};
    Completion _mediaOpenCompletionHandler;  // under _lock
    std::atomic<bool> _playlistURLDetermined{false};
    std::optional<double> _durationFromDuzurazLibrary;  // under _lock
    std::atomic<double> _position{0};
    std::atomic<bool> _startSent{false}, _endSent{false}, _hasBeenPlayed{false};
    std::atomic<bool> _isPaused{false}, _isStalled{false};
    std::atomic<double> _timeLastQOSReportSent{0}, _timeOfLastBookmarkUpdate{0};
};
