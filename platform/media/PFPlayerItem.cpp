/*
 * Follows one asset through loading, playback and its end, turning the engine's callbacks into
 * observable values, notifications and calls to the player. Attaching to a player creates the
 * pipeline; rates, seeks and selections made before it is ready are kept and handed over once it
 * is. The load context feeds a second path: finished transfers give playlist facts, timed metadata
 * and the access and error logs. Many methods call out to observers or completions that may seek,
 * detach or release the item, so state is settled before such calls and the pipeline or player is
 * tested again after them.
 */
#include "platform/media/PFPlayerItem.h"

#include "platform/base/UUID.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Image.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFURLAsset.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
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

// A null asset gives a null item, because the methods below use the asset without testing it.
pf::Ref<PFPlayerItem> PFPlayerItem::playerItemWithAsset(pf::Ref<PFAsset> asset) {
    if (!asset) return nullptr;
    return pf::make<PFPlayerItem>(std::move(asset));
}

// The random session ID is made once per item and stamped on its access and error log events,
// which ties them together.
PFPlayerItem::PFPlayerItem(pf::Ref<PFAsset> asset)
    : _asset(std::move(asset)), _sessionID(pf::UUID::random().UUIDString()) {}

PFPlayerItem::~PFPlayerItem() {
    // Taken out first: a handler may drop the last hold on an attached object, which then must
    // find the lists no longer in use.
    std::vector<std::function<void()>> handlers = std::move(_destructionHandlers);
    // Handlers run while the attached objects are still in the map; those are cleared only
    // afterwards.
    for (auto& handler : handlers) handler();
    handlers.clear();
    _attachedObjects.clear();
    // An item that still owns a pipeline here has to cut the link itself, as the pipeline was
    // given this item when it was made.
    if (_pipeline) _pipeline->detach();
    if (_metadataTimer) _metadataTimer->invalidate();
}

void PFPlayerItem::setAttachedObject(const std::string& key, pf::Ref<pf::Object> object) {
    if (object) {
        _attachedObjects[key] = std::move(object);
        return;
    }
    // Released after the map no longer holds it, so its destructor may attach or detach.
    auto found = _attachedObjects.find(key);
    if (found == _attachedObjects.end()) return;
    pf::Ref<pf::Object> gone = std::move(found->second);
    _attachedObjects.erase(found);
}

pf::Ref<pf::Object> PFPlayerItem::attachedObject(const std::string& key) const {
    auto found = _attachedObjects.find(key);
    return found == _attachedObjects.end() ? nullptr : found->second;
}

void PFPlayerItem::addDestructionHandler(std::function<void()> handler) {
    if (handler) _destructionHandlers.push_back(std::move(handler));
}

// Refreshes the remembered position from the engine, except while a seek is under way, when the
// seek's target is reported. After the end the position is pinned: with a duration of 60 s and a
// forward end of 45 s it is 45, with a forward end of 90 s it is 60. Before the end an engine
// reading of 60.02 s is also cut to 60. Without a pipeline the last known position stands.
pf::MediaTime PFPlayerItem::currentTime() const {
    if (_pipeline && _status == PFPlayerItemStatusReadyToPlay && !_seekInFlight) {
        pf::MediaTime now = _pipeline->currentTime();
        if (now.isNumeric()) _lastTime = now;
    }
    if (_ended && _forwardEndTime.isNumeric() && (!_duration.isNumeric() || _forwardEndTime < _duration))
        return _forwardEndTime;
    if (_ended && _duration.isNumeric()) return _duration;
    if (_duration.isNumeric() && _lastTime > _duration) return _duration;
    return _lastTime;
}

// Tracks are filled in when the pipeline becomes ready, so this is false until then.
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
    // A date set on the item wins over the one read from the stream. The position is added to it,
    // and one that is not finite counts as 0.
    std::optional<pf::Date> start = _initialDate ? _initialDate : _streamDate;
    if (!start) return std::nullopt;
    double position = currentTime().seconds();
    return pf::Date(start->timeIntervalSinceReferenceDate() + (std::isfinite(position) ? position : 0));
}

std::optional<pf::Date> PFPlayerItem::currentEstimatedDate() const {
    // The estimate is used only when no exact start date is known.
    if (_initialDate || _streamDate) return currentDate();
    if (!_initialEstimatedDate) return std::nullopt;
    double position = currentTime().seconds();
    return pf::Date(_initialEstimatedDate->timeIntervalSinceReferenceDate() + (std::isfinite(position) ? position : 0));
}

