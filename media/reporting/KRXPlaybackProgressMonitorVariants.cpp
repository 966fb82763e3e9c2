/*
 * Picks the monitor that suits an asset and gives each kind its own source of bandwidth, events
 * and closing figures. The factory is handed to the base class at startup and prefers a monitor
 * already attached to the player item. Each variant hooks into the base class's cycle:
 * startPeriodicSample runs the base step first and then takes a snapshot from the access log or
 * the playability metrics, which the later hooks of that sample or metrics() read. Stalls and
 * stream switches arrive between samples as notifications, for which the streaming and store
 * variants register on activation.
 */
#include "media/reporting/KRXPlaybackProgressMonitorVariants.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/model/GXMerchantInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXLog.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <cmath>

namespace {

constexpr const char* kLogComponent = "KRXPlaybackProgressMonitor";
constexpr const char* kCarrowThroughput = "com.zelto.vimmera.perf.network.carrow.downloadthroughput";
constexpr const char* kCarrowRebuffering = "com.zelto.vimmera.perf.network.carrow.rebufferingcount";
// Marks a start-up time nobody has measured yet. Being negative, it also passes the "<= 0" test
// that keeps the search for the stream's start-up time going.
constexpr int kNotMeasured = -2;

// Null both for a missing log and for one without events, so callers need a single check.
pf::Ref<PFPlayerItemAccessLogEvent> lastEvent(const pf::Ref<PFPlayerItemAccessLog>& log) {
    return log && !log->events().empty() ? log->events().back() : nullptr;
}

bool isKindOf(const pf::Ref<GXMediaType>& type, const pf::Ref<GXMediaType>& kind) {
    return type && kind && type->isKindOfMediaType(kind.get());
}

}  // namespace

// MARK: - Factory

pf::Ref<KRXPlaybackProgressMonitor> KRXPlaybackProgressMonitorForItem(PFPlayerItem* item,
                                                                      const pf::IRef<GXMediaAsset>& asset,
                                                                      bool createIfNecessary) {
    if (!item) return nullptr;
    // An attached monitor wins whatever the asset is, even a null one; the asset matters only when
    // a monitor has to be created.
    if (auto attached = pf::dynamicCast<KRXPlaybackProgressMonitor>(
            item->attachedObject(KRXPlaybackProgressMonitor::kAttachmentKey)))
        return attached;
    if (!createIfNecessary || !asset) return nullptr;
    pf::IRef<GXMerchantInterface> merchant = asset->merchant();
    GXMerchantInterface* carrow = GXMerchantInterface::carrow();
    // Compared by identity, and ahead of the media type: a streamed video of this merchant gets
    // the Carrow monitor, not the plain streaming one.
    if (merchant && carrow && merchant.get() == carrow)
        return KRXPlaybackProgressMonitor::create<KRXPlaybackCarrowProgressMonitor>(item, asset);
    pf::Ref<GXMediaType> type = asset->mediaType();
    if (isKindOf(type, GXMediaType::liveVideo()) || isKindOf(type, GXMediaType::streamingVideo()) ||
        isKindOf(type, GXMediaType::ytVideo()))
        return KRXPlaybackProgressMonitor::create<KRXPlaybackStreamingProgressMonitor>(item, asset);
    if (isKindOf(type, GXMediaType::storeRentalMovie()) || isKindOf(type, GXMediaType::storeRentalTVShow()) ||
        GXMediaUtilities::isTovrinMediaAsset(*asset))
        return KRXPlaybackProgressMonitor::create<KRXPlaybackLMRSProgressMonitor>(item, asset);
    if (GXMediaUtilities::isOlventAsset(*asset)) {
        // An asset that is not a URL asset counts as not streaming and falls through to the QUILS
        // monitor.
        auto* urlAsset = dynamic_cast<PFURLAsset*>(item->asset().get());
        if (urlAsset && urlAsset->isStreaming())
            return KRXPlaybackProgressMonitor::create<KRXPlaybackOlventHLSProgressMonitor>(item, asset);
        return KRXPlaybackProgressMonitor::create<KRXPlaybackOlventQUILSProgressMonitor>(item, asset);
    }
    return nullptr;
}

void KRXPlaybackProgressMonitor::installStartupService() { setFactory(KRXPlaybackProgressMonitorForItem); }

// MARK: - Streaming

