/*
 * Hands playback over to the current item and keeps what must outlast it: rate, volume, mute,
 * selection criteria, time observers and layers. A new item is attached first and then given the
 * stored volume and rate, so settings made without an item still take effect. Calls come back from
 * the item when its time jumps, a frame is ready or its end is reached, and are passed on to
 * observers and layers. Observer timers run only while there is an item and the rate is not 0.
 */
#include "platform/media/PFPlayer.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerLayer.h"

#include <algorithm>
#include <limits>

// Serves as both the record of one observer and the token handed to the caller. The player's list
// holds it strongly, so a caller who drops the token does not stop the observer;
// removeTimeObserver does.
struct PFPlayer::TimeObserver final : public pf::Object {
    double interval = 0;
    pf::Ref<pf::DispatchQueue> queue;
    TimeObserverBlock block;
    pf::Ref<pf::Timer> timer;

protected:
    ~TimeObserver() override {
        if (timer) timer->invalidate();
    }
};

pf::Ref<PFPlayer> PFPlayer::playerWithPlayerItem(pf::Ref<PFPlayerItem> item) {
    return pf::make<PFPlayer>(std::move(item));
}

// The header starts the upper limit at 0; clearing the limits here opens it to infinity. The other
// constructor delegates to this one and gets the same.
PFPlayer::PFPlayer() { clearAudioPlaybackRateLimits(); }

PFPlayer::PFPlayer(pf::Ref<PFPlayerItem> item) : PFPlayer() {
    setCurrentItem(std::move(item));
}

PFPlayer::~PFPlayer() {
    for (auto& token : _timeObservers) static_cast<TimeObserver*>(token.get())->timer = nullptr;
    // The item may be held elsewhere and live on, so it is made to drop its pipeline and its link
    // to this player.
    if (_currentItem) _currentItem->detachFromPlayer();
}

void PFPlayer::replaceCurrentItemWithPlayerItem(pf::Ref<PFPlayerItem> item) { setCurrentItem(std::move(item)); }

void PFPlayer::setCurrentItem(pf::Ref<PFPlayerItem> item) {
    if (item == _currentItem) return;
    // Key observers run inside this method and may release the last outside hold on the player.
    pf::Ref<PFPlayer> protectedThis(this);
    pf::Ref<PFPlayerItem> old = _currentItem;
    willChangeValueForKey("currentItem");
    // The old item lets go before the new one is stored, which also saves its last position while
    // its pipeline still exists.
    if (old) old->detachFromPlayer();
    _currentItem = std::move(item);
    if (_currentItem) {
        // An item still held by another player moves here.
        if (PFPlayer* previous = _currentItem->player(); previous && previous != this)
            previous->replaceCurrentItemWithPlayerItem(nullptr);
        // This must follow the move away from the previous player: that player detaches the item,
        // which would undo an attachment already made here. Volume comes after it because
        // applyVolume does nothing until attaching has created the pipeline.
        _currentItem->attachToPlayer(this);
        _currentItem->applyVolume(_volume, _muted);
        _currentItem->applyRate(_rate);
    }
    didChangeValueForKey("currentItem");
    // The loop runs over a copy, since a layer may register or remove itself while it is being
    // told.
    for (const auto& weak : std::vector<pf::Weak<PFPlayerLayer>>(_layers))
        if (auto layer = weak.strongRef()) layer->playerItemDidChange();
    currentItemTimeDidJump();
}

void PFPlayer::currentItemDidProduceFrame(pf::Ref<pf::Image> frame) {
    for (const auto& weak : std::vector<pf::Weak<PFPlayerLayer>>(_layers))
        if (auto layer = weak.strongRef()) layer->displayFrame(frame);
}

void PFPlayer::addPlayerLayer(PFPlayerLayer* layer) {
    // Entries of layers that are gone are swept out on each registration, so the list does not
    // grow with dead references.
    _layers.erase(std::remove_if(_layers.begin(), _layers.end(), [](const auto& w) { return w.isNull(); }), _layers.end());
    _layers.push_back(pf::Weak<PFPlayerLayer>(layer));
}

void PFPlayer::removePlayerLayer(PFPlayerLayer* layer) {
    _layers.erase(std::remove_if(_layers.begin(), _layers.end(),
                                 [&](const auto& w) { return w.isNull() || w.unsafePtr() == layer; }),
                  _layers.end());
}

void PFPlayer::setRate(float rate) {
    // The item is told even when the rate equals the stored one; changeRate then returns early,
    // with no notice and no observer call.
    if (_currentItem) _currentItem->applyRate(rate);
    changeRate(rate);
}

// Timers are updated after the new rate is stored, because they start or stop by it. Going from 0
// to 1 starts them, from 1 to 2 leaves them running, and to 0 drops them; in each case the
// observers are called once.
void PFPlayer::changeRate(float rate) {
    if (rate == _rate) return;
    pf::Ref<PFPlayer> protectedThis(this);
    changeValueForKey("rate", [&] { _rate = rate; });
    updateTimeObserverTimers();
    fireTimeObservers();
}

pf::MediaTime PFPlayer::currentTime() const {
    return _currentItem ? _currentItem->currentTime() : pf::MediaTime::zero();
}

void PFPlayer::seekToTime(pf::MediaTime time) {
    if (_currentItem) _currentItem->seekToTime(time);
}

