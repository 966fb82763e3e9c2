#include "platform/media/PFPlayerItem.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFPlayer.h"

#include <algorithm>
#include <cmath>
#include <map>

// Status only ever moves forward, once:
//
//   unknown ──ready──▶ ready to play ──(error while playing: failed-to-play-to-end notice)
//      │
//      └──error──▶ failed
//
// The engine exists only while a player holds the item as current; an item that leaves its
// player keeps its status and its last time.

PFPlayerItemTrack::PFPlayerItemTrack(pf::Ref<PFAssetTrack> assetTrack, bool enabled)
    : _assetTrack(std::move(assetTrack)), _enabled(enabled) {}
PFPlayerItemTrack::~PFPlayerItemTrack() = default;

pf::Ref<PFPlayerItem> PFPlayerItem::playerItemWithAsset(pf::Ref<PFAsset> asset) {
    if (!asset) return nullptr;
    return pf::make<PFPlayerItem>(std::move(asset));
}

PFPlayerItem::PFPlayerItem(pf::Ref<PFAsset> asset) : _asset(std::move(asset)) {}

PFPlayerItem::~PFPlayerItem() {
    if (_pipeline) _pipeline->detach();
}

pf::MediaTime PFPlayerItem::currentTime() const {
    if (_pipeline && _status == PFPlayerItemStatusReadyToPlay && !_seekInFlight) {
        pf::MediaTime now = _pipeline->currentTime();
        if (now.isNumeric()) _lastTime = now;
    }
    if (_ended && _duration.isNumeric()) return _duration;
    if (_duration.isNumeric() && _lastTime > _duration) return _duration;
    return _lastTime;
}

bool PFPlayerItem::hasEnabledVideo() const {
    return std::any_of(_tracks.begin(), _tracks.end(), [](const auto& t) {
        return t->isEnabled() && t->assetTrack()->mediaType() == PFMediaTypeVideo;
    });
}

bool PFPlayerItem::hasEnabledAudio() const {
    return std::any_of(_tracks.begin(), _tracks.end(), [](const auto& t) {
        return t->isEnabled() && t->assetTrack()->mediaType() == PFMediaTypeAudio;
    });
}

std::optional<pf::Date> PFPlayerItem::currentDate() const {
    if (!_initialDate) return std::nullopt;
    double position = currentTime().seconds();
    return pf::Date(_initialDate->timeIntervalSinceReferenceDate() + (std::isfinite(position) ? position : 0));
}

std::optional<pf::Date> PFPlayerItem::currentEstimatedDate() const {
    if (_initialDate) return currentDate();
    if (!_initialEstimatedDate) return std::nullopt;
    double position = currentTime().seconds();
    return pf::Date(_initialEstimatedDate->timeIntervalSinceReferenceDate() + (std::isfinite(position) ? position : 0));
}

void PFPlayerItem::seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime time, pf::MediaTime before,
                                                                            pf::MediaTime after,
                                                                            SeekCompletion completion) {
    pf::Ref<PFPlayerItem> protectedThis(this);
    finishSeek(false);  // the seek under way, if any, is superseded
    if (!time.isNumeric() || _status == PFPlayerItemStatusFailed) {
        if (completion) pf::RunLoop::performOnMainThread([completion] { completion(false); });
        return;
    }
    _seekCompletion = std::move(completion);
    _ended = false;
    if (_status != PFPlayerItemStatusReadyToPlay || !_pipeline) {
        _pendingSeekTime = time;
        _pendingBefore = before;
        _pendingAfter = after;
        _lastTime = time;
        return;
    }
    if (!_seekable) {
        finishSeek(false);
        return;
    }
    if (_duration.isNumeric() && time > _duration) time = _duration;
    if (time < pf::MediaTime::zero()) time = pf::MediaTime::zero();
    _seekInFlight = true;
    _lastTime = time;
    _pipeline->seekToTime(time, before, after);
}