// Starts a seek, or stores it when the item is not ready or has no pipeline;
// pipelineDidBecomeReady replays a stored one. The completion receives true only when the pipeline
// reports the seek finished, and false when it is superseded, cancelled or impossible.
void PFPlayerItem::seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime time, pf::MediaTime before,
                                                                            pf::MediaTime after,
                                                                            SeekCompletion completion) {
    pf::Ref<PFPlayerItem> protectedThis(this);
    // This has to come before the new completion is stored, or the new seek would be reported as
    // failed at once.
    finishSeek(false);  // the seek under way, if any, is superseded
    if (!time.isNumeric() || _status == PFPlayerItemStatusFailed) {
        if (completion) pf::RunLoop::performOnMainThread([completion] { completion(false); });
        return;
    }
    _seekCompletion = std::move(completion);
    // Clearing the end mark frees the reported position from the end and lets the end be announced
    // again.
    _ended = false;
    _shownMetadataTime.reset();  // from the new position on, the stream's tags count again
    if (_status != PFPlayerItemStatusReadyToPlay || !_pipeline) {
        _pendingSeekTime = time;
        _pendingBefore = before;
        _pendingAfter = after;
        // Until the stored seek is replayed, currentTime already answers with its target.
        _lastTime = time;
        return;
    }
    if (!_seekable) {
        finishSeek(false);
        return;
    }
    // The target is kept within the media: with a duration of 60 s, 75 becomes 60 and -3 becomes
    // 0. A stored seek gets this treatment when it is replayed, as the duration may not be known
    // earlier.
    if (_duration.isNumeric() && time > _duration) time = _duration;
    if (time < pf::MediaTime::zero()) time = pf::MediaTime::zero();
    // Both are set before the pipeline is called, so a finish reported during the call is accepted
    // and the target is already visible.
    _seekInFlight = true;
    _lastTime = time;
    _pipeline->seekToTime(time, before, after);
}

// Turns the date into an offset from the start date and seeks there with zero tolerance. With a
// start at second 1000 of the reference clock, a date at 1090 seeks to 90 s and one at 940 to 0.
// Without a start date it returns false and the completion is not called.
bool PFPlayerItem::seekToDateCompletionHandler(pf::Date date, SeekCompletion completion) {
    std::optional<pf::Date> start = _initialDate ? _initialDate : (_streamDate ? _streamDate : _initialEstimatedDate);
    if (!start) return false;
    double offset = date.timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate();
    seekToTimeToleranceBeforeToleranceAfterCompletionHandler(pf::MediaTime::makeWithSeconds(std::max(0.0, offset)),
                                                             pf::MediaTime::zero(), pf::MediaTime::zero(),
                                                             std::move(completion));
    return true;
}

void PFPlayerItem::setForwardPlaybackEndTime(pf::MediaTime time) {
    _forwardEndTime = time;
    // The time is stored as well, so a pipeline made later receives it in prepareForPlayback.
    if (_pipeline) _pipeline->setPlaybackEndTime(time);
}

void PFPlayerItem::cancelPendingSeeks() {
    // The stored target goes first: the completion called next may start a new seek, whose target
    // must not be wiped.
    _pendingSeekTime.reset();
    finishSeek(false);
}

void PFPlayerItem::finishSeek(bool finished) {
    _seekInFlight = false;
    // The completion is moved out and its slot emptied before it runs, so it can start another
    // seek and cannot be called twice.
    SeekCompletion completion = std::move(_seekCompletion);
    _seekCompletion = nullptr;
    if (completion) completion(finished);
}

void PFPlayerItem::setLoudnessInfoMediaKind(std::string kind) {
    // The value is stored first, because the pipeline is told only that something changed and not
    // what.
    _loudnessMediaKind = std::move(kind);
    if (_pipeline) _pipeline->loudnessChanged();
}

void PFPlayerItem::setSoundCheckVolumeNormalization(float dB) {
    _soundCheckNormalization = dB;
    if (_pipeline) _pipeline->loudnessChanged();
}

void PFPlayerItem::attachToPlayer(PFPlayer* player) {
    // The player must be known before preparing, since choosing the renditions may consult its
    // selection criteria.
    _player = player;
    prepareForPlayback();
}

void PFPlayerItem::prepareForPlayback() {
    // An item with a pipeline keeps it, and one that has failed is not tried again.
    if (_pipeline || _status == PFPlayerItemStatusFailed) return;
    _pipeline = pf::MediaPipeline::make(this, this);
    _failedToPlayToEnd = false;
    if (!_pipeline) {
        fail(pf::Error::withDescription(PFMediaErrorDomain, PFMediaErrorNotPlayable, "The media cannot be played here."));
        return;
    }
    // Held apart from the pipeline, so the logs can still be read after the item has left its
    // player.
    _loadContext = _pipeline->loadContext();
    // An end time set before there was a pipeline reaches it here.
    _pipeline->setPlaybackEndTime(_forwardEndTime);
    // A rendition chosen (or preferred) before the item opens plays from the start.
    for (const char* characteristic : {PFMediaCharacteristicAudible, PFMediaCharacteristicLegible})
        if (pf::Ref<PFMediaSelectionGroup> group = _asset->mediaSelectionGroupForMediaCharacteristic(characteristic))
            if (pf::Ref<PFMediaSelectionOption> option = selectedMediaOptionInMediaSelectionGroup(group.get());
                option && option->trackIndex() < 0)
                applySelection(group.get());
    // The startup time counts from this point to the ready report, so it is noted before
    // preparation begins.
    _preparedAt = pf::Clock::currentUptime();
    _pipeline->prepare();
}