void PFPlayer::setVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    if (_currentItem) _currentItem->applyVolume(_volume, _muted);
}

void PFPlayer::setMuted(bool muted) {
    _muted = muted;
    if (_currentItem) _currentItem->applyVolume(_volume, _muted);
}

void PFPlayer::clearAudioPlaybackRateLimits() {
    _minAudioRate = 0;
    _maxAudioRate = std::numeric_limits<float>::infinity();
}

void PFPlayer::setMediaSelectionCriteriaForMediaCharacteristic(pf::Ref<PFMediaSelectionCriteria> criteria,
                                                                const std::string& characteristic) {
    // Null removes the entry, so a lookup gives null again. The item is told only after the map
    // has changed, because it reads the criteria back from this player.
    if (!criteria) _selectionCriteria.erase(characteristic);
    else _selectionCriteria[characteristic] = std::move(criteria);
    if (_currentItem) _currentItem->mediaSelectionCriteriaDidChange(characteristic);
}

pf::Ref<PFMediaSelectionCriteria> PFPlayer::mediaSelectionCriteriaForMediaCharacteristic(
    const std::string& characteristic) const {
    auto it = _selectionCriteria.find(characteristic);
    return it == _selectionCriteria.end() ? nullptr : it->second;
}

pf::Ref<pf::Object> PFPlayer::addPeriodicTimeObserverForIntervalQueueUsingBlock(pf::MediaTime interval,
                                                                              pf::Ref<pf::DispatchQueue> queue,
                                                                              TimeObserverBlock block) {
    auto observer = pf::make<TimeObserver>();
    // A zero or broken interval would spin; a tenth of a second is the finest that means anything.
    double seconds = interval.isNumeric() ? interval.seconds() : 0;
    observer->interval = std::max(seconds, 0.01);
    observer->queue = queue ? queue : pf::DispatchQueue::main();
    observer->block = std::move(block);
    _timeObservers.push_back(observer);
    updateTimeObserverTimers();
    return observer;
}

void PFPlayer::removeTimeObserver(const pf::Ref<pf::Object>& token) {
    auto it = std::find(_timeObservers.begin(), _timeObservers.end(), token);
    // An unknown or already removed token is ignored.
    if (it == _timeObservers.end()) return;
    auto* observer = static_cast<TimeObserver*>(it->get());
    if (observer->timer) observer->timer->invalidate();
    observer->timer = nullptr;
    observer->block = nullptr;
    _timeObservers.erase(it);
}

// Brings the timers in line with the present state and may be called at any time. A timer already
// running is left alone, so a jump or rate change does not restart its interval.
void PFPlayer::updateTimeObserverTimers() {
    bool running = _rate != 0 && _currentItem;
    for (auto& token : _timeObservers) {
        auto* observer = static_cast<TimeObserver*>(token.get());
        if (!running) {
            if (observer->timer) observer->timer->invalidate();
            observer->timer = nullptr;
            continue;
        }
        if (observer->timer) continue;
        // The player holds the observer, which holds the timer, which holds this block; strong
        // captures would close a ring and keep them all alive.
        pf::Weak<PFPlayer> weakThis(this);
        pf::Weak<pf::Object> weakObserver(token);
        observer->timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            observer->interval, true, [weakThis, weakObserver](pf::Timer*) {
                pf::Ref<PFPlayer> player = weakThis.strongRef();
                pf::Ref<pf::Object> token = weakObserver.strongRef();
                if (!player || !token) return;
                auto* o = static_cast<TimeObserver*>(token.get());
                if (!o->block) return;
                pf::MediaTime now = player->currentTime();
                // The queued call carries its own copy of the block and the time read now.
                // Removing the observer clears only the stored block, so a call already queued
                // still runs.
                TimeObserverBlock block = o->block;
                o->queue->async([block, now] { block(now); });
            });
    }
}

void PFPlayer::fireTimeObservers() {
    pf::MediaTime now = currentTime();
    for (auto& token : _timeObservers) {
        auto* observer = static_cast<TimeObserver*>(token.get());
        if (!observer->block) continue;
        TimeObserverBlock block = observer->block;
        observer->queue->async([block, now] { block(now); });
    }
}

void PFPlayer::currentItemTimeDidJump() {
    updateTimeObserverTimers();
    fireTimeObservers();
}

void PFPlayer::currentItemDidPlayToEnd(PFPlayerItem* item) {
    // A report from an item that is no longer current must not pause or advance the present one.
    if (item != _currentItem.get()) return;
    pf::Ref<PFPlayer> protectedThis(this);
    switch (_actionAtItemEnd) {
    case PFPlayerActionAtItemEndAdvance: advanceAtItemEnd(); break;
    case PFPlayerActionAtItemEndPause: setRate(0); break;
    default: break;  // the item stays at its end
    }
}

void PFPlayer::advanceAtItemEnd() {
    setCurrentItem(nullptr);
    // The item is already gone, so only the player's own rate needs to change and be announced.
    changeRate(0);
}

pf::Value PFPlayer::valueForKey(const std::string& key) const {
    if (key == "rate") return double(_rate);
    if (key == "currentItem") return _currentItem ? pf::Value(pf::Ref<pf::Object>(_currentItem)) : pf::Value();
    return KeyValueObserving::valueForKey(key);
}
