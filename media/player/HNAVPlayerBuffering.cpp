// The engine core's buffering: the item's buffer flags and loaded ranges turned into events and
// notifications, the quality-of-service report of an item that stops being current, and the
// recovery of a streamed download that stopped growing through a short-lived second player.
#include "media/player/HNAVPlayer.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/reporting/KRXQualityOfServiceInfo.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationQueue.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXLog.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"
#include "ui/core/foundation/GXStateMachine.h"

#include <cmath>

namespace E = HNAVEvent;

namespace {

// Platform callbacks about the current item enter here and leave as state machine events or queued
// notifications. Loaded ranges are merged into _aggregateBufferedRange, and with the workaround
// switched on its end is compared before and after each merge to decide whether the stall timer is
// started, restarted or stopped. When that timer fires it posts QUILSDownloadStalled. A recovery
// attempt then runs from _restartFirehoseByCreatingDummyPlayer through the status handler and a
// seek to _finishDummyPlayer, which posts SetElapsedTime. Block callbacks hold the player weakly,
// and _dropDummyPlayer clears whatever an attempt left behind.
constexpr double kStalledTimerFirstInterval = 45.0;
constexpr double kStalledTimerGrowingInterval = 105.0;
constexpr double kOfflineRetryInterval = 60.0;
constexpr double kDummySeekMargin = 5.0;
// Nothing else bounds the wait for a dummy that never becomes ready; the machine would stay
// waiting for it while the real player stands still.
constexpr double kDummyReadyTimeout = 30.0;

bool isUsable(const pf::MediaTimeRange& range) {
    return range.isValid() && range.start.isNumeric() && range.duration.isNumeric();
}

// The usable range with the greatest start (the first of equal starts), or the empty range at
// zero.
pf::MediaTimeRange rightMostRange(const pf::Value& list) {
    // This start value is only a placeholder, which is why found is tracked apart from it: a first
    // range starting at 0 would not compare greater than zero and would be lost. With starts 0, 30
    // and 12 the result is the range at 30.
    pf::MediaTimeRange best = pf::MediaTimeRange::zero();
    bool found = false;
    for (const pf::Value& value : list.arrayValue()) {
        pf::MediaTimeRange range = pf::MediaTimeRange::makeFromDictionary(value);
        if (!isUsable(range)) continue;
        if (!found || pf::MediaTime::compare(range.start, best.start) > 0) {
            best = range;
            found = true;
        }
    }
    return best;
}

// An indefinite or invalid time counts as 0 here, so sums of start and duration stay finite.
double secondsOrZero(const pf::MediaTime& time) { return time.isNumeric() ? time.seconds() : 0.0; }

std::string logText(const pf::Bytes& data) { return std::string(data.begin(), data.end()); }

}  // namespace

// Buffer flags.

void HNAVPlayer::_playbackBufferFullDidChange(bool full) {
    if (full) postEvent(E::SufficientBuffer);
}

void HNAVPlayer::_playbackLikelyToKeepUpDidChange(bool likely) {
    if (!likely) return;
    // Zero means no time has been taken yet. Later changes to likely keep the first moment but
    // still post the event.
    if (_playbackLikelyToKeepUpTime == 0)
        _playbackLikelyToKeepUpTime = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
    postEvent(E::SufficientBuffer);
}

void HNAVPlayer::_playbackBufferEmptyDidChange(bool empty) {
    if (!empty) return;
    // The timer is cancelled before the event goes out, so it cannot fire afterwards for a stop
    // that the empty buffer already accounts for.
    if (_unexpectedZeroRateTimer) _unexpectedZeroRateTimer->invalidate();
    _unexpectedZeroRateTimer = nullptr;
    postEvent(E::BufferEmpty);
}

// Loaded and seekable ranges.