// Takes the item off its player while keeping status, last position and logs. The position and the
// dropped frame count must be read before the pipeline goes.
void PFPlayerItem::detachFromPlayer() {
    (void)currentTime();  // keep the last position and frame count for whoever reads them later
    if (_pipeline) _droppedVideoFrames = _pipeline->droppedVideoFrames();
    // Cleared before the pipeline and the seeks are shut down, so anything they report on the way
    // does not reach the old player.
    _player = nullptr;
    if (_pipeline) {
        _pipeline->detach();
        _pipeline = nullptr;
    }
    _rate = 0;
    // With the pipeline already gone, a completion that seeks again has its target stored instead
    // of sent to the old engine.
    cancelPendingSeeks();
    if (_metadataTimer) _metadataTimer->invalidate();
    _metadataTimer = nullptr;
}

void PFPlayerItem::applyRate(double rate) {
    // The start date is taken at the first change from 0 to a playing rate and then kept; a
    // default date stands for not yet started.
    if (rate != 0 && _rate == 0 && _playbackStartDate == pf::Date()) _playbackStartDate = pf::Date::now();
    _rate = rate;
    // Before the item is ready the rate is only remembered, and pipelineDidBecomeReady passes it
    // on. At the end of the media the engine is not told.
    if (_pipeline && _status == PFPlayerItemStatusReadyToPlay && !_ended) _pipeline->setRate(rate);
}

void PFPlayerItem::applyVolume(float volume, bool muted) {
    // Volume is not remembered by the item. Without a pipeline the values are dropped, and the
    // player gives them again after attaching.
    if (!_pipeline) return;
    _pipeline->setVolume(volume);
    _pipeline->setMuted(muted);
}

// Fills in tracks, duration, ranges and selections first and changes the status afterwards, so
// whoever waits for the status finds the rest in place. The stored seek and rate go to the engine
// after that. Only an item of unknown status gets through; a repeated report is ignored.
void PFPlayerItem::pipelineDidBecomeReady(pf::MediaTime duration, std::vector<pf::MediaTrackInfo> infos,
                                          bool seekable) {
    if (_status != PFPlayerItemStatusUnknown) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    // The asset's own tracks, when it has loaded them, know their formats; the engine only
    // counts streams by kind.
    std::vector<pf::Ref<PFPlayerItemTrack>> tracks;
    bool assetKnowsTracks = _asset->statusOfValueForKeyError("tracks") == PFKeyValueStatusLoaded;
    // Streams are paired with the asset's tracks by their order within a kind. If the engine
    // reports one video and two audio streams and the asset knows one of each, the second audio
    // stream gets a track made here, with ID 100.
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
        pf::Size size{double(info.width), double(info.height)};
        if (size.width > 0 && size.height > 0) {
            // The engine's size only fills a gap and does not replace one the asset already knows.
            // The first enabled video stream with a size also sets the presentation size.
            if (assetTrack->naturalSize().width <= 0) assetTrack->setNaturalSize(size);
            if (info.enabled && info.mediaType == PFMediaTypeVideo && _presentationSize.width <= 0) _presentationSize = size;
        }
        tracks.push_back(pf::make<PFPlayerItemTrack>(assetTrack, info.enabled));
    }
    _seekable = seekable;
    _startupTime = pf::Clock::currentUptime() - _preparedAt;
    changeValueForKey("tracks", [&] { _tracks = std::move(tracks); });
    // Nothing is assigned in this block: the answer is worked out from the tracks, which have just
    // been replaced, and only the notice is needed.
    changeValueForKey("hasEnabledVideo", [] {});
    changeValueForKey("canPlayFastForward", [] {});
    pipelineDurationChanged(duration);
    if (_duration.isNumeric()) {
        // A known duration counts as loaded from start to end, and as seekable only if the engine
        // says so.
        auto whole = std::vector<pf::MediaTimeRange>{{pf::MediaTime::zero(), _duration}};
        if (seekable) changeValueForKey("seekableTimeRanges", [&] { _seekableTimeRanges = whole; });
        changeValueForKey("loadedTimeRanges", [&] { _loadedTimeRanges = whole; });
    }
    // Runs after the whole ranges are set, because a playlist still growing must replace them with
    // an indefinite duration and its own range.
    applyPlaylistFacts();
    applySelectionsOnceReady();
    changeValueForKey("status", [&] { _status = PFPlayerItemStatusReadyToPlay; });
    // Until a stream reports its buffer, what is there is taken to be enough.
    setBufferFlags(true, true, false);
    // A status observer may have detached the item by now, so the pipeline is tested again.
    if (_pendingSeekTime && _pipeline) {
        pf::MediaTime target = *_pendingSeekTime;
        _pendingSeekTime.reset();
        // Taken out before the replay, since the seek method begins by reporting any stored
        // completion as not finished.
        SeekCompletion completion = std::move(_seekCompletion);
        _seekCompletion = nullptr;
        seekToTimeToleranceBeforeToleranceAfterCompletionHandler(target, _pendingBefore, _pendingAfter,
                                                                 std::move(completion));
    }
    if (_pipeline) _pipeline->setRate(_rate);
    if (_player) _player->currentItemTimeDidJump();
    updateTimedMetadata();
}

