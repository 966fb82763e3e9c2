/*
 * Runs a play position of its own during trick play and shows a still picture for it. A nonzero
 * rate starts two repeating timers: one moves the position by the elapsed uptime times the rate,
 * tells the owning player, picks a picture and posts progress, while the other posts a
 * high-frequency notification when the position has changed. A step that goes on must take a new
 * time for the next one to measure from. The image subclass replaces the chapter lookup with frame
 * requests and loads frames ahead whenever the rate changes.
 */
#include "media/trickplay/HNTrickPlayPlayer.h"

#include "media/model/GXChapter.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "media/player/HNAVPlayerRates.h"
#include "media/trickplay/HNSkipAssetVisualControl.h"
#include "media/trickplay/HNTrickPlayAsset.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"

#include <cmath>

namespace {

constexpr double kMaximumUpdatesPerSecond = 30;
constexpr double kHighFrequencyProgressInterval = 0.1;
constexpr GXImageSize kChapterPictureSize = GXImageSizeMedium;

// True for the level in either direction, so 8 and -8 both match level 8. The float is widened and
// compared exactly, which works for levels a float can hold exactly; 0.1f would not equal 0.1.
bool matchesLevel(float rate, double level) { return double(rate) == level || double(rate) == -level; }

}  // namespace

// The image player is made only after the cast succeeds, so it gets a real image asset, which
// imageAsset() relies on. Other assets get the plain chapter player.
pf::Ref<HNTrickPlayPlayer> HNTrickPlayPlayer::trickPlayerWithAsset(const pf::Ref<HNTrickPlayAsset>& asset) {
    if (auto image = pf::dynamicCast<HNImageTrickPlayAsset>(asset)) return pf::make<HNImageTrickPlayPlayer>(image);
    return pf::make<HNTrickPlayPlayer>(asset);
}

HNTrickPlayPlayer::HNTrickPlayPlayer(pf::Ref<HNTrickPlayAsset> asset)
    : _asset(std::move(asset)), _visuals(pf::make<HNSkipAssetVisualControl>()) {}

HNTrickPlayPlayer::~HNTrickPlayPlayer() {
    if (_playTimer) _playTimer->invalidate();
    if (_highFreqProgressTimer) _highFreqProgressTimer->invalidate();
}

// Positions are counted on the monotonic clock, so a change of the wall date moves nothing.
double HNTrickPlayPlayer::_now() { return pf::Clock::currentUptime(); }

pf::Ref<HNAVPlayer> HNTrickPlayPlayer::avPlayer() const { return _avPlayer.strongRef(); }
void HNTrickPlayPlayer::setAVPlayer(HNAVPlayer* player) { _avPlayer = pf::Weak<HNAVPlayer>(player); }

void HNTrickPlayPlayer::invalidate() {
    // The call is virtual: for an image player it also cancels pending frame loads, not just the
    // timers.
    setRate(0);
    _cachedChapterImageProxies.clear();
}

void HNTrickPlayPlayer::setRate(float rate) {
    _rate = rate;
    // Both old timers go before new ones are made, so a change from one speed to another never
    // leaves two play timers moving the same position.
    if (_playTimer) _playTimer->invalidate();
    if (_highFreqProgressTimer) _highFreqProgressTimer->invalidate();
    _playTimer = nullptr;
    _highFreqProgressTimer = nullptr;
    if (rate == 0) {
        _resetVisuals();
        return;
    }
    double speed = std::fabs(double(rate));
    // Below 30x a tick moves about one second of media: at 8x it comes every 0.125 s. From 30x on
    // the tick rate is capped and the step grows instead, so 60x moves about two seconds every
    // 1/30 s.
    double interval = speed < kMaximumUpdatesPerSecond ? 1.0 / speed : 1.0 / kMaximumUpdatesPerSecond;
    pf::Weak<HNTrickPlayPlayer> weakSelf(this);
    // The block holds the player weakly, so a running timer does not keep it alive; the strong
    // reference lasts for one step.
    _playTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(interval, true, [weakSelf](pf::Timer*) {
        if (pf::Ref<HNTrickPlayPlayer> strongSelf = weakSelf.strongRef()) strongSelf->_updatePlayer();
    });
    _highFreqProgressTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kHighFrequencyProgressInterval, true, [weakSelf](pf::Timer*) {
            if (pf::Ref<HNTrickPlayPlayer> strongSelf = weakSelf.strongRef()) strongSelf->_highFreqProgressTimerFired();
        });
    // Elapsed time counts from here. Without this, ten seconds spent at rate 0 would become a jump
    // of 80 seconds at the first 8x tick.
    _previousTimeIntervalCheck = _now();
}

