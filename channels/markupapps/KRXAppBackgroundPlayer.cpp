/*
 * Plays one audio element at a time: it wraps the element in an asset, gets a player for it from
 * the shared manager, cues it and starts it when the media-cued notification arrives. The two weak
 * references say what is current, and _clear drops both after a stop or a failed cue. A stop is
 * deferred through the main run loop, and the generation counter lets a later playItem void it.
 */
#include "channels/markupapps/KRXAppBackgroundPlayer.h"

#include "channels/markupapps/KRXAppViewController.h"
#include "channels/script/KRXAppAVAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/markupkit/LKElementClasses.h"

#include <mutex>

namespace {
std::mutex makerLock;
KRXAppBackgroundPlayer::Maker& makerSlot() {
    static KRXAppBackgroundPlayer::Maker maker;
    return maker;
}

// A marker recognised by its address; it carries no audio.
class NullAudio final : public pf::Object {
public:
    std::string description() const override { return "KRXAppNullAudio"; }

private:
    ~NullAudio() override = default;
};

// The address of the audio an element names; none never matches another.
std::optional<std::string> audioURL(const LKAudioElement* element) {
    if (!element) return std::nullopt;
    pf::URL url = element->url();
    if (!url) return std::nullopt;
    return url.absoluteString();
}
}  // namespace

pf::Ref<pf::Object> KRXAppNullAudio() {
    static const pf::Ref<pf::Object> marker = pf::make<NullAudio>();
    return marker;
}

pf::Ref<KRXAppBackgroundPlayer> KRXAppBackgroundPlayer::player() {
    Maker maker;
    {
        std::lock_guard guard(makerLock);
        // Copied under the lock but called outside it, so a maker may itself call setMaker without
        // deadlocking on the non-recursive mutex.
        maker = makerSlot();
    }
    if (maker) {
        // A maker that returns null falls through to the real player.
        if (auto made = maker()) return made;
    }
    return pf::make<KRXAppBackgroundPlayer>();
}

void KRXAppBackgroundPlayer::setMaker(Maker maker) {
    std::lock_guard guard(makerLock);
    makerSlot() = std::move(maker);
}

pf::Ref<GXMediaPlayer> KRXAppBackgroundPlayer::mediaPlayer() const { return _player.strongRef(); }

pf::Ref<LKAudioElement> KRXAppBackgroundPlayer::currentPlayingItem() const { return _currentPlayingItem.strongRef(); }

KRXAppBackgroundPlayer::~KRXAppBackgroundPlayer() {
    // Observers go first, so the stop below sends no notification to an object being destroyed.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _doStop();
}

void KRXAppBackgroundPlayer::playItem(const pf::Ref<pf::Object>& item) {
    if (!item) {
        stop();
        return;
    }
    // Returns before the pending stop is cancelled, so the marker leaves a scheduled stop in
    // force, as does an object that is not an audio element.
    if (item.get() == KRXAppNullAudio().get()) return;
    auto audio = pf::dynamicCast<LKAudioElement>(item);
    if (!audio) return;
    _cancelPendingStop();

    pf::Ref<GXMediaPlayer> player = _player.strongRef();
    const auto url = audioURL(audio.get());
    // Compared by address, so a new document's element with the same audio does not restart it.
    // The test of url is needed because two empty optionals compare equal.
    if (url && url == audioURL(currentPlayingItem().get())) {
        // Resumes audio a deferred stop paused or stopped; playing audio goes on.
        if (player) player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        return;
    }

    auto center = pf::NotificationCenter::defaultCenter();
    if (player) center->removeObserverNameObject(this, "", player.get());
    auto asset = pf::make<KRXAppAVAsset>(audio);
    GXMediaPlayer::AssetList list{pf::IRef<GXMediaAsset>(asset)};
    player = GXMediaPlayerManager::sharedInstance()->playerForMediaAssetAtIndexInTrackList(-1, list, nullptr);
    _player = player;
    if (player) {
        player->setShufflePlayback(false);
        player->setRepeatMode(2);
        player->setIsPresentable(false);
        // Both observers are in place before cueing, so a notification posted during the cue is
        // not missed.
        center->addObserverSelectorNameObject(this, &KRXAppBackgroundPlayer::_playerMediaCued, GXMediaPlayerMediaCued,
                                              player.get());
        center->addObserverSelectorNameObject(this, &KRXAppBackgroundPlayer::_playerStateChanged, GXMPStateChanged,
                                              player.get());
    }
    if (player && player->cueMediaWithError(nullptr)) {
        _currentPlayingItem = audio;
        return;
    }
    // _clear removes the observers and empties _player, so the stop that follows goes through the
    // local reference and does not come back to _playerStateChanged.
    _clear();
    if (player) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

void KRXAppBackgroundPlayer::stop() {
    // The block acts only if its number is still current. If stop makes it 1 and playItem then
    // raises it to 2, the block finds 1 against 2 and does nothing; of two stops in one turn, only
    // the second acts.
    const uint64_t generation = ++_stopGeneration;
    pf::Weak<KRXAppBackgroundPlayer> weak(this);
    pf::RunLoop::main()->perform([weak, generation] {
        auto self = weak.strongRef();
        if (self && self->_stopGeneration == generation) self->_doStop();
    });
}

void KRXAppBackgroundPlayer::_doStop() {
    _cancelPendingStop();
    if (!_currentPlayingItem.strongRef()) return;
    // The player's stop notification then clears.
    if (auto player = _player.strongRef()) player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
}

void KRXAppBackgroundPlayer::_clear() {
    // The observers are removed while the player can still be reached; after the reset below there
    // is nothing left to name them by.
    if (auto player = _player.strongRef())
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, "", player.get());
    _player = nullptr;
    _currentPlayingItem = nullptr;
}

void KRXAppBackgroundPlayer::_playerMediaCued(pf::Notification* notification) {
    (void)notification;
    auto player = _player.strongRef();
    if (!player) return;
    // Starting is a one-time step: a later cue of the same player must not set it playing again.
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXMediaPlayerMediaCued, player.get());
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
}

void KRXAppBackgroundPlayer::_playerStateChanged(pf::Notification* notification) {
    (void)notification;
    auto player = _player.strongRef();
    // Other states are ignored. The local strong reference keeps the player alive while _clear
    // lets go of it.
    if (player && player->playerState() == kGXMediaPlayerStateStopped) _clear();
}