void HNAVPlayer::_loadedTimeRangesDidChange(const pf::Value& ranges) {
    if (!itemIsReady()) return;
    pf::MediaTimeRange latest = rightMostRange(ranges);
    // An empty list and a list without usable ranges both arrive here as the zero range. The
    // aggregate then stays as it was and no notification is sent.
    if (!latest.duration.isNumeric() || latest.duration.seconds() == 0) {
        _KRXLog(5, kKRXSystemLog, "HNAVPlayer: Our loaded time ranges were empty");
        return;
    }
    if (_aggregateBufferedRange.intersection(latest).isEmpty()) {
        // A new span: the first load after a change of item or a seek into unbuffered media.
        _aggregateBufferedRange = latest;
    } else {
        // The old end has to be read before the merge overwrites the aggregate. A union never
        // moves the end back: 0–40 merged with 30–35 still ends at 40, which counts as no growth.
        double oldEnd = secondsOrZero(_aggregateBufferedRange.start) + secondsOrZero(_aggregateBufferedRange.duration);
        _aggregateBufferedRange = _aggregateBufferedRange.unionWith(latest);
        if (_shouldUseWorkaroundForStalledDownload)
            _followStalledDownloadFromEdgeToEdge(oldEnd, secondsOrZero(_aggregateBufferedRange.start) +
                                                             secondsOrZero(_aggregateBufferedRange.duration));
    }
    enqueue(GXMediaPlayerBufferingProgressChanged);

    if (!bufferedRangeIsSubset()) return;
    pf::IRef<GXMediaAsset> asset = media();
    if (!asset) return;
    pf::MediaTime sceneEnd = pf::MediaTime::makeWithSeconds(asset->sceneEndTime(), 1000000);
    // With a scene end of 90, a latest range of 70–95 covers the rest of the scene, so waiting for
    // more data is pointless. A scene end of zero or less does not count as an end.
    if (pf::MediaTime::compare(sceneEnd, pf::MediaTime::zero()) > 0 &&
        pf::MediaTime::compare(latest.end(), sceneEnd) >= 0)
        postEvent(E::SufficientBuffer);
}

// For a total of 600: an end staying at 200 starts the 45 second timer, an end moving from 200 to
// 230 restarts it at 105 seconds, and an old end of 600 stops it. An unknown (NaN) duration also
// ends with no timer running.
void HNAVPlayer::_followStalledDownloadFromEdgeToEdge(double oldEnd, double newEnd) {
    double total = duration();
    if (!std::isnan(total) && oldEnd < total && newEnd == oldEnd) {
        // A running timer is left alone, since rearming it on every unchanged report would keep
        // pushing the deadline away.
        if (_quilsDownloadStalledTimerRef) return;
        _KRXLog(4, kKRXSystemLog,
                "HNAVPlayer: The loaded time ranges did not really change, starting the timer that loads the item anew");
        _scheduleQuilsDownloadStalledTimer(kStalledTimerFirstInterval);
        return;
    }
    if (!std::isnan(total) && oldEnd < total) {
        _KRXLog(5, kKRXSystemLog,
                "HNAVPlayer: The loaded time ranges did change (%f of %f, now %f), restarting the timer with a longer period",
                oldEnd, total, newEnd);
        _scheduleQuilsDownloadStalledTimer(kStalledTimerGrowingInterval);
        return;
    }
    _KRXLog(5, kKRXSystemLog, "HNAVPlayer: The entire video asset is cached, stopping the stalled download timer");
    if (_quilsDownloadStalledTimerRef) _quilsDownloadStalledTimerRef->invalidate();
    _quilsDownloadStalledTimerRef = nullptr;
}

// Replaces any pending timer, so at most one runs, and it fires once.
void HNAVPlayer::_scheduleQuilsDownloadStalledTimer(double seconds) {
    if (_quilsDownloadStalledTimerRef) _quilsDownloadStalledTimerRef->invalidate();
    pf::Weak<HNAVPlayer> weakSelf(this);
    _quilsDownloadStalledTimerRef =
        pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakSelf](pf::Timer*) {
            if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_quilsDownloadStalledTimerFired();
        });
}

void HNAVPlayer::_seekableTimeRangesDidChange(const pf::Value& ranges) {
    // The range is stored even before the item is ready; only the notification waits for that.
    _lastGoodSeekableRange = rightMostRange(ranges);
    if (itemIsReady()) enqueue(GXMediaPlayerBufferingProgressChanged);
}

// Buffering notifications.