double HNTrickPlayPlayer::playTimerInterval() const { return _playTimer ? _playTimer->timeInterval() : 0; }

void HNTrickPlayPlayer::seekToTime(const pf::MediaTime& time) {
    // The timescale is kept for currentTime(); a time with a zero or negative one leaves the
    // previous value in place.
    if (time.timescale > 0) _preferredTimeScale = time.timescale;
    _currentTimeInterval = time.seconds();
    // Marks the new position as already announced, so the high-frequency timer stays quiet until a
    // step moves it again.
    _timeIntervalOfLastHighFreqUpdate = _currentTimeInterval;
    _previousTimeIntervalCheck = _now();
}

pf::MediaTime HNTrickPlayPlayer::currentTime() const {
    return pf::MediaTime::makeWithSeconds(_currentTimeInterval, _preferredTimeScale);
}

// At 8x, 0.125 s after position 100, the result is 101. If a collapsed range from 101 to 130
// contains that, forward play lands on 131 and backward play on 100, one second clear of the
// range. Nothing is stored, so setRate() of the image player can use it to look up a position
// without moving.
double HNTrickPlayPlayer::_positionAfterUpdate() const {
    double position = _currentTimeInterval + (_now() - _previousTimeIntervalCheck) * double(_rate);
    KRXInterstitialGroupProvider* group = _asset ? _asset->interstitials() : nullptr;
    if (!group) return position;
    for (const KRXInterstitialRange& range : group->collapsedInterstitials())
        if (range.containsTime(position)) return _rate > 0 ? range.end + 1.0 : range.start - 1.0;
    return position;
}

bool HNTrickPlayPlayer::_moveAndTellThePlayer() {
    // The player's callback may drop its reference to this object, and _rate is still read after
    // it.
    pf::Ref<HNTrickPlayPlayer> protectedThis(this);
    double from = _currentTimeInterval;
    _updatePosition();
    // The player stops forward trick play at an unskippable range, setting the rate to 0.
    if (pf::Ref<HNAVPlayer> player = avPlayer())
        player->_trickPlayPlayerDidMoveFromTimeToTime(pf::MediaTime::makeWithSeconds(from, 1000), currentTime());
    // Callers leave at once on false, so a step that was stopped shows no picture and posts no
    // progress.
    return _rate != 0;
}

void HNTrickPlayPlayer::_highFreqProgressTimerFired() {
    // An exact comparison is enough, because one value is a copy of the other. Below 10x the play
    // timer is slower than this one, so some ticks find nothing new.
    if (_currentTimeInterval == _timeIntervalOfLastHighFreqUpdate) return;
    _timeIntervalOfLastHighFreqUpdate = _currentTimeInterval;
    GXMediaPlayerManager* manager = GXMediaPlayerManager::sharedInstance().get();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMediaPlayerHighFrequencyPlaybackProgressChanged, manager->activePlayer().get(), pf::Value());
}

void HNTrickPlayPlayer::_postProgress() {
    GXMediaPlayerManager* manager = GXMediaPlayerManager::sharedInstance().get();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXMPPlaybackProgressChanged, manager->activePlayer().get(), pf::Value());
}

void HNTrickPlayPlayer::_postTransportActivity() {
    pf::NotificationQueue::defaultQueue()->enqueueNotification(pf::Notification::notificationWithNameObjectUserInfo(
        GXMediaPlayerTransportActivity, pf::Ref<pf::Object>(avPlayer()), pf::Value()));
}

