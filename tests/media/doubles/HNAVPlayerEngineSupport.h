/*
 * Provides the recording doubles and helpers that the player engine's tests share. The asset and
 * the delegate keep what the player passes to them, while the speaker and audio device doubles
 * install themselves as the shared instances for as long as they live. A scope object makes the
 * player under test the one the player manager hands out, and a notification log collects what
 * that player posts. Tests drain the main run loop to let queued work run before they read the
 * recorded values.
 */
#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlayerDelegate.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// What the tests of the system player's engine core share: an asset that records what the
// player tells it, the real player with its fields open, and doubles of the speaker route and
// the audio device.
namespace enginetest {

// An asset with a media URL that records what the player tells it.
class EngineAsset final : public GXBaseMediaAsset {
public:
    // The URL may be absent, which gives an asset without anything to play. Both arguments stay in
    // public fields, so a test can change them later.
    EngineAsset(std::optional<std::string> u, pf::Ref<GXMediaType> t)
        : GXBaseMediaAsset(nullptr), url(std::move(u)), type(std::move(t)) {}
    std::optional<std::string> assetID() const override { return std::string("id"); }
    std::optional<std::string> mediaURL() const override { return url; }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    pf::Value playbackMetadata() const override { return metadata; }
    // Stores each position in the order of the calls and returns whatever the test put into
    // countsAsComplete; the position has no influence on the result.
    bool incrementPlayCount(uint32_t ms) override {
        playCountPositions.push_back(ms);
        return countsAsComplete;
    }
    uint32_t bookmarkTimeInMS() const override { return bookmarkMS; }
    void setBookmarkTimeInMS(uint32_t ms) override { bookmarkMS = ms; }

    std::optional<std::string> url;
    pf::Ref<GXMediaType> type;
    pf::Value metadata;
    std::vector<uint32_t> playCountPositions;
    bool countsAsComplete = false;
    // Starts at 77 s rather than 0, so a test can tell an untouched bookmark from one the player
    // reset to the beginning.
    uint32_t bookmarkMS = 77000;
};

// The default URL points at the local machine, so the asset does not depend on an outside server.
// Pass std::nullopt for a song without a URL.
inline pf::Ref<EngineAsset> song(std::optional<std::string> url = std::string("http://127.0.0.1:9/a.m4a")) {
    return pf::make<EngineAsset>(std::move(url), GXMediaType::song());
}

// The real engine, with its fields open to the test.
class EnginePlayer final : public HNAVPlayer {
public:
    using HNAVPlayer::_cachedDuration;
    using HNAVPlayer::_currentItemHasBeenPlayed;
    using HNAVPlayer::_currentItemRef;
    using HNAVPlayer::_kvoRegistry;
    using HNAVPlayer::_defaultActionAtItemEnd;
    using HNAVPlayer::_externalPlayerState;
    using HNAVPlayer::_playerItemStatus;
    using HNAVPlayer::_playerRef;
    using HNAVPlayer::_selectedAVSubtitleOption;
    using HNAVPlayer::_selectedSubtitleOptionMayHaveChanged;
    using HNAVPlayer::_setPlayerItem;
    using HNAVPlayer::_updateCachedPlayerTime;
    using HNAVPlayer::_lastTimeUpdate;
    using HNAVPlayer::_shouldUseWorkaroundForStalledDownload;
    using HNAVPlayer::_trickPlayPlayerRef;
    using HNAVPlayer::_updateVisuals;
    using HNAVPlayer::_lookaheadPlayerItemBeingLoaded;
    using HNAVPlayer::_selectableAudioOptions;
    using HNAVPlayer::_selectableSubtitleOptions;
    using HNAVPlayer::_playlistEndAction;
    using HNAVPlayer::_playerItemBeingLoaded;
    using HNAVPlayer::_loadKeysAsynchronouslyDuringInitialization;
    using HNAVPlayer::_bookmarkSaverTimer;
};

// The program plays through the manager, and the play list asks the manager's registered video
// player whether an item may play; the player under test is that registered player here.
class RegisteredPlayerScope {
public:
    explicit RegisteredPlayerScope(const pf::Ref<EnginePlayer>& player) {
        // Clears earlier registrations first, so that the player registered next is not mixed with
        // one left by another test.
        manager->_resetForTesting();
        // The factory returns the same player on every call instead of making a new one. Its
        // captured reference keeps that player alive for as long as the manager holds the factory.
        manager->registerPlayerClass<HNAVPlayer>([player] { return pf::Ref<GXMediaPlayer>(player); });
    }
    ~RegisteredPlayerScope() { manager->_resetForTesting(); }
    // A copy would reset the manager when destroyed, removing the registration while the original
    // scope is still in use.
    RegisteredPlayerScope(const RegisteredPlayerScope&) = delete;
    RegisteredPlayerScope& operator=(const RegisteredPlayerScope&) = delete;