// Before the item is ready an error ends it: the status becomes failed and a waiting seek is told
// false. After that point the status stays, and a notification carries the error instead.
void PFPlayerItem::fail(pf::Ref<pf::Error> error) {
    pf::Ref<PFPlayerItem> protectedThis(this);
    if (_status == PFPlayerItemStatusReadyToPlay) {
        // One breakage makes the engine report several errors (the element, then the stream it
        // starves); the item failed to play to its end once.
        if (_failedToPlayToEnd) return;
        _failedToPlayToEnd = true;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            PFPlayerItemFailedToPlayToEndTimeNotification, this,
            pf::Value::dictionary({{PFPlayerItemFailedToPlayToEndTimeErrorKey, pf::Ref<pf::Object>(error)}}));
        return;
    }
    if (_status == PFPlayerItemStatusFailed) return;
    // The error is in place before the status changes, so an observer of the status can read it at
    // once.
    _error = std::move(error);
    finishSeek(false);
    changeValueForKey("status", [&] { _status = PFPlayerItemStatusFailed; });
}

void PFPlayerItem::pipelineDidFail(pf::Ref<pf::Error> error) { fail(std::move(error)); }

void PFPlayerItem::pipelineDidReachEnd() {
    // The end is announced once; a seek clears the mark and allows it again.
    if (_ended || _status != PFPlayerItemStatusReadyToPlay) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    // Marked before anyone is told, so handlers that ask for the time get the end position.
    _ended = true;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemDidPlayToEndTimeNotification, this);
    // The player acts after the notification, and is looked up only now because a handler may have
    // detached the item.
    if (_player) _player->currentItemDidPlayToEnd(this);
}

// At 100 percent the buffer is full and likely to keep up, at 0 it is empty, and at 40 none of the
// three flags is set. A stall is the step from likely to not likely while playing, so further low
// reports in the same gap do not count again.
void PFPlayerItem::pipelineBufferingChanged(int percent) {
    if (_status != PFPlayerItemStatusReadyToPlay) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    bool wasLikely = _likelyToKeepUp;
    setBufferFlags(percent >= 100, percent >= 100, percent <= 0);
    if (wasLikely && !_likelyToKeepUp && _rate != 0 && !_ended) {
        // A stall belongs to the variant that was playing.
        size_t variant = _notedVariants > 0 ? _notedVariants - 1 : 0;
        // With three variants noted the stall goes to index 2, and variants without an entry so
        // far are filled in with 0.
        if (_stallsInVariant.size() <= variant) _stallsInVariant.resize(variant + 1, 0);
        ++_stallsInVariant[variant];
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemPlaybackStalledNotification, this);
    }
}

// The flags are compared one by one, so a buffer going from 40 to 60 percent sends no notices.
void PFPlayerItem::setBufferFlags(bool likely, bool full, bool empty) {
    if (likely != _likelyToKeepUp) changeValueForKey("playbackLikelyToKeepUp", [&] { _likelyToKeepUp = likely; });
    if (full != _bufferFull) changeValueForKey("playbackBufferFull", [&] { _bufferFull = full; });
    if (empty != _bufferEmpty) changeValueForKey("playbackBufferEmpty", [&] { _bufferEmpty = empty; });
}

void PFPlayerItem::pipelineDurationChanged(pf::MediaTime duration) {
    // An invalid duration, or any duration for a stream marked as open-ended, is reported as
    // indefinite, so the engine cannot put an end on a growing playlist.
    if (!duration.isValid() || _openEnded) duration = pf::MediaTime::indefinite();
    if (duration == _duration) return;
    changeValueForKey("duration", [&] { _duration = duration; });
}

void PFPlayerItem::pipelineSeekDidFinish() {
    // A finish arriving after the seek was cancelled has nothing to complete and is ignored.
    if (!_seekInFlight) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    // Ending the seek first lets currentTime read the engine again, so the time observers called
    // next get the position reached.
    finishSeek(true);
    if (_player) _player->currentItemTimeDidJump();
}

// Every key announced through changeValueForKey in these methods is answered here; a new one needs
// its line as well. Other keys go to the base class.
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