void HNTrickPlayPlayer::_checkAtEitherEndOfPlayback() {
    pf::Ref<HNAVPlayer> player = avPlayer();
    double duration = player ? player->duration() : 0;
    // A NaN duration marks live media, whose ends are taken from the buffered range at every check
    // because that range moves. Without a player the duration is 0 and the media does not count as
    // live.
    bool live = std::isnan(duration);
    if (_rate > 1.0f) {
        // -1 means not set. The end is then taken from the duration once and kept for later
        // checks. Rates from -1 to 1 skip both branches.
        if (_forwardPlaybackEndTime == -1.0) _forwardPlaybackEndTime = live ? 0.0 : duration;
        double end = _forwardPlaybackEndTime;
        if (live) {
            GXTimeRange buffered = player ? player->bufferedRange() : GXTimeRange{};
            // A buffer that starts at 600 and lasts 1800 seconds ends at 2400; backward play in it
            // stops at 600.
            end = buffered.start + buffered.duration;
        }
        if (_currentTimeInterval >= end) {
            // Clamped before the player is told, so a currentTime() asked for during the call
            // already gives the end.
            _currentTimeInterval = end;
            if (player) player->externalPlayerDidHitEnd();
        }
    } else if (_rate < -1.0f) {
        if (_reversePlaybackEndTime == -1.0) _reversePlaybackEndTime = 0.0;
        double beginning = _reversePlaybackEndTime;
        if (live) beginning = player ? player->bufferedRange().start : 0;
        if (_currentTimeInterval <= beginning) {
            _currentTimeInterval = beginning;
            if (player) player->externalPlayerDidHitBeginning();
        }
    }
}

void HNTrickPlayPlayer::_resetVisuals() {
    _visuals->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
    _visuals->setImage(nullptr);
    _didSetLayerContents = true;
    if (sharedDorvanePreferences()->boolForKeyDefaultValue("DEBUGTrickPlayGenericColorShouldShowBorder", false)) {
        _visuals->setBorderColor(PFColor::colorWithRGBA(1, 0, 0, 1));
        _visuals->setBorderWidth(2.0);
    }
}

void HNTrickPlayPlayer::_updatePlayer() {
    // Runs on the first step only if nothing has reset the visuals yet; a later reset here would
    // wipe the picture at every tick.
    if (!_didSetLayerContents) _resetVisuals();
    if (!_moveAndTellThePlayer()) return;
    pf::Ref<HNAVPlayer> player = avPlayer();
    bool hasChapterPictures = false;
    if (player && player->hasRealChapters()) {
        for (const auto& chapter : player->chapters())
            if (chapter && chapter->imageProxy()) {
                hasChapterPictures = true;
                break;
            }
    }
    if (hasChapterPictures) {
        int64_t index = player->chapterIndexForTime(_currentTimeInterval);
        pf::IRef<GXImageProxy> proxy;
        // The proxy is cached by chapter index, but the picture is asked for again at each step: a
        // proxy such as HNVideoImageProxy gives null until its data has loaded.
        auto cached = _cachedChapterImageProxies.find(index);
        if (cached != _cachedChapterImageProxies.end()) {
            proxy = cached->second;
        } else if (pf::Ref<GXChapter> chapter = player->chapterAtIndex(index)) {
            proxy = chapter->imageProxy();
            if (proxy) _cachedChapterImageProxies.emplace(index, proxy);
        }
        if (proxy) _visuals->setImage(proxy->imageForImageSize(kChapterPictureSize));
    } else {
        _postTransportActivity();
    }
    // Restarts the elapsed time; otherwise the next step would count the same stretch twice.
    _previousTimeIntervalCheck = _now();
    _checkAtEitherEndOfPlayback();
    _postProgress();
}

// Image trick play.

HNImageTrickPlayPlayer::HNImageTrickPlayPlayer(pf::Ref<HNImageTrickPlayAsset> asset)
    : HNTrickPlayPlayer(std::move(asset)) {}

HNImageTrickPlayAsset& HNImageTrickPlayPlayer::imageAsset() const {
    // Valid because the constructor accepts nothing but an image asset and the base class never
    // replaces it.
    return static_cast<HNImageTrickPlayAsset&>(*asset());
}