bool PFPlayerItem::seekToDateCompletionHandler(pf::Date date, SeekCompletion completion) {
    std::optional<pf::Date> start = _initialDate ? _initialDate : _initialEstimatedDate;
    if (!start) return false;
    double offset = date.timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate();
    seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime::makeWithSeconds(std::max(0.0, offset)),
                                                             pf::MediaTime::zero(), pf::MediaTime::zero(),
                                                             std::move(completion));
    return true;
}

void PFPlayerItem::cancelPendingSeeks() {
    _pendingSeekTime.reset();
    finishSeek(false);
}

void PFPlayerItem::finishSeek(bool finished) {
    _seekInFlight = false;
    SeekCompletion completion = std::move(_seekCompletion);
    _seekCompletion = nullptr;
    if (completion) completion(finished);
}

void PFPlayerItem::attachToPlayer(PFPlayer* player) {
    _player = player;
    if (_pipeline || _status == PFPlayerItemStatusFailed) return;
    _pipeline = pf::MediaPipeline::make(this, this);
    if (!_pipeline) {
        fail(pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorNotPlayable, "The media cannot be played here."));
        return;
    }
    _pipeline->prepare();
}

void PFPlayerItem::detachFromPlayer() {
    (void)currentTime();  // keep the last position for whoever reads it later
    _player = nullptr;
    if (_pipeline) {
        _pipeline->detach();
        _pipeline = nullptr;
    }
    _rate = 0;
    cancelPendingSeeks();
}

void PFPlayerItem::applyRate(double rate) {
    _rate = rate;
    if (_pipeline && _status == PFPlayerItemStatusReadyToPlay && !_ended) _pipeline->setRate(rate);
}

void PFPlayerItem::applyVolume(float volume, bool muted) {
    if (!_pipeline) return;
    _pipeline->setVolume(volume);
    _pipeline->setMuted(muted);
}

void PFPlayerItem::pipelineDidBecomeReady(pf::MediaTime duration, std::vector<pf::MediaTrackInfo> infos,
                                          bool seekable) {
    if (_status != PFPlayerItemStatusUnknown) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    // The asset's own tracks, when it has loaded them, know their formats; the engine only
    // counts streams by kind.
    std::vector<pf::Ref<PFPlayerItemTrack>> tracks;
    bool assetKnowsTracks = _asset->statusOfValueForKeyError("tracks") == PFKeyValueStatusLoaded;
    std::map<std::string, size_t> seen;
    int32_t id = 100;
    for (const auto& info : infos) {
        pf::Ref<PFAssetTrack> assetTrack;
        if (assetKnowsTracks) {
            auto ofKind = _asset->tracksWithMediaType(info.mediaType);
            size_t n = seen[info.mediaType]++;
            if (n < ofKind.size()) assetTrack = ofKind[n];
        }
        if (!assetTrack) assetTrack = pf::make<PFAssetTrack>(id++, info.mediaType, info.formatSubType, info.languageCode);
        tracks.push_back(pf::make<PFPlayerItemTrack>(assetTrack, info.enabled));
    }
    _seekable = seekable;
    changeValueForKey("tracks", [&] { _tracks = std::move(tracks); });
    changeValueForKey("hasEnabledVideo", [] {});
    changeValueForKey("canPlayFastForward", [] {});
    pipelineDurationChanged(duration);
    if (_duration.isNumeric()) {
        auto whole = std::vector<pf::MediaTimeRange>{{pf::MediaTime::zero(), _duration}};
        if (seekable) changeValueForKey("seekableTimeRanges", [&] { _seekableTimeRanges = whole; });
        changeValueForKey("loadedTimeRanges", [&] { _loadedTimeRanges = whole; });
    }
    changeValueForKey("status", [&] { _status = PFPlayerItemStatusReadyToPlay; });
    // Until a stream reports its buffer, what is there is taken to be enough.
    setBufferFlags(true, true, false);
    if (_pendingSeekTime && _pipeline) {
        pf::MediaTime target = *_pendingSeekTime;
        _pendingSeekTime.reset();
        SeekCompletion completion = std::move(_seekCompletion);
        _seekCompletion = nullptr;
        seekToTimeToleranceBeforeToleranceAfterCompletionHandler(target, _pendingBefore, _pendingAfter,
                                                                 std::move(completion));
    }
    if (_pipeline) _pipeline->setRate(_rate);
    if (_player) _player->currentItemTimeDidJump();
}

