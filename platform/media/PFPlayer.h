#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class PFMediaSelectionCriteria;
class PFPlayerItem;
class PFPlayerLayer;

namespace pf {
class DispatchQueue;
class Image;
class Timer;
}  // namespace pf

enum PFPlayerActionAtItemEnd : int {
    PFPlayerActionAtItemEndAdvance = 0,
    PFPlayerActionAtItemEndPause = 1,
    PFPlayerActionAtItemEndNone = 2,
};

// Plays one item at a time at a rate: 0 is paused, 1 normal speed. Main-thread object.
// Observable keys: "rate" and "currentItem" (with prior notices).
//
// At the end of the current item, its PFPlayerItemDidPlayToEndTimeNotification comes first;
// then the action at item end: advance (a plain player has nothing to advance to and lets the
// item go), pause (the rate becomes 0), or none (item and rate stay as they are).
class PFPlayer : public pf::Object, public pf::KeyValueObserving {
public:
    static pf::Ref<PFPlayer> playerWithPlayerItem(pf::Ref<PFPlayerItem> item);
    PFPlayer();
    explicit PFPlayer(pf::Ref<PFPlayerItem> item);

    PFPlayerItem* currentItem() const { return _currentItem.get(); }
    virtual void replaceCurrentItemWithPlayerItem(pf::Ref<PFPlayerItem> item);

    float rate() const { return _rate; }
    void setRate(float rate);
    void play() { setRate(1); }
    void pause() { setRate(0); }
    int actionAtItemEnd() const { return _actionAtItemEnd; }
    void setActionAtItemEnd(int action) { _actionAtItemEnd = action; }

    pf::MediaTime currentTime() const;
    void seekToTime(pf::MediaTime time);

    float volume() const { return _volume; }
    void setVolume(float volume);
    bool isMuted() const { return _muted; }
    void setMuted(bool muted);

    // Audio played at other rates keeps its pitch; these bound the rates at which audio is
    // heard at all (outside them it is silenced). Cleared limits are 0 and infinity.
    void clearAudioPlaybackRateLimits();
    void setMinimumAudioPlaybackRate(float rate) { _minAudioRate = rate; }
    void setMaximumAudioPlaybackRate(float rate) { _maxAudioRate = rate; }
    float minimumAudioPlaybackRate() const { return _minAudioRate; }
    float maximumAudioPlaybackRate() const { return _maxAudioRate; }

    bool allowsOutOfBandTextTrackRendering() const { return _outOfBandText; }
    void setAllowsOutOfBandTextTrackRendering(bool v) { _outOfBandText = v; }
    bool appliesMediaSelectionCriteriaAutomatically() const { return _appliesCriteria; }
    void setAppliesMediaSelectionCriteriaAutomatically(bool v) { _appliesCriteria = v; }
    // Preferred languages and characteristics per media characteristic ("public.audible" …);
    // null clears them. While the player applies them automatically, an item's automatic choice
    // in that group follows them, the current item's at once.
    void setMediaSelectionCriteriaForMediaCharacteristic(pf::Ref<PFMediaSelectionCriteria> criteria,
                                                         const std::string& characteristic);
    pf::Ref<PFMediaSelectionCriteria> mediaSelectionCriteriaForMediaCharacteristic(const std::string& characteristic) const;
    bool allowsOlventVideo() const { return _allowsOlventVideo; }
    void setAllowsOlventVideo(bool v) { _allowsOlventVideo = v; }

    // `block` runs on `queue` (the main queue when null) every `interval` of playback while the
    // rate is not 0, and once whenever the time jumps (seek, rate change, new item). Keep the
    // token to remove it; the block must hold its owner weakly.
    using TimeObserverBlock = std::function<void(pf::MediaTime time)>;
    pf::Ref<pf::Object> addPeriodicTimeObserverForIntervalQueueUsingBlock(pf::MediaTime interval,
                                                                          pf::Ref<pf::DispatchQueue> queue,
                                                                          TimeObserverBlock block);
    void removeTimeObserver(const pf::Ref<pf::Object>& token);

    pf::Value valueForKey(const std::string& key) const override;

    // From the current item, on the main thread.
    void currentItemDidPlayToEnd(PFPlayerItem* item);
    void currentItemTimeDidJump();
    void currentItemDidProduceFrame(pf::Ref<pf::Image> frame);

    // The layers showing this player (held weakly; they register themselves).
    void addPlayerLayer(PFPlayerLayer* layer);
    void removePlayerLayer(PFPlayerLayer* layer);

protected:
    ~PFPlayer() override;

    // Makes `item` current (or none), with the "currentItem" change notices around it.
    void setCurrentItem(pf::Ref<PFPlayerItem> item);
    // What "advance" does at the end of an item.
    virtual void advanceAtItemEnd();
    // The rate, told to observers, without touching the item (for a player that stopped).
    void changeRate(float rate);

private:
    struct TimeObserver;
    void updateTimeObserverTimers();
    void fireTimeObservers();

    pf::Ref<PFPlayerItem> _currentItem;
    float _rate = 0;
    int _actionAtItemEnd = PFPlayerActionAtItemEndPause;
    float _volume = 1;
    bool _muted = false;
    float _minAudioRate = 0;
    float _maxAudioRate = 0;
    bool _outOfBandText = false;
    bool _appliesCriteria = false;
    bool _allowsOlventVideo = true;
    std::map<std::string, pf::Ref<PFMediaSelectionCriteria>> _selectionCriteria;
    std::vector<pf::Ref<pf::Object>> _timeObservers;
    std::vector<pf::Weak<PFPlayerLayer>> _layers;
};
