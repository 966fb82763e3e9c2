#pragma once

#include "media/reporting/KRXPlaybackProgressMonitor.h"

class PFPlayerItemAccessLogEvent;

// The kinds of content a monitor watches; each says where a sample's bandwidth comes from.

// Streamed video: the access log's observed bit rate (in bytes per second), the stream and
// playback start-up times, stream switches and stalls.
class KRXPlaybackStreamingProgressMonitor : public KRXPlaybackProgressMonitor {
public:
    void playerActivated(const pf::IRef<GXMediaAsset>& asset) override;
    pf::Value gatherSessionSummary() const override;

    KRXPlaybackStreamingProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset)
        : KRXPlaybackProgressMonitor(item, asset) {}

protected:
    ~KRXPlaybackStreamingProgressMonitor() override = default;
    void startPeriodicSample() override;
    void finishPeriodicSample() override;
    pf::Value gatherAdditionalMetrics() override;
    std::string streamingType() const override { return "hls"; }

private:
    void streamSwitched(pf::Notification* notification);
    void stallDuringPlayback(pf::Notification* notification);

    pf::Ref<PFPlayerItemAccessLogEvent> _latestEventForSampling;
    int _streamStartupMillis = 0;
    int _playbackStartupMillis = 0;
    int _playbackStartupDwellMillis = 0;
};

// The Duzuraz channel's videos: the streaming figures, and the session's bit rates and stalls
// pushed to the usage statistics at the end.
class KRXPlaybackCarrowProgressMonitor : public KRXPlaybackStreamingProgressMonitor {
public:
    KRXPlaybackCarrowProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset)
        : KRXPlaybackStreamingProgressMonitor(item, asset) {}

protected:
    ~KRXPlaybackCarrowProgressMonitor() override = default;
    std::optional<std::string> mediaTypeString() const override { return std::string("carrow"); }
    void submitAdditionalFinalBeacons(bool save) override;
};

// Store videos: the item's playability (bytes per second) and its ready-to-play estimate.
class KRXPlaybackLMRSProgressMonitor : public KRXPlaybackProgressMonitor {
public:
    KRXPlaybackLMRSProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset)
        : KRXPlaybackProgressMonitor(item, asset) {}
    void startSamplingIfNecessary() override;
    void playerItemMonitoringStarted() override { _playabilityMetricsAreViable = true; }
    void playerDeactivated() override;
    void playerActivated(const pf::IRef<GXMediaAsset>& asset) override;
    double mostRecentReadyToPlay() const { return _mostRecentReadyToPlay; }
    bool readyToPlayTransitionHappened() const { return _readyToPlayTransitionHappened; }

protected:
    ~KRXPlaybackLMRSProgressMonitor() override = default;
    void startPeriodicSample() override;
    void finishPeriodicSample() override;
    void takeAdditionalPeriodicSamples(pf::Value& description, pf::Value& events) override;
    pf::Value gatherAdditionalMetrics() override;
    std::optional<std::string> mediaTypeString() const override;
    std::string streamingType() const override { return "quils"; }

private:
    void playbackStalled(pf::Notification* notification);

    bool _playabilityMetricsAreViable = false;
    double _mostRecentReadyToPlay = 0;
    bool _readyToPlayTransitionHappened = false;
    std::optional<Playability> _latestPlayabilityMetricsForSampling;
};

// Streams played for the wireless receiver: the link figures of the latest access-log event;
// no beacons and no report.
class KRXPlaybackOlventHLSProgressMonitor : public KRXPlaybackProgressMonitor {
public:
    KRXPlaybackOlventHLSProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset)
        : KRXPlaybackProgressMonitor(item, asset) {
        _shouldSendBeaconsForSession = false;
    }
    pf::Value metrics() const override;

protected:
    ~KRXPlaybackOlventHLSProgressMonitor() override = default;
    void startPeriodicSample() override;
    void submitReportAndDisconnect(bool) override { disconnectProgressMonitor(); }

private:
    pf::Ref<PFPlayerItemAccessLogEvent> _latestAVPlayerItemAccessLogEvent;
};

// Other downloads for the wireless receiver: the item's playability in bits per second; no
// beacons and no report.
class KRXPlaybackOlventQUILSProgressMonitor : public KRXPlaybackProgressMonitor {
public:
    KRXPlaybackOlventQUILSProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset)
        : KRXPlaybackProgressMonitor(item, asset) {
        _shouldSendBeaconsForSession = false;
    }
    pf::Value metrics() const override;
    void playerItemMonitoringStarted() override { _playabilityMetricsAreViable = true; }
    void playerDeactivated() override;
    // Left empty on the box: this is the monitor of that kind.
    bool isQUILSMonitor() const override { return true; }

protected:
    ~KRXPlaybackOlventQUILSProgressMonitor() override = default;
    void startPeriodicSample() override;
    void finishPeriodicSample() override { _latestPlayabilityMetricsForSampling.reset(); }
    void submitReportAndDisconnect(bool) override { disconnectProgressMonitor(); }

private:
    bool _playabilityMetricsAreViable = false;
    std::optional<Playability> _latestPlayabilityMetricsForSampling;
};

// The factory of the kinds above: the item's attached monitor, else a new one chosen by the
// asset's merchant, media type and source (null for any other kind).
pf::Ref<KRXPlaybackProgressMonitor> KRXPlaybackProgressMonitorForItem(PFPlayerItem* item,
                                                                      const pf::IRef<GXMediaAsset>& asset,
                                                                      bool createIfNecessary);