namespace {

// A transfer is good without an error domain and with a nonzero status below 400: 206 passes, 404
// does not, and 0 counts as bad.
bool isGoodTransfer(const pf::MediaLoadContext::Transfer& t) {
    return t.errorDomain.empty() && t.statusCode < 400 && t.statusCode != 0;
}

// The loads of one variant of a stream, from the fetch of its playlist to the next variant's.
struct VariantPeriod {
    // These point into the vector given to splitByVariant, which must stay alive and unchanged
    // while the periods are in use.
    std::vector<const pf::MediaLoadContext::Transfer*> transfers;
    double indicatedBitrate = 0;
};

// Groups good transfers by the variant being loaded. A playlist with a known variant address opens
// a new period only when it differs from the current one. Loading master, low, segment, high,
// segment gives two periods, the master counting toward low; a later return to low opens a third.
// Reloading the same playlist opens none, and there is at least one period even with no transfers.
std::vector<VariantPeriod> splitByVariant(const std::vector<pf::MediaLoadContext::Transfer>& transfers,
                                          const pf::MediaLoadContext::PlaylistFacts& facts) {
    std::vector<VariantPeriod> periods(1);
    std::string variant;
    for (const auto& t : transfers) {
        if (!isGoodTransfer(t)) continue;
        if (t.isPlaylist) {
            auto found = facts.bandwidthOfVariant.find(t.url.absoluteString());
            if (found != facts.bandwidthOfVariant.end() && found->first != variant) {
                if (!variant.empty()) periods.emplace_back();
                variant = found->first;
                periods.back().indicatedBitrate = double(found->second);
            }
        }
        periods.back().transfers.push_back(&t);
    }
    return periods;
}

}  // namespace

// Compares counts of good and bad transfers with those seen last time, so several arriving
// together give one notification of each kind. Playlist facts and metadata are taken in before the
// notifications go out.
void PFPlayerItem::pipelineLoadsChanged() {
    if (!_loadContext) return;
    pf::Ref<PFPlayerItem> protectedThis(this);
    auto transfers = _loadContext->transfers();
    size_t good = 0, bad = 0;
    for (const auto& t : transfers) ++(isGoodTransfer(t) ? good : bad);
    applyPlaylistFacts();
    takeTimedMetadata();
    if (good != _notedTransfers) {
        _notedTransfers = good;
        // A move to another variant of the stream is a change of the item's tracks.
        size_t variants = splitByVariant(transfers, _loadContext->playlistFacts()).size();
        if (variants != _notedVariants) {
            // The first count is only noted; tracks are announced as changed when a later count
            // differs from it.
            bool switched = _notedVariants > 0;
            _notedVariants = variants;
            if (switched) changeValueForKey("tracks", [] {});
        }
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemNewAccessLogEntryNotification, this);
    }
    if (bad != _notedErrors) {
        _notedErrors = bad;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(PFPlayerItemNewErrorLogEntryNotification, this);
    }
}

void PFPlayerItem::applyPlaylistFacts() {
    if (!_loadContext) return;
    pf::MediaLoadContext::PlaylistFacts facts = _loadContext->playlistFacts();
    // The first program date seen is kept, as it is what dates are measured from; later playlists
    // do not move it.
    if (facts.programDateTime && !_streamDate) _streamDate = facts.programDateTime;
    const bool withoutIFrames = facts.sawMediaPlaylist && !facts.sawIFrameVariant;
    if (withoutIFrames != _hlsWithoutIFrames)
        changeValueForKey("canPlayFastForward", [&] { _hlsWithoutIFrames = withoutIFrames; });
    // What follows is for a playlist without an end mark. Plain files and complete playlists keep
    // the duration and ranges the engine gave.
    if (!facts.sawMediaPlaylist || facts.endList) return;
    // A playlist still growing: no end yet, and what can be sought grows with it.
    _openEnded = true;
    if (_duration != pf::MediaTime::indefinite())
        changeValueForKey("duration", [&] { _duration = pf::MediaTime::indefinite(); });
    if (_status == PFPlayerItemStatusFailed) return;
    // The range starts at 0 and reaches the playlist's present length: when that goes from 18 to
    // 24 s, so does the end. The comparison below keeps a reload without growth from sending a
    // notice.
    pf::MediaTimeRange range{pf::MediaTime::zero(), pf::MediaTime::makeWithSeconds(facts.mediaPlaylistDuration)};
    if (_seekableTimeRanges.size() != 1 || !(_seekableTimeRanges[0] == range))
        changeValueForKey("seekableTimeRanges", [&] { _seekableTimeRanges = {range}; });
}

// Reads only tags newer than the last one noted, and moves that mark forward in the same call. The
// caller must have checked the load context.
void PFPlayerItem::takeTimedMetadata() {
    auto tags = _loadContext->timedMetadataAfter(_notedTimedTags, &_notedTimedTags);
    if (tags.empty()) return;
    for (auto& tag : tags) {
        auto reading = pf::readID3Tag(tag.bytes);
        if (reading.items.empty()) continue;
        for (auto& item : reading.items) item->setTime(pf::MediaTime::makeWithSeconds(tag.time));
        PendingMetadata pending{tag.time, std::move(reading.items)};
        // The list stays sorted by time. A tag with the same time as another goes behind it, so
        // the one that arrived later is the one shown.
        auto at = std::upper_bound(_pendingMetadata.begin(), _pendingMetadata.end(), pending.time,
                                   [](double time, const PendingMetadata& p) { return time < p.time; });
        _pendingMetadata.insert(at, std::move(pending));
    }
    updateTimedMetadata();
}