void HNAVPlayer::_sendStartBufferingNotification(const pf::MediaTime& time) {
    pf::Value userInfo = pf::Value::dictionary(
        {{GXMediaPlayerBufferingPlayheadLocationKey, pf::Value(time.isNumeric() ? time.seconds() : 0.0)}});
    if (pf::IRef<GXMediaAsset> asset = media()) userInfo.setObjectForKey(pf::Value(asset.object()), GXMediaAssetKey);
    enqueue(GXMediaPlayerStartedBuffering, userInfo);
}

void HNAVPlayer::_sendBufferSufficientToPlayNotification() {
    pf::IRef<GXMediaAsset> asset = media();
    enqueue(GXMediaPlayerBufferSufficientToPlay,
            asset ? pf::Value::dictionary({{GXMediaAssetKey, pf::Value(asset.object())}}) : pf::Value());
}

// Quality of service.

pf::Value HNAVPlayer::_buildQualityOfServiceReport(const PFPlayerItem* item) {
    // A null item gives an empty dictionary, and a log without data gets no key at all.
    pf::Value report = pf::Value::dictionary();
    if (!item) return report;
    if (pf::Ref<PFPlayerItemAccessLog> log = item->accessLog()) {
        pf::Bytes data = log->extendedLogData();
        if (!data.empty()) report.setObjectForKey(pf::Value(logText(data)), "accessLog");
    }
    if (pf::Ref<PFPlayerItemErrorLog> log = item->errorLog()) {
        pf::Bytes data = log->extendedLogData();
        if (!data.empty()) report.setObjectForKey(pf::Value(logText(data)), "errorLog");
    }
    return report;
}

void HNAVPlayer::_sendQualityOfServiceReportNotification() {
    // A player that is going has nobody left to report to as itself.
    if (_deallocating) return;
    // The report is built from _currentItemRef, so it describes the outgoing item only while that
    // field still holds it.
    pf::Value userInfo =
        pf::Value::dictionary({{GXMediaQualityOfServiceReportKey, _buildQualityOfServiceReport(_currentItemRef.get())}});
    if (pf::IRef<GXMediaAsset> asset = media()) userInfo.setObjectForKey(pf::Value(asset.object()), GXMediaAssetKey);
    enqueue(GXMediaPlayerQualityOfServiceReport, userInfo);
}

pf::Ref<pf::Object> HNAVPlayer::qualityOfServiceInfo() const {
    if (!itemIsReady()) return nullptr;
    pf::Ref<PFPlayerItemAccessLog> log = _currentItemRef->accessLog();
    return KRXQualityOfServiceInfo::infoWithAccessLog(log.get());
}

// Recovery of a stalled download.

void HNAVPlayer::_quilsDownloadStalledTimerFired() {
    // A fired timer is spent. Left in the field, it would look like a running one to
    // _followStalledDownloadFromEdgeToEdge, which would then not start another for an unchanged
    // end.
    _quilsDownloadStalledTimerRef = nullptr;
    postEvent(E::QUILSDownloadStalled);
}

// True means an attempt was begun, not that it is still going: a status known at once may finish
// it before the return. False while offline still leaves a timer that posts the stall event again
// in 60 seconds.
bool HNAVPlayer::_restartFirehoseByCreatingDummyPlayer() {
    if (!itemIsReady()) return false;
    // A live item, or one whose length is not known, has no end to read near.
    double total = duration();
    if (std::isnan(total) || total <= 0) return false;
    if (!pf::NetworkUtilities::isInternetAvailable()) {
        _KRXLog(3, kKRXSystemLog,
                "HNAVPlayer: The internet is unavailable, will defer attempting to restart the firehose for %f seconds...",
                kOfflineRetryInterval);
        _scheduleQuilsDownloadStalledTimer(kOfflineRetryInterval);
        return false;
    }
    // Clears an earlier attempt with its observer and timeout before the fields are overwritten,
    // so only one dummy exists at a time.
    _dropDummyPlayer();
    // The dummy gets its own item over the same asset, so its seek and rate do not touch the real
    // player's item.
    _dummyPlayerItem = PFPlayerItem::playerItemWithAsset(_currentItemRef->asset());
    _dummyPlayer = PFPlayer::playerWithPlayerItem(_dummyPlayerItem);
    _dummyPlayerGeneration = _teardownGeneration;
    pf::Weak<HNAVPlayer> weakSelf(this);
    _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, _dummyPlayerItem.get(), "status", [weakSelf](const pf::Value&) {
        if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_dummyPlayerItemStatusHasChanged();
    });
    _dummyPlayerTimeoutTimer =
        pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kDummyReadyTimeout, false, [weakSelf](pf::Timer*) {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (!player) return;
            player->_dummyPlayerTimeoutTimer = nullptr;
            _KRXLog(3, kKRXSystemLog, "HNAVPlayer: The dummy player item never became ready, giving it up");
            player->_finishDummyPlayer();
        });
    // The platform may know the asset already and answer at once.
    _dummyPlayerItemStatusHasChanged();
    return true;
}

