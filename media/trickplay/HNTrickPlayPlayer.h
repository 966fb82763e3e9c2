#pragma once

#include "media/images/GXImageProxy.h"
#include "media/trickplay/HNTrickPlayAsset.h"
#include "media/trickplay/HNSkipAssetVisualControl.h"
#include "platform/base/Object.h"
#include "platform/media/MediaTime.h"

#include <cstdint>
#include <map>

namespace pf {
class Date;
class Timer;
}  // namespace pf
class HNAVPlayer;

// Moves a virtual play position at the trick-play rate while the queue player stands still, and
// shows still pictures for it. This plain player shows the current chapter's picture when the
// media has chapter pictures; HNImageTrickPlayPlayer shows frame images. Main thread.
class HNTrickPlayPlayer : public pf::Object {
public:
    static pf::Ref<HNTrickPlayPlayer> trickPlayerWithAsset(const pf::Ref<HNTrickPlayAsset>& asset);

    explicit HNTrickPlayPlayer(pf::Ref<HNTrickPlayAsset> asset);

    void invalidate();
    pf::Ref<HNAVPlayer> avPlayer() const;
    void setAVPlayer(HNAVPlayer* player);
    void setForwardPlaybackEndTime(double seconds) { _forwardPlaybackEndTime = seconds; }
    void setReversePlaybackEndTime(double seconds) { _reversePlaybackEndTime = seconds; }

    // Positive forward, negative backward, in multiples of real time; 0 stops the timers.
    virtual float rate() const { return _rate; }
    virtual void setRate(float rate);
    virtual pf::MediaTime currentTime() const;
    virtual void seekToTime(const pf::MediaTime& time);
    virtual void bufferAheadFromTime(const pf::MediaTime&) {}

    const pf::Ref<HNSkipAssetVisualControl>& visuals() const { return _visuals; }
    const pf::Ref<HNTrickPlayAsset>& asset() const { return _asset; }
    // Seconds between two position updates while the rate is not 0; 0 without a play timer.
    double playTimerInterval() const;
    bool hasHighFrequencyProgressTimer() const { return bool(_highFreqProgressTimer); }

    // One step of the play timer.
    virtual void _updatePlayer();

protected:
    ~HNTrickPlayPlayer() override;

    // The position moved by the time since the last update at the rate, past any collapsed
    // interstitial it landed in; the player's position is left alone.
    double _positionAfterUpdate() const;
    void _updatePosition() { _currentTimeInterval = _positionAfterUpdate(); }
    // Updates the position and tells the owning player; false when that stopped trick play.
    bool _moveAndTellThePlayer();
    void _checkAtEitherEndOfPlayback();
    void _resetVisuals();
    void _postProgress();
    void _postTransportActivity();
    static double _now();

    float _rate = 0;
    double _previousTimeIntervalCheck = 0;
    double _currentTimeInterval = 0;

private:
    void _highFreqProgressTimerFired();

    pf::Ref<pf::Timer> _playTimer;
    pf::Ref<pf::Timer> _highFreqProgressTimer;
    double _timeIntervalOfLastHighFreqUpdate = 0;
    int32_t _preferredTimeScale = 1000;
    double _forwardPlaybackEndTime = -1.0;
    double _reversePlaybackEndTime = -1.0;
    bool _didSetLayerContents = false;
    pf::Ref<HNTrickPlayAsset> _asset;
    pf::Ref<HNSkipAssetVisualControl> _visuals;
    std::map<int64_t, pf::IRef<GXImageProxy>> _cachedChapterImageProxies;
    pf::Weak<HNAVPlayer> _avPlayer;
};


// Trick play over frame images: shows the frame for the position and loads frames ahead of it
// into the trick-play cache, more and further apart the faster it goes.
class HNImageTrickPlayPlayer final : public HNTrickPlayPlayer {
public:
    explicit HNImageTrickPlayPlayer(pf::Ref<HNImageTrickPlayAsset> asset);

    void setRate(float rate) override;
    void bufferAheadFromTime(const pf::MediaTime& time) override;
    void seekToTimeWithPlaybackDate(const pf::MediaTime& time);
    void bufferAheadFromTimeWithPreloadedImageCountAtInterval(const pf::MediaTime& time, int32_t count,
                                                              int32_t interval);
    void _updatePlayer() override;

private:
    ~HNImageTrickPlayPlayer() override = default;
    HNImageTrickPlayAsset& imageAsset() const;
    void _showPictureForTime(double seconds);
};