// Segments arrive ahead of playback; their tags take effect when the position reaches them.
void PFPlayerItem::updateTimedMetadata() {
    // Tags that arrive before the item is ready stay queued, and the ready report comes back here.
    if (_status != PFPlayerItemStatusReadyToPlay || _pendingMetadata.empty()) {
        if (_pendingMetadata.empty() && _metadataTimer) {
            _metadataTimer->invalidate();
            _metadataTimer = nullptr;
        }
        return;
    }
    // Within a poll of the position: a tag is never shown more than that early.
    constexpr double kPollInterval = 0.1;
    double now = currentTime().seconds();
    if (!std::isfinite(now)) now = 0;
    // Half a poll is added to the position: at 10.0 s a tag at 10.05 is taken and one at 10.06
    // waits.
    auto reached = std::upper_bound(_pendingMetadata.begin(), _pendingMetadata.end(), now + kPollInterval / 2,
                                    [](double time, const PendingMetadata& p) { return time < p.time; });
    if (reached != _pendingMetadata.begin()) {
        pf::Ref<PFPlayerItem> protectedThis(this);
        // Only the newest tag reached is shown. If tags wait at 4, 6 and 8 s and the position is
        // 9, the one at 8 appears and the other two are dropped.
        const PendingMetadata& latest = *std::prev(reached);
        // A tag of a time already passed by the one shown (a segment loaded again) changes nothing.
        if (!_shownMetadataTime || latest.time > *_shownMetadataTime) {
            _shownMetadataTime = latest.time;
            pf::Value items = pf::Value::array();
            for (const auto& item : latest.items) items.append(pf::Ref<pf::Object>(item));
            // The items were copied out above because this ends the life of the entry they came
            // from. Erasing before the notice also means an observer that leads back here does not
            // meet the same tags again.
            _pendingMetadata.erase(_pendingMetadata.begin(), reached);
            changeValueForKey("timedMetadata", [&] { _timedMetadata = std::move(items); });
        } else {
            _pendingMetadata.erase(_pendingMetadata.begin(), reached);
        }
    }
    // The timer runs only while tags are waiting and there is a pipeline to move the position.
    if (_pendingMetadata.empty()) {
        if (_metadataTimer) _metadataTimer->invalidate();
        _metadataTimer = nullptr;
    } else if (!_metadataTimer && _pipeline) {
        _metadataTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
            kPollInterval, this, &PFPlayerItem::metadataTimerFired, pf::Value(), true);
    }
}

void PFPlayerItem::metadataTimerFired(pf::Timer*) { updateTimedMetadata(); }