void HNImageTrickPlayPlayer::setRate(float rate) {
    // The base runs first so that _rate and the time of the last update are new; the position
    // computed next then has almost no elapsed time in it.
    HNTrickPlayPlayer::setRate(rate);
    double position = _positionAfterUpdate();
    // The direction is 1 for forward here, while the frame request in _showPictureForTime passes 1
    // for backward. Keep the two apart when changing either.
    imageAsset().cancelPriorImageLoadsFromTimeDirection(position, rate > 0 ? 1 : 0);
    if (rate == 0) {
        _resetVisuals();
        // Every pending load but frame 0's stops.
        imageAsset().cancelPriorImageLoadsFromTimeDirection(0, 0);
        return;
    }
    pf::MediaTime from = pf::MediaTime::makeWithSeconds(position, 1000);
    if (matchesLevel(rate, HNAVPlayerRates::fastSpeedLevel3()))
        bufferAheadFromTimeWithPreloadedImageCountAtInterval(pf::MediaTime::makeWithSeconds(position + 120, 1000), 160, 8);
    else if (matchesLevel(rate, HNAVPlayerRates::fastSpeedLevel2()))
        bufferAheadFromTimeWithPreloadedImageCountAtInterval(pf::MediaTime::makeWithSeconds(position + 15, 1000), 40, 3);
    else
        bufferAheadFromTimeWithPreloadedImageCountAtInterval(from, 1, 1);
}

void HNImageTrickPlayPlayer::seekToTimeWithPlaybackDate(const pf::MediaTime& time) {
    seekToTime(time);
    bufferAheadFromTimeWithPreloadedImageCountAtInterval(time, 15, 3);
}

void HNImageTrickPlayPlayer::bufferAheadFromTime(const pf::MediaTime& time) {
    bufferAheadFromTimeWithPreloadedImageCountAtInterval(time, 15, 15);
}

void HNImageTrickPlayPlayer::bufferAheadFromTimeWithPreloadedImageCountAtInterval(const pf::MediaTime& time,
                                                                                 int32_t count, int32_t interval) {
    HNImageTrickPlayAsset& frames = imageAsset();
    // Called for the loads it starts; the frame to show is requested separately at each step.
    frames.firstImageFromURLs(frames.URLsForTimeDirectionWithPreloadedImageURLsCountAtInterval(time.seconds(), 0, count, interval));
}

void HNImageTrickPlayPlayer::_updatePlayer() {
    if (!_moveAndTellThePlayer()) return;
    // Comes before the picture, so that a position clamped to an end is also the one whose frame
    // is shown.
    _checkAtEitherEndOfPlayback();
    _showPictureForTime(_currentTimeInterval);
    _previousTimeIntervalCheck = _now();
    _postProgress();
}

void HNImageTrickPlayPlayer::_showPictureForTime(double seconds) {
    int32_t count = matchesLevel(_rate, HNAVPlayerRates::fastSpeedLevel1())   ? 4
                    : matchesLevel(_rate, HNAVPlayerRates::fastSpeedLevel2()) ? 2
                                                                               : 1;
    HNImageTrickPlayAsset& frames = imageAsset();
    // Fewer frames are requested with each step up in speed: 4 at level 1, 2 at level 2 and 1 at
    // other rates.
    pf::Ref<KRXImage> picture = frames.imageForTimeDirectionWithPreloadedImageURLsCount(seconds, _rate < 0 ? 1 : 0, count);
    frames.cancelPriorImageLoadsFromTimeDirection(seconds - 1.0, _rate > 0 ? 1 : 0);
    if (picture && visuals()) {
        pf::Transaction::begin();
        // With the preference unset, actions stay enabled for the change of picture.
        pf::Transaction::setDisableActions(
            sharedDorvanePreferences()->boolForKeyDefaultValue("DEBUGDisableTrickPlayTransitions", false));
        visuals()->setImage(picture);
        pf::Transaction::commit();
    } else {
        _postTransportActivity();
    }
}
