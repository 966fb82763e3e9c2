/*
 * Plays one URL media item at a time through a player item and a queue player, and reduces their
 * callbacks to stopped, playing or paused. Setting an item ends the observation of the old one
 * before the new pair is built. play() and pause() keep the request in _wanted; the state follows
 * at once when the item is ready, or later from the "status" observer. State changes go through
 * setState(), which posts the notification.
 */
#include "platform/media/LightweightPlayer.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"

namespace pf {

URLMediaItem::URLMediaItem(URL url) : _url(std::move(url)) {}
URLMediaItem::~URLMediaItem() = default;

LightweightPlayer::LightweightPlayer(std::string name) : _name(std::move(name)) {}

LightweightPlayer::~LightweightPlayer() {
    NotificationCenter::defaultCenter()->removeObserver(this);
    // The status observer is registered together with _playerItem, so there is one to remove just
    // when that is set.
    if (_playerItem) _playerItem->removeObserverForKeyPath(this, "status");
}

void LightweightPlayer::setCurrentMediaItem(Ref<URLMediaItem> item) {
    if (_invalidated) return;
    // setState() below posts a notification, and a handler may drop the last outside reference;
    // this one keeps the object alive until the method returns.
    Ref<LightweightPlayer> protectedThis(this);
    _item = std::move(item);
    if (_playerItem) {
        _playerItem->removeObserverForKeyPath(this, "status");
        NotificationCenter::defaultCenter()->removeObserver(this);
        _playerItem = nullptr;
    }
    // A request made for the previous item does not carry over: play() has to be called again for
    // the new one.
    _wanted = Stopped;
    setState(Stopped);
    if (!_item) {
        replaceQueuePlayer(nullptr);
        return;
    }
    _playerItem = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(_item->url()));
    if (!_playerItem) {
        replaceQueuePlayer(nullptr);
        // Told on the next turn: the caller is still setting the item up.
        Weak<LightweightPlayer> weak(this);
        // The block acts only if the player still lives and still has this item, so an item set in
        // between is not reported as failed.
        DispatchQueue::main()->async([weak, item = _item] {
            if (Ref<LightweightPlayer> self = weak.strongRef(); self && self->_item == item) self->announceFailure();
        });
        return;
    }
    // Observed before the queue player gets the item, so a status change that this sets off is not
    // missed.
    _playerItem->addObserverForKeyPathOptionsContext(IWeak<KeyValueObserver>(this), "status", 0, nullptr);
    NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &LightweightPlayer::itemDidEnd, PFPlayerItemDidPlayToEndTimeNotification, _playerItem.get());
    NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &LightweightPlayer::itemDidEnd, PFPlayerItemFailedToPlayToEndTimeNotification, _playerItem.get());
    auto queuePlayer = PFQueuePlayer::queuePlayerWithItems({_playerItem});
    queuePlayer->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    replaceQueuePlayer(queuePlayer);
}

void LightweightPlayer::replaceQueuePlayer(Ref<PFQueuePlayer> player) {
    if (player == _queuePlayer) return;
    // Others may still hold the old player, through queuePlayer() or the observed key; without the
    // pause it could go on playing.
    if (_queuePlayer) _queuePlayer->pause();
    changeValueForKey("PFQueuePlayer", [&] { _queuePlayer = std::move(player); });
}

void LightweightPlayer::play() {
    if (!_queuePlayer) return;
    _wanted = Playing;
    _queuePlayer->play();
    // While the item loads only _wanted changes; the status observer applies it later.
    if (_playerItem->status() == PFPlayerItemStatusReadyToPlay) setState(Playing);
}

void LightweightPlayer::pause() {
    if (!_queuePlayer) return;
    _wanted = Paused;
    _queuePlayer->pause();
    if (_playerItem->status() == PFPlayerItemStatusReadyToPlay) setState(Paused);
}

void LightweightPlayer::stop() {
    _wanted = Stopped;
    if (_queuePlayer) {
        _queuePlayer->pause();
        // Unlike pause(), a stop rewinds, so the next play() starts from the beginning.
        _queuePlayer->seekToTime(MediaTime::zero());
    }
    setState(Stopped);
}

void LightweightPlayer::invalidate() {
    if (_invalidated) return;
    Ref<LightweightPlayer> protectedThis(this);
    stop();
    setCurrentMediaItem(nullptr);
    // Set last, because setCurrentMediaItem() returns at once when the flag is set and would then
    // leave the queue player in place.
    _invalidated = true;
}

void LightweightPlayer::observeValueForKeyPathOfObjectChangeContext(const std::string&, Object* object,
                                                                    const Value&, void*) {
    if (object != _playerItem.get()) return;
    if (_playerItem->status() == PFPlayerItemStatusFailed) {
        announceFailure();
    } else if (_playerItem->status() == PFPlayerItemStatusReadyToPlay && _wanted != Stopped) {
        // After play() and then pause() during loading, _wanted is Paused, so the state goes from
        // Stopped straight to Paused and Playing is not announced.
        setState(_wanted);
    }
}

void LightweightPlayer::itemDidEnd(Notification* notification) {
    if (notification && notification->name() == PFPlayerItemFailedToPlayToEndTimeNotification) return announceFailure();
    _wanted = Stopped;
    setState(Stopped);
}

void LightweightPlayer::announceFailure() {
    _wanted = Stopped;
    // An item that fails while it loads leaves the state stopped; whoever waits for the load
    // hears of the failure all the same.
    if (_state != Stopped) return setState(Stopped);
    NotificationCenter::defaultCenter()->postNotificationNameObject(kLightweightPlayerPlaybackStateDidChangeNotification, this);
}

void LightweightPlayer::setState(PlaybackState state) {
    // An unchanged state posts nothing, which is why announceFailure() posts for itself when the
    // state is already Stopped.
    if (state == _state) return;
    _state = state;
    NotificationCenter::defaultCenter()->postNotificationNameObject(kLightweightPlayerPlaybackStateDidChangeNotification, this);
}

Value LightweightPlayer::valueForKey(const std::string& key) const {
    if (key == "PFQueuePlayer") return _queuePlayer ? Value(Ref<Object>(_queuePlayer)) : Value();
    if (key == "playbackState") return int64_t(_state);
    return KeyValueObserving::valueForKey(key);
}

}  // namespace pf