// Builds the log anew on each call, with one event for each variant period. It gives null when
// there is no load context or no transfer yet.
pf::Ref<PFPlayerItemAccessLog> PFPlayerItem::accessLog() const {
    if (!_loadContext) return nullptr;
    auto transfers = _loadContext->transfers();
    if (transfers.empty()) return nullptr;
    pf::MediaLoadContext::PlaylistFacts facts = _loadContext->playlistFacts();
    // The count is refreshed while the engine exists; afterwards the one saved on detaching is
    // used.
    if (_pipeline) _droppedVideoFrames = _pipeline->droppedVideoFrames();
    double watched = currentTime().seconds();
    if (!std::isfinite(watched)) watched = 0;
    std::string lastAddress;
    std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> events;
    std::vector<VariantPeriod> periods = splitByVariant(transfers, facts);
    for (size_t index = 0; index < periods.size(); ++index) {
        const VariantPeriod& period = periods[index];
        bool last = index + 1 == periods.size();
        auto event = pf::make<PFPlayerItemAccessLogEvent>();
        if (auto* urlAsset = dynamic_cast<PFURLAsset*>(_asset.get())) event->URI = urlAsset->URL().URLWithoutFragment().absoluteString();
        event->playbackSessionID = _sessionID;
        // Before playback has started, the present moment stands in for the start date.
        event->playbackStartDate = _playbackStartDate == pf::Date() ? pf::Date::now() : _playbackStartDate;
        event->playbackType = facts.sawMediaPlaylist ? (facts.endList ? "VOD" : "LIVE") : "FILE";
        event->indicatedBitrate = period.indicatedBitrate;
        // The start belongs to the first variant; the engine counts frames for all of them.
        if (index == 0) event->startupTime = _startupTime;
        if (index < _stallsInVariant.size()) event->numberOfStalls = _stallsInVariant[index];
        if (last) event->numberOfDroppedVideoFrames = int(_droppedVideoFrames);
        std::vector<double> rates;
        for (const auto* t : period.transfers) {
            ++event->numberOfMediaRequests;
            // A load from the cache counts as a request but adds nothing to bytes, times, segments
            // or rates, which describe the network alone.
            if (t->fromCache) continue;
            event->numberOfBytesTransferred += int64_t(t->bytes);
            event->transferDuration += t->seconds;
            if (!t->serverAddress.empty()) {
                // The last address carries over from one period to the next, so a change of server
                // at a variant switch is counted in the later event.
                if (!lastAddress.empty() && t->serverAddress != lastAddress) ++event->numberOfServerAddressChanges;
                lastAddress = t->serverAddress;
                event->serverAddress = lastAddress;
            }
            // Playlists have added to the bytes and transfer time by now, but they are not
            // segments and give no rate sample.
            if (t->isPlaylist) continue;
            ++event->numberOfSegmentsDownloaded;
            auto d = facts.segmentDurations.find(t->url.absoluteString());
            if (d != facts.segmentDurations.end()) event->segmentsDownloadedDuration += d->second;
            if (t->seconds > 0) {
                // Bytes become bits per second: 1,500,000 bytes in 2 s give 6,000,000. Loads with
                // no measured time are left out, which avoids dividing by zero.
                rates.push_back(double(t->bytes) * 8 / t->seconds);
                event->currentObservedBitrate = rates.back();
            }
        }
        // A period served wholly from the cache takes the last address used before it.
        if (event->serverAddress.empty()) event->serverAddress = lastAddress;
        // Earlier variants were watched for what they delivered; the rest is the current one's.
        event->durationWatched = last ? watched : std::min(watched, event->segmentsDownloadedDuration);
        // Watched time is dealt out in order: of 50 s watched, a first variant that delivered 18 s
        // gets 18 and the last gets 32. If only 10 s were watched, the first gets 10 and the last
        // 0.
        watched -= event->durationWatched;
        if (event->transferDuration > 0) event->observedBitrate = double(event->numberOfBytesTransferred) * 8 / event->transferDuration;
        if (!rates.empty()) {
            double mean = 0, min = rates[0], max = rates[0];
            for (double r : rates) {
                mean += r;
                min = std::min(min, r);
                max = std::max(max, r);
            }
            mean /= double(rates.size());
            double variance = 0;
            for (double r : rates) variance += (r - mean) * (r - mean);
            event->observedMaxBitrate = max;
            event->observedMinBitrate = min;
            // This is the sample deviation, dividing by one less than the count. Rates of 4 and 6
            // Mbit/s have a mean of 5 and squared differences adding up to 2, which gives about
            // 1.41; a single rate gives 0.
            event->observedBitrateStandardDeviation = rates.size() > 1 ? std::sqrt(variance / double(rates.size() - 1)) : 0;
        }
        // A period with no variant bitrate of its own takes the highest bandwidth the playlist
        // lists, if it lists any.
        if (event->indicatedBitrate == 0 && !facts.bandwidths.empty())
            event->indicatedBitrate = double(*std::max_element(facts.bandwidths.begin(), facts.bandwidths.end()));
        events.push_back(event);
    }
    return pf::make<PFPlayerItemAccessLog>(std::move(events));
}

// Makes one event for each transfer that isGoodTransfer rejects, and gives null when there are
// none.
pf::Ref<PFPlayerItemErrorLog> PFPlayerItem::errorLog() const {
    if (!_loadContext) return nullptr;
    std::vector<pf::Ref<PFPlayerItemErrorLogEvent>> events;
    for (const auto& t : _loadContext->transfers()) {
        if (isGoodTransfer(t)) continue;
        auto event = pf::make<PFPlayerItemErrorLogEvent>();
        event->date = t.date;
        event->URI = t.url.URLWithoutFragment().absoluteString();
        event->serverAddress = t.serverAddress;
        event->playbackSessionID = _sessionID;
        // With no error domain the failure is the server's answer, so a 404 is logged as 404 under
        // the HTTP status domain. Otherwise the transfer's own code and domain are used.
        event->errorStatusCode = t.errorDomain.empty() ? t.statusCode : t.errorCode;
        event->errorDomain = t.errorDomain.empty() ? "PFHTTPStatusDomain" : t.errorDomain;
        event->errorComment = t.errorComment;
        events.push_back(event);
    }
    if (events.empty()) return nullptr;
    return pf::make<PFPlayerItemErrorLog>(std::move(events));
}

PFPlayerItem::PlayabilityMetrics PFPlayerItem::playabilityMetrics() const {
    PlayabilityMetrics metrics;
    auto log = accessLog();
    if (!log) return metrics;
    // A log that exists has at least one event, so taking the first needs no check. The figures
    // therefore describe the first variant only.
    const auto& event = log->events().front();
    // This is in bytes per second, unlike the bitrates in the log.
    if (event->transferDuration > 0) metrics.measuredBytesPerSecond = double(event->numberOfBytesTransferred) / event->transferDuration;
    metrics.remoteIPAddress = event->serverAddress;
    if (_likelyToKeepUp) metrics.estimatedTimeToLikelyToKeepUp = 0;
    return metrics;
}