    // Initialised before the constructor's body runs, which already calls through it.
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
};

class RecordingSpeakers final : public KRXMelviraManagerInterface {
public:
    // The shared slot holds one instance. With two of these alive, the later one takes over, and
    // whichever is destroyed first empties the slot for both, so a test should create one at a
    // time.
    RecordingSpeakers() { setShared(this); }
    ~RecordingSpeakers() override { setShared(nullptr); }
    // This query and the next read the same flag, so a test cannot have speakers that are selected
    // but not in use.
    bool isActivelyUsingAlternateSpeakers() const override { return alternate; }
    bool areAlternateSpeakersSelected() const override { return alternate; }
    bool speakerIsDefaultRoute(const pf::Value&) const override { return false; }
    void enableSelectedRoute() override { calls.push_back("enable"); }
    void disableSelectedRouteWithDelay(float delay) override {
        // Each "disable" in calls has one entry in delays, in the same order. After enable,
        // disable, disable the first list has three entries and the second has two.
        calls.push_back("disable");
        delays.push_back(delay);
    }
    bool alternate = false;
    std::vector<std::string> calls;
    std::vector<float> delays;
};

class RecordingDeviceManager final : public GXAudioDeviceManagerInterface {
public:
    RecordingDeviceManager() { setShared(this); }
    ~RecordingDeviceManager() override { setShared(nullptr); }
    void initializeAudio() override {}
    void setPreferredAudioFormat(int64_t) override {}
    void setAudioOutputQuality(int64_t) override {}
    // Keeps every value in call order, repeats included, so a test sees redundant calls as well as
    // changes.
    void setConstantAudioOutputEnabled(bool enabled) override { given.push_back(enabled); }
    int32_t preferredAudioFormat() override { return preferredFormat; }
    std::vector<bool> given;
    int32_t preferredFormat = 0;  // 1: surround
};

class StopDelegate final : public pf::Object, public GXPlayerDelegate, public HNAVPlayerDelegate {
public:
    // Keeps only the reason; the player and asset arguments are ignored.
    void playerWillStopWithAVAssetReason(const pf::Ref<pf::Object>&, const pf::Ref<PFAsset>&, uint32_t reason) override {
        reasons.push_back(reason);
    }
    std::vector<uint32_t> reasons;
};

// Names (and, for the stop notice, reasons) of the player's notifications in the order they
// arrive, marking those delivered while the call under test ran as "now:".
class NotificationLog {
public:
    // Only notifications sent by this object are logged, so other players do not disturb the
    // counts. The blocks capture this, which means the log has to stay at the same address while
    // it is registered.
    explicit NotificationLog(const pf::Object* sender) {
        for (const char* name : {GXMPStateChanged, GXMPWillStop, GXMPCurrentPlaylistChanged, GXMPPlaybackProgressChanged,
                                 GXMediaPlayerStartedBuffering, GXMediaPlayerMediaCued})
            _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, sender, nullptr, [this](pf::Notification* n) { names.push_back(n->name()); }));
    }
    ~NotificationLog() {
        // Without this step a later notification would call a block that writes into a destroyed
        // log.
        for (const auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    // An exact match on the name; one that never arrived gives 0.
    int count(const std::string& name) const { return int(std::count(names.begin(), names.end(), name)); }
    std::vector<std::string> names;

private:
    // The tokens are the only handle for removing the observers, so they are kept until the
    // destructor.
    std::vector<pf::Ref<pf::Object>> _tokens;
};

// Keeps the order of the list and any duplicates; an empty list gives an empty array, not null.
inline pf::Value assetsValue(const std::vector<pf::IRef<GXMediaAsset>>& list) {
    pf::Value array = pf::Value::array();
    for (const auto& asset : list) array.append(pf::Value(asset.object()));
    return array;
}

// Three passes let work that queues further work finish: something queued during the first pass
// can run in the second, and what that queues in the third. With a time limit of 0 it does not
// wait for timers due later.
inline void drain() {
    for (int i = 0; i < 3; ++i) pf::RunLoop::main()->runOnce(0);
}

}  // namespace enginetest