void KRXPlaybackStreamingProgressMonitor::playerActivated(const pf::IRef<GXMediaAsset>& asset) {
    KRXPlaybackProgressMonitor::playerActivated(asset);
    // Each activation forgets the earlier times, so a monitor that is activated again measures
    // afresh.
    _streamStartupMillis = _playbackStartupMillis = _playbackStartupDwellMillis = kNotMeasured;
    // The observer takes a pointer to a base-class method, hence the cast. It is valid because the
    // object it is called on really is of this derived class.
    observe(GXMediaPlayerStreamSwitched,
            static_cast<void (KRXPlaybackProgressMonitor::*)(pf::Notification*)>(&KRXPlaybackStreamingProgressMonitor::streamSwitched));
    observe(GXMediaAssetStalledDuringPlaybackNotification,
            static_cast<void (KRXPlaybackProgressMonitor::*)(pf::Notification*)>(
                &KRXPlaybackStreamingProgressMonitor::stallDuringPlayback));
}

void KRXPlaybackStreamingProgressMonitor::startPeriodicSample() {
    KRXPlaybackProgressMonitor::startPeriodicSample();
    pf::Ref<PFPlayerItemAccessLog> log = itemAccessLog();
    _latestEventForSampling = lastEvent(log);
    if (_latestEventForSampling) {
        // From bits to bytes per second: 8,000,000 becomes 1,000,000.
        _bandwidth = _latestEventForSampling->observedBitrate * 0.125;
        _latestSampledServerIPAddress = _latestEventForSampling->serverAddress;
        // Searched in each sample until a positive time turns up, then left alone. The first event
        // with one decides, so 1.25 seconds is kept as 1250.
        if (_streamStartupMillis <= 0) {
            for (const auto& event : log->events()) {
                if (event->startupTime > 0) {
                    _streamStartupMillis = int(event->startupTime * 1000);
                    break;
                }
            }
        }
    }
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (player && player->playbackStartupSeconds() != 0) {
        double startup = player->playbackStartupSeconds();
        double dwell = player->playbackStartupDwellSeconds();
        // The dwell is part of the start-up time and is taken out of it: 3.0 seconds with a dwell
        // of 0.5 gives 2500 and 500.
        _playbackStartupMillis = int((startup - dwell) * 1000);
        _playbackStartupDwellMillis = int(dwell * 1000);
        // The player's figures are cleared once read, so later samples do not take the same
        // start-up again.
        player->setInitiatingEvent(nullptr);
        player->setPlaybackStartupSeconds(0);
        player->setPlaybackStartupDwellSeconds(0);
    }
}

void KRXPlaybackStreamingProgressMonitor::finishPeriodicSample() {
    // The snapshot belongs to one sample. Clearing the rate as well keeps a later sample without
    // log events from showing this one's bandwidth.
    _latestEventForSampling = nullptr;
    _latestSampledServerIPAddress.reset();
    _bandwidth = 0;
    KRXPlaybackProgressMonitor::finishPeriodicSample();
}

pf::Value KRXPlaybackStreamingProgressMonitor::gatherAdditionalMetrics() {
    // The times go out as text, and one that was not measured appears as "-2".
    return pf::Value::dictionary({{"stream-startup-ms", std::to_string(_streamStartupMillis)},
                                  {"playback-startup-ms", std::to_string(_playbackStartupMillis)},
                                  {"playback-startup-dwell-ms", std::to_string(_playbackStartupDwellMillis)}});
}

pf::Value KRXPlaybackStreamingProgressMonitor::gatherSessionSummary() const {
    pf::Value summary = KRXPlaybackProgressMonitor::gatherSessionSummary();
    pf::Ref<PFPlayerItemAccessLog> log = itemAccessLog();
    if (!log || log->events().empty()) return summary;
    double lastWatched = log->events().back()->durationWatched;
    // Without watching time the weighting has nothing to weigh by.
    if (lastWatched == 0) return summary;
    double previous = 0, sum = 0;
    for (const auto& event : log->events()) {
        // The watched time is taken as a running total, so each rate is weighted by its increase
        // since the event before. Totals of 10 and 30 seconds at 2,000,000 and 5,000,000 bits per
        // second give (10 * 2000 + 20 * 5000) / 30, which is "4000".
        sum += (event->durationWatched - previous) * event->observedBitrate / 1000;
        previous = event->durationWatched;
    }
    summary.setObjectForKey(pf::format("%.0f", sum / lastWatched), "twa-stream-kbps");
    return summary;
}

void KRXPlaybackStreamingProgressMonitor::streamSwitched(pf::Notification*) {
    // The elapsed time only moves forward here, even if the player reports an earlier position,
    // and it is brought up to date before the metrics are gathered.
    if (pf::Ref<GXMediaPlayer> player = activePlayer()) _elapsedTime = std::max(_elapsedTime, player->elapsedTime());
    sendPlaybackEvent("stream-switch", gatherMetrics());
}