// Without a load context the dictionary is empty. With one the lists are present even when they
// hold nothing, while the program date appears only if the playlist gave one.
pf::Value PFPlayerItem::playlistInfo() const {
    pf::Value info = pf::Value::dictionary();
    if (!_loadContext) return info;
    auto facts = _loadContext->playlistFacts();
    pf::Value bandwidths = pf::Value::array(), media = pf::Value::array(), session = pf::Value::array();
    for (int64_t b : facts.bandwidths) bandwidths.append(b);
    for (const auto& m : facts.media) media.append(m);
    for (const auto& d : facts.sessionData) session.append(d);
    info.setObjectForKey(bandwidths, "BANDWIDTH");
    info.setObjectForKey(media, "EXT-X-MEDIA");
    info.setObjectForKey(session, "EXT-X-SESSION-DATA");
    info.setObjectForKey(facts.endList, "EXT-X-ENDLIST");
    if (facts.programDateTime) info.setObjectForKey(*facts.programDateTime, "EXT-X-PROGRAM-DATE-TIME");
    return info;
}

void PFPlayerItem::pipelineDidProduceFrame(pf::Ref<pf::Image> frame) {
    // Frames that arrive while no player holds the item are dropped.
    if (_player) _player->currentItemDidProduceFrame(std::move(frame));
}

// Records an explicit choice and applies it. An option that is not in the group, by identity or
// equality, is ignored.
void PFPlayerItem::selectMediaOptionInMediaSelectionGroup(pf::Ref<PFMediaSelectionOption> option,
                                                          PFMediaSelectionGroup* group) {
    if (!group) return;
    if (!option) {
        // No option is a choice only where the group allows nothing to play.
        if (!group->allowsEmptySelection()) return;
    } else if (std::none_of(group->options().begin(), group->options().end(),
                            [&](const auto& o) { return o.get() == option.get() || o->isEqual(*option); })) {
        return;
    }
    _selectedOptions[group->characteristic()] = option;  // null: nothing plays
    applySelection(group);
}

void PFPlayerItem::selectMediaOptionAutomaticallyInMediaSelectionGroup(PFMediaSelectionGroup* group) {
    if (!group) return;
    // Removing the entry differs from storing null: a missing entry means an automatic choice, a
    // null one means nothing plays.
    _selectedOptions.erase(group->characteristic());
    applySelection(group);
}

// An explicit choice comes first, even when it is null. After that come the player's criteria, if
// it applies them automatically and an option matches, and last the group's default.
pf::Ref<PFMediaSelectionOption> PFPlayerItem::selectedMediaOptionInMediaSelectionGroup(PFMediaSelectionGroup* group) const {
    if (!group) return nullptr;
    auto it = _selectedOptions.find(group->characteristic());
    if (it != _selectedOptions.end()) return it->second;
    if (_player && _player->appliesMediaSelectionCriteriaAutomatically())
        if (pf::Ref<PFMediaSelectionCriteria> criteria = _player->mediaSelectionCriteriaForMediaCharacteristic(group->characteristic()))
            if (pf::Ref<PFMediaSelectionOption> chosen = group->optionMatchingCriteria(*criteria)) return chosen;
    return pf::Ref<PFMediaSelectionOption>(group->defaultOption());
}

void PFPlayerItem::mediaSelectionCriteriaDidChange(const std::string& characteristic) {
    // An explicit choice outranks the criteria, so a change in them makes no difference here.
    if (_selectedOptions.count(characteristic)) return;
    if (pf::Ref<PFMediaSelectionGroup> group = _asset->mediaSelectionGroupForMediaCharacteristic(characteristic))
        applySelection(group.get());
}

void PFPlayerItem::applySelectionsOnceReady() {
    for (const char* characteristic : {PFMediaCharacteristicAudible, PFMediaCharacteristicLegible}) {
        pf::Ref<PFMediaSelectionGroup> group = _asset->mediaSelectionGroupForMediaCharacteristic(characteristic);
        if (!group) continue;
        // The stream starts on the group's default; only another choice needs telling.
        pf::Ref<PFMediaSelectionOption> chosen = selectedMediaOptionInMediaSelectionGroup(group.get());
        // An explicit choice is passed on even when it equals the default.
        if (_selectedOptions.count(characteristic) || chosen.get() != group->defaultOption()) applySelection(group.get());
    }
}

// Sends the current choice to the engine in one of two ways: by track index, or by rendition
// address when the index is negative. Without a pipeline nothing is sent, and the choice is looked
// up again when one is prepared and ready.
void PFPlayerItem::applySelection(PFMediaSelectionGroup* group) {
    if (!_pipeline) return;
    pf::Ref<PFMediaSelectionOption> option = selectedMediaOptionInMediaSelectionGroup(group);
    std::string type = group->characteristic() == PFMediaCharacteristicAudible ? PFMediaTypeAudio : PFMediaTypeSubtitle;
    // With no option the index is -1, which goes to selectTrack below as the choice of no track.
    // An option with a negative index takes the rendition path instead.
    int index = option ? option->trackIndex() : -1;
    if (option && index < 0) {
        // A rendition of a master playlist: the chosen one's playlist is read and played.
        if (!option->renditionURL().empty())
            _pipeline->selectRendition(type == PFMediaTypeAudio ? "AUDIO" : "SUBTITLES", option->renditionGroupID(),
                                       option->renditionURL());
        return;
    }
    _pipeline->selectTrack(type, index);
}