void PFPlayerItem::fail(pf::Ref<pf::Error> error) {
    pf::Ref<PFPlayerItem> protectedThis(this);
    if (_status == PFPlayerItemStatusReadyToPlay) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            PFPlayerItemFailedToPlayToEndTimeNotification, this,
            pf::Value::dictionary({{PFPlayerItemFailedToPlayToEndTimeErrorKey, pf::Ref<pf::Object>(error)}}));
        return;
    }
    if (_status == PFPlayerItemStatusFailed) return;
    _error = std::move(error);
    finishSeek(false);
    changeValueForKey("status", [&] { _status = PFPlayerItemStatusFailed; });
}

void PFPlayerItem::pipelineDidFail(pf::Ref<pf::Error> error) { fail(std::move(error)); }

void PFPlayerItem::pipelineDidReachEnd() {
    if (_ended || _status != PFPlayerItemStatusReadyToPlay) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    _ended = true;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemDidPlayToEndTimeNotification, this);
    if (_player) _player->currentItemDidPlayToEnd(this);
}

void PFPlayerItem::pipelineBufferingChanged(int percent) {
    if (_status != PFPlayerItemStatusReadyToPlay) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    bool wasLikely = _likelyToKeepUp;
    setBufferFlags(percent >= 100, percent >= 100, percent <= 0);
    if (wasLikely && !_likelyToKeepUp && _rate != 0 && !_ended)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemPlaybackStalledNotification, this);
}

void PFPlayerItem::setBufferFlags(bool likely, bool full, bool empty) {
    if (likely != _likelyToKeepUp) changeValueForKey("playbackLikelyToKeepUp", [&] { _likelyToKeepUp = likely; });
    if (full != _bufferFull) changeValueForKey("playbackBufferFull", [&] { _bufferFull = full; });
    if (empty != _bufferEmpty) changeValueForKey("playbackBufferEmpty", [&] { _bufferEmpty = empty; });
}

void PFPlayerItem::pipelineDurationChanged(pf::MediaTime duration) {
    if (!duration.isValid()) duration = pf::MediaTime::indefinite();
    if (duration == _duration) return;
    changeValueForKey("duration", [&] { _duration = duration; });
}

void PFPlayerItem::pipelineSeekDidFinish() {
    if (!_seekInFlight) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    finishSeek(true);
    if (_player) _player->currentItemTimeDidJump();
}

pf::Value PFPlayerItem::valueForKey(const std::string& key) const {
    auto ranges = [](const std::vector<pf::MediaTimeRange>& list) {
        pf::Value out = pf::Value::array();
        for (const auto& r : list) out.append(r.dictionaryRepresentation());
        return out;
    };
    if (key == "status") return int64_t(_status);
    if (key == "duration") return _duration.dictionaryRepresentation();
    if (key == "playbackLikelyToKeepUp") return _likelyToKeepUp;
    if (key == "playbackBufferFull") return _bufferFull;
    if (key == "playbackBufferEmpty") return _bufferEmpty;
    if (key == "hasEnabledVideo") return hasEnabledVideo();
    if (key == "canPlayFastForward") return canPlayFastForward();
    if (key == "loadedTimeRanges") return ranges(_loadedTimeRanges);
    if (key == "seekableTimeRanges") return ranges(_seekableTimeRanges);
    if (key == "timedMetadata") return _timedMetadata;
    if (key == "tracks") {
        pf::Value list = pf::Value::array();
        for (const auto& t : _tracks) list.append(pf::Ref<pf::Object>(t));
        return list;
    }
    return KeyValueObserving::valueForKey(key);
}
