#pragma once

#include "media/model/GXMediaAsset.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JSBase.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXControl;
class GXMediaPlayer;
class GXStateMachine;
class KRXFeedElement;
class KRXInterstitialGroupProvider;
class KRXJSContext;
class KRXJSPlayerMoreAssetsSpinnerController;
namespace pf {
class ClockCondition;
class DispatchQueue;
class Notification;
}  // namespace pf

// The native side of `krx.player` in a channel's application context. It follows the video
// player's playback of the channel's own media and tells the script (and the page on top of the
// application's stack), keeps the script's `asset`, `eventGroups` and `interstitials` current,
// carries out the script's requests and, through its playlist machine, lets the script extend the
// list while it plays.
//
// Notification handlers and the playlist machine run on the main thread; the script functions run
// on the context's thread and hand anything that touches a player or a screen to the main thread.
class KRXJSPlayer final : public pf::Object, public KRXJSObject {
public:
    // A timed metadata value that has not loaded by then is left out of its batch.
    static constexpr double kTimedMetadataLoadTimeout = 10;
    // How long the wait screen waits for more assets once the list has run out.
    static constexpr double kMoreAssetsPopInterval = 20;

    KRXJSPlayer();

    // Inside the context: what makes, on the main thread, the control a script view assigned to
    // `overlay` stands for (none, with an exception, for a value that is no view). The script
    // views install it; until then only assigning null acts (it removes the overlay).
    using OverlayControl = std::function<pf::Ref<GXControl>()>;
    using OverlayViewMaker = std::function<OverlayControl(JSContextRef js, JSValueRef value, JSValueRef* exception)>;
    static void setOverlayViewMaker(OverlayViewMaker maker);

    // What a channel page element plays as: the Duzuraz channel's asset for its URLs, an audio
    // asset for an audio element, else a video asset; null (logged) when none can be made.
    static pf::IRef<GXMediaAsset> assetForFeedElement(const pf::Ref<KRXFeedElement>& element);
    // Inside the context: a channel asset as scripts see it, the Element of its page element or
    // the dictionary it was made from (null for other assets); null (logged) for a page element
    // without XML or a dictionary that does not convert.
    static JSValueRef scriptValueForAsset(JSContextRef js, const GXMediaAsset* asset);

    // Main thread.
    void setup();
    void tearDown();
    const pf::Ref<GXMediaPlayer>& activePlayer() const { return _activePlayer; }
    const pf::Ref<GXStateMachine>& playlistStateMachine() const { return _playlistStateMachine; }
    pf::Ref<KRXJSPlayerMoreAssetsSpinnerController> moreAssetsSpinner() const;
    uint32_t playlistID() const { return _playlistID; }

    // Any thread.
    pf::Ref<KRXJSContext> context() const;
    void setContext(pf::Ref<KRXJSContext> context);
    bool shouldObserveTimedMetadata() const;
    void setShouldObserveTimedMetadata(bool observe);
    std::optional<pf::Value> timedMetadataKeys() const;
    void setTimedMetatadataKeys(std::optional<pf::Value> keys);
    // The current asset's breaks, as the script thread converts times with them.
    pf::IRef<KRXInterstitialGroupProvider> interstitialGroup() const;
    pf::Ref<pf::DispatchQueue> timedMetadataQueue();

    // Requests of the script, carried out on the main thread.
    void _play();
    void _stop();
    void _stopWithReasonSuggestion(const std::string& reason, const std::string& suggestion);
    void _changeToAsset(const pf::IRef<GXMediaAsset>& asset);
    void _setSubtitleFilterWithLanguagesAndAllowsOffOption(std::vector<std::string> languages, bool allowsOff);
    void _clearSubtitleFilter();

    JSObjectRef jsObjectRef() const override { return _jsObject; }
    void _jsFinalize() override;
    void setJSObject(JSObjectRef object) { _jsObject = object; }

private:
    ~KRXJSPlayer() override;

    // Notifications.
    bool _isNotificationForMyMerchant(pf::Notification* notification) const;
    void _playerStateChanged(pf::Notification* notification);
    void _playerStartedBuffering(pf::Notification* notification);
    void _playerBufferSufficientToPlay(pf::Notification* notification);
    void _playerPlaybackError(pf::Notification* notification);
    void _playerStalledDuringPlayback(pf::Notification* notification);
    void _playerQualityOfServiceReport(pf::Notification* notification);
    void _playerCurrentAssetChanged(pf::Notification* notification);
    void _playerPlaybackEnded(pf::Notification* notification);
    void _playerWillStop(pf::Notification* notification);
    void _transportControlsChanged(pf::Notification* notification);
    void _willPresentRelatedPlaybackOptions(pf::Notification* notification);
    void _playerAssetHasTimedMetadata(pf::Notification* notification);
    void _chapterGroupsChanged(pf::Notification* notification);
    void cancelTimedMetadataJobs();

    void _updateAsset(const pf::IRef<GXMediaAsset>& media);
    void _updateEventGroupsForEventMediaAsset(const pf::IRef<GXMediaAsset>& asset);
    void _sendNowPlayingNotificationWithArguments(const std::string& path, const pf::Value& arguments);
    void callPlayerFunction(const std::string& name, const pf::Value& arguments);

    // The playlist machine.
    void _registerPlaylistHandlers();
    bool _loadAssetsActivity();
    void _setupSpinnerActivity();
    std::string decideWaiting();
    void markTheEnd();
    void appendAssets(const pf::Value& assets);
    void finishTheList();
    void dropTheWaitScreen();
    void stopActivePlayer();
    void loadMoreAssetsSucceeded(uint32_t requestID, const pf::Value& parsed);
    void loadMoreAssetsFailed(uint32_t requestID);

    pf::Ref<GXMediaPlayer> _activePlayer;
    uint32_t _playlistID = 0;
    pf::Ref<GXStateMachine> _playlistStateMachine;
    pf::Weak<KRXJSPlayerMoreAssetsSpinnerController> _moreAssetsSpinner;
    pf::Ref<pf::Object> _chapterGroupsSender;

    mutable std::mutex _lock;
    std::optional<pf::Value> _timedMetadataKeys;
    bool _shouldObserveTimedMetadata = false;
    pf::Ref<KRXJSContext> _context;
    pf::IRef<KRXInterstitialGroupProvider> _interstitialGroup;
    pf::Ref<pf::DispatchQueue> _timedMetadataQueue;

    // Will-stop raises the generation; a timed metadata job of an older one stops where it is.
    std::atomic<uint64_t> _timedMetadataGeneration{0};
    std::shared_ptr<pf::ClockCondition> _timedMetadataCondition;

    JSObjectRef _jsObject = nullptr;
};

// The `krx.player` object of an application context.
JSValueRef KRXJSMakePlayerObject(KRXJSContext& context, JSContextRef js, JSValueRef* exception);

// Puts `krx.player` into application contexts and `krx.nowPlaying` into page contexts made from
// now on. The program calls it before it makes its first context.
void KRXInstallScriptPlayer();