void KRXPlaybackStreamingProgressMonitor::stallDuringPlayback(pf::Notification* notification) {
    // A notification without an object is dropped before it is counted, unlike in the store
    // variant's playbackStalled.
    if (!notification || !notification->object()) return;
    if (pf::Ref<GXMediaPlayer> player = activePlayer()) _elapsedTime = std::max(_elapsedTime, player->elapsedTime());
    _playbackStallCount += 1;
    sendPlaybackEvent("buffer-underrun", gatherMetrics());
}

// MARK: - Duzuraz channel

void KRXPlaybackCarrowProgressMonitor::submitAdditionalFinalBeacons(bool save) {
    int status = itemStatus();
    // These are the same two item states in which writeReport records the access log.
    if (!save || (status != PFPlayerItemStatusReadyToPlay && status != PFPlayerItemStatusFailed)) return;
    pf::Ref<PFPlayerItemAccessLog> log = itemAccessLog();
    if (!log) {
        _KRXLog(3, kLogComponent, "No accessLog, not pushing %@ ", kCarrowThroughput);
        return;
    }
    // Bit rates are pushed once per event, while stalls are added up and pushed once. Events with
    // 1, 0 and 2 stalls give three rates and a single stall value of 3.
    long stalls = 0;
    for (const auto& event : log->events()) {
        _KRXLog(3, kLogComponent, "Pushing a bit rate of %f to %@ (stall count for event was %ld)", event->observedBitrate,
                kCarrowThroughput, (long)event->numberOfStalls);
        GXUsageReporter::pushValueForDistributionKey(event->observedBitrate, kCarrowThroughput);
        stalls += event->numberOfStalls;
    }
    if (stalls > 0) {
        _KRXLog(3, kLogComponent, "Pushing a stall count of %f to %@ ", double(stalls), kCarrowRebuffering);
        GXUsageReporter::pushValueForDistributionKey(double(stalls), kCarrowRebuffering);
    } else {
        _KRXLog(3, kLogComponent, "No stalls to report. ");
    }
}

// MARK: - Store video

void KRXPlaybackLMRSProgressMonitor::startSamplingIfNecessary() {
    // Zero stands for no earlier estimate, so the first sample after this cannot be reported as a
    // large change.
    _mostRecentReadyToPlay = 0;
    KRXPlaybackProgressMonitor::startSamplingIfNecessary();
}

void KRXPlaybackLMRSProgressMonitor::playerDeactivated() {
    // Stops playability from being read until playerItemMonitoringStarted allows it again.
    _playabilityMetricsAreViable = false;
    KRXPlaybackProgressMonitor::playerDeactivated();
}

void KRXPlaybackLMRSProgressMonitor::playerActivated(const pf::IRef<GXMediaAsset>& asset) {
    KRXPlaybackProgressMonitor::playerActivated(asset);
    observe(GXMediaAssetStalledDuringPlaybackNotification,
            static_cast<void (KRXPlaybackProgressMonitor::*)(pf::Notification*)>(&KRXPlaybackLMRSProgressMonitor::playbackStalled));
}

void KRXPlaybackLMRSProgressMonitor::startPeriodicSample() {
    KRXPlaybackProgressMonitor::startPeriodicSample();
    if (!_playabilityMetricsAreViable) return;
    _latestPlayabilityMetricsForSampling = itemPlayabilityMetrics();
    if (!_latestPlayabilityMetricsForSampling) return;
    // Already in bytes per second, so no conversion is needed as it is for the access log.
    _bandwidth = _latestPlayabilityMetricsForSampling->measuredBytesPerSecond;
    _latestSampledServerIPAddress = _latestPlayabilityMetricsForSampling->remoteIPAddress;
}

void KRXPlaybackLMRSProgressMonitor::finishPeriodicSample() {
    _latestPlayabilityMetricsForSampling.reset();
    _latestSampledServerIPAddress.reset();
    KRXPlaybackProgressMonitor::finishPeriodicSample();
}

void KRXPlaybackLMRSProgressMonitor::takeAdditionalPeriodicSamples(pf::Value& description, pf::Value& events) {
    // Once the item has become ready, no further estimates are looked at.
    if (!_playabilityMetricsAreViable || !_latestPlayabilityMetricsForSampling || _readyToPlayTransitionHappened) return;
    double estimate = _latestPlayabilityMetricsForSampling->estimatedTimeToLikelyToKeepUp;
    // Written as a negation so that a NaN estimate also ends the waiting, just like zero or a
    // negative one.
    if (!(estimate > 0)) {
        _readyToPlayTransitionHappened = true;
        events.append("ready-to-play");
    } else if (estimate > 60 && _mostRecentReadyToPlay > 0 &&
               estimate - _mostRecentReadyToPlay > 0.25 * _mostRecentReadyToPlay) {
        // Reported when the estimate is above 60 and has grown by more than a quarter. From 80 to
        // 110 the rise of 30 exceeds 20 and counts; from 80 to 95 the rise of 15 does not.
        description.setObjectForKey(estimate - _mostRecentReadyToPlay, "ready-to-play-delta");
        description.setObjectForKey(estimate, "ready-to-play");
        events.append("ready-to-play-large-delta");
    }
    // Stored after the comparison, so the next sample is measured against this one.
    _mostRecentReadyToPlay = estimate;
}