// Reached both from the observer and directly after creation, so it must tolerate repeated calls,
// as well as late ones after the dummy is gone.
void HNAVPlayer::_dummyPlayerItemStatusHasChanged() {
    if (!_dummyPlayerItem) return;
    if (_dummyPlayerItem->status() == PFPlayerItemStatusFailed) {
        _KRXLog(3, kKRXSystemLog, "HNAVPlayer: The dummy player item failed: %@", _dummyPlayerItem->error());
        _finishDummyPlayer();
        return;
    }
    if (_dummyPlayerItem->status() != PFPlayerItemStatusReadyToPlay || _dummyPlayerSeeking) return;
    _KRXLog(5, kKRXSystemLog, "HNAVPlayer: The dummy player item is ready to play");
    if (_dummyPlayerTimeoutTimer) _dummyPlayerTimeoutTimer->invalidate();
    _dummyPlayerTimeoutTimer = nullptr;
    double total = duration();
    // A total of 600 gives 595, while a total of 3 is clamped to 0 rather than going negative.
    double target = std::isnan(total) ? 0 : std::max(0.0, total - kDummySeekMargin);
    _KRXLog(5, kKRXSystemLog, "HNAVPlayer: We will seek the dummy player item to %f", target);
    // Set before the seek is issued, because a completion that runs at once clears it through
    // _dropDummyPlayer; setting it afterwards would leave it true with no dummy.
    _dummyPlayerSeeking = true;
    pf::Weak<HNAVPlayer> weakSelf(this);
    // The result flag is ignored: an interrupted seek must end the attempt too.
    _dummyPlayerItem->seekToTimeCompletionHandler(pf::MediaTime::makeWithSeconds(target, 1000), [weakSelf](bool) {
        if (pf::Ref<HNAVPlayer> player = weakSelf.strongRef()) player->_finishDummyPlayer();
    });
}

// Success, failure and timeout all end here, so the event is posted even when the dummy was no
// use. The first caller wins; later ones find no dummy and return.
void HNAVPlayer::_finishDummyPlayer() {
    if (!_dummyPlayer) return;
    // Reading from near the end is what restarts the download; the dummy then goes at once.
    _dummyPlayer->setRate(1.0f);
    // If the generation has moved on since creation, say from 3 to 4, the dummy is still dropped
    // but no event reaches the machine.
    bool current = _dummyPlayerGeneration == _teardownGeneration;
    _dropDummyPlayer();
    if (!current) return;
    // This is the real player's own position, not the one near the end that the dummy sought.
    pf::Value time = pf::MediaTime::makeWithSeconds(elapsedTime(), 1000).dictionaryRepresentation();
    postEvent(E::SetElapsedTime, pf::Value::dictionary({{HNElapsedTimeKey, time}}));
}

void HNAVPlayer::_dropDummyPlayer() {
    if (_dummyPlayerTimeoutTimer) _dummyPlayerTimeoutTimer->invalidate();
    _dummyPlayerTimeoutTimer = nullptr;
    _dummyPlayerSeeking = false;
    // Taken out of the fields first: cancelling the seek may call its completion at once.
    pf::Ref<PFPlayerItem> item = std::move(_dummyPlayerItem);
    pf::Ref<PFPlayer> player = std::move(_dummyPlayer);
    _dummyPlayerItem = nullptr;
    _dummyPlayer = nullptr;
    if (item) {
        // The observer goes first, so nothing done to the item below can re-enter the status
        // handler. A seek completion that runs during the cancel finds _dummyPlayer null in
        // _finishDummyPlayer and does nothing.
        _kvoRegistry->unregisterObserversOfObject(item.get());
        item->cancelPendingSeeks();
    }
    if (player) player->setRate(0);
}