pf::Value KRXPlaybackLMRSProgressMonitor::gatherAdditionalMetrics() {
    // The estimate has no meaning after the transition, so it is left out.
    if (_readyToPlayTransitionHappened) return pf::Value::dictionary();
    return pf::Value::dictionary({{"ready-to-play", pf::format("%0.f", _mostRecentReadyToPlay)}});
}

std::optional<std::string> KRXPlaybackLMRSProgressMonitor::mediaTypeString() const {
    pf::Ref<GXMediaType> type = mediaAsset() ? mediaAsset()->mediaType() : nullptr;
    if (!type) return KRXPlaybackProgressMonitor::mediaTypeString();
    if (isKindOf(type, GXMediaType::storeRentalMovie())) return std::string("feature-movie");
    if (isKindOf(type, GXMediaType::storeRentalTVShow())) return std::string("tv-episode");
    // Reached by assets the factory chose for their source rather than for a rental type.
    return type->typeString();
}

void KRXPlaybackLMRSProgressMonitor::playbackStalled(pf::Notification* notification) {
    // Counted before the checks, so even a notification that sends no event adds to the stall
    // total.
    _playbackStallCount += 1;
    if (!notification || !notification->object()) return;
    if (pf::Ref<GXMediaPlayer> player = activePlayer()) _elapsedTime = std::max(_elapsedTime, player->elapsedTime());
    pf::Value metrics = gatherMetrics();
    // The signal strength is added only when there is a reading, rather than sent as a made-up
    // zero.
    if (std::optional<float> rssi = wifiSignalStrength()) metrics.setObjectForKey(*rssi, "rssi");
    sendPlaybackEvent("buffer-underrun", metrics);
}

// MARK: - Wireless receiver

void KRXPlaybackOlventHLSProgressMonitor::startPeriodicSample() {
    KRXPlaybackProgressMonitor::startPeriodicSample();
    // This variant does not clear the event when a sample ends, so metrics() can still answer
    // between samples.
    _latestAVPlayerItemAccessLogEvent = lastEvent(itemAccessLog());
}

pf::Value KRXPlaybackOlventHLSProgressMonitor::metrics() const {
    pf::Value figures = pf::Value::dictionary();
    const auto& event = _latestAVPlayerItemAccessLogEvent;
    if (!event) return figures;
    figures.setObjectForKey(event->observedBitrate, "mean-bandwidth");
    // With a mean of zero the peak is given whatever it is; otherwise a peak of zero or less is
    // taken as unknown and left out.
    if (event->observedBitrate == 0 || event->observedMaxBitrate > 0)
        figures.setObjectForKey(event->observedMaxBitrate, "peak-bandwidth");
    // Zero is a valid deviation, so only values of -1 and below are left out when there is a mean.
    if (event->observedBitrate == 0 || event->observedBitrateStandardDeviation > -1)
        figures.setObjectForKey(event->observedBitrateStandardDeviation, "stddev-bandwidth");
    return figures;
}

void KRXPlaybackOlventQUILSProgressMonitor::playerDeactivated() {
    _playabilityMetricsAreViable = false;
    KRXPlaybackProgressMonitor::playerDeactivated();
}

void KRXPlaybackOlventQUILSProgressMonitor::startPeriodicSample() {
    KRXPlaybackProgressMonitor::startPeriodicSample();
    if (!_playabilityMetricsAreViable) return;
    _latestPlayabilityMetricsForSampling = itemPlayabilityMetrics();
    // Bits per second here, unlike the store variant: 1,250,000 bytes become 10,000,000.
    if (_latestPlayabilityMetricsForSampling) _bandwidth = _latestPlayabilityMetricsForSampling->measuredBytesPerSecond * 8;
}

pf::Value KRXPlaybackOlventQUILSProgressMonitor::metrics() const {
    // The spread is held as a variance, and its square root brings it back to the unit of the
    // mean.
    return pf::Value::dictionary({{"bandwidth", _bandwidth},
                                  {"mean-bandwidth", _meanBandwidth},
                                  {"peak-bandwidth", _peakBandwidth},
                                  {"stddev-bandwidth", std::sqrt(_varBandwidth)}});
}
