#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class GXMediaAsset;
class GXMediaPlayer;
class PFPlayerItem;
class PFPlayerItemAccessLog;
class PFPlayerItemErrorLog;
namespace pf {
class DispatchQueue;
class Notification;
class RTCReportingSession;
class Timer;
}  // namespace pf

// Watches one playback (a player item and the asset it plays): a bandwidth sample every five
// seconds, running statistics, a timeline of progress events, the player's state history and
// skips, the box's Wi-Fi link events, beacons to the store's metrics endpoint and the real-time
// reporting agent, a final beacon and a report file for the network-test uploader. One monitor is
// attached to each item; the kind of content chooses the subclass, which supplies the sample's
// bandwidth. Main thread, but for the Wi-Fi link events, which arrive on the service's thread.
class KRXPlaybackProgressMonitor : public pf::Object {
public:
    using Factory = std::function<pf::Ref<KRXPlaybackProgressMonitor>(
        PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset, bool createIfNecessary)>;

    // The monitor of the item; a new one of the asset's kind when there is none and `create`.
    static pf::Ref<KRXPlaybackProgressMonitor> progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
        PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset, bool createIfNecessary);
    // Main thread; empty removes it (tests put their own in place).
    static void setFactory(Factory make);
    // Puts the factory of the content kinds in place; at start-up.
    static void installStartupService();

    // The report files: the path of the next one (advancing the ring), every stored file, the
    // stored files as dictionaries for upload (null when there are none) and their removal, which
    // restarts the ring. Main thread.
    static std::optional<std::string> nextLogPath();
    static std::vector<std::string> availableLogs();
    static pf::Value loadLogsToBeUploaded();
    static void resetLogs();
    // Removes the report files at `paths` (those an upload took) and keeps any written since; the
    // ring restarts once none is left.
    static void removeLogs(const std::vector<std::string>& paths);
    // Tests of the uploader put their own in place; empty functions go back to the files.
    static void setLogSlots(std::function<pf::Value()> load, std::function<void()> reset);

    // The wireless-receiver kinds (QUILS and HLS) keep link figures: "bandwidth",
    // "peak-bandwidth", "mean-bandwidth", "stddev-bandwidth". Other kinds answer null.
    virtual pf::Value metrics() const { return {}; }

    // The playback of `asset` through the item began, item monitoring started, or playback ended
    // (the monitor then sends its final beacon, writes its report and lets the item go).
    virtual void playerActivated(const pf::IRef<GXMediaAsset>& asset);
    virtual void playerItemMonitoringStarted() {}
    virtual void playerDeactivated();
    // The video cache began preparing the item for `asset` ahead of playback, or let it go.
    virtual void cachingStarted(const pf::IRef<GXMediaAsset>& asset);
    virtual void cachingStopped() {}
    // The monitor of streamed receiver downloads, which watches the item's playability.
    virtual bool isQUILSMonitor() const { return false; }

    // Sampling starts once; later calls do nothing.
    virtual void startSamplingIfNecessary();
    // The figures every beacon carries.
    pf::Value gatherMetrics();
    // What the final beacon adds: "droppedFrames", and the variants' figures.
    virtual pf::Value gatherSessionSummary() const;

    uint32_t playbackStallCount() const { return _playbackStallCount; }
    void setPlaybackStallCount(uint32_t count) { _playbackStallCount = count; }
    bool monitorActive() const { return _monitorActive; }
    uint32_t sampleNumber() const { return _sampleNumber; }
    bool shouldSendBeaconsForSession() const { return _shouldSendBeaconsForSession; }
    double sampleInterval() const { return 5.0; }
    double mostRecentBandwidth() const { return _mostRecentBandwidth; }
    uint64_t totalBytesRead() const { return _totalBytesRead; }
    // The report description with its "download-measurements" and "wifi-events".
    pf::Value progressDescription() const;
    const pf::Value& progressEvents() const { return _progressEvents; }
    // Null once the monitor let its item go.
    pf::Ref<PFPlayerItem> playerItem() const;

    // A URL as reports show it: user information, query and fragment left out.
    static std::string reportURLString(std::string url);
    // A monitor of kind T made and attached to its item, as the factory does.
    template <typename T> static pf::Ref<T> create(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset) {
        pf::Ref<T> monitor = pf::make<T>(item, asset);
        monitor->attach();
        return monitor;
    }
    // The item's playability figures as a sample reads them.
    struct Playability {
        double measuredBytesPerSecond = 0;
        std::string remoteIPAddress;
        double estimatedTimeToLikelyToKeepUp = -1;
    };
    // The key under which the item holds its monitor.
    static constexpr const char* kAttachmentKey = "KRXPlaybackProgressMonitor";
    // For tests: the class-wide beacon counters and all-time peak back to launch values, the
    // device and log settings read again.
    static void resetClassStateForTesting();

protected:
    // A monitor of no item, for stand-ins: it samples nothing and reports nothing.
    KRXPlaybackProgressMonitor();
    KRXPlaybackProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset);
    ~KRXPlaybackProgressMonitor() override;


    // What the item shows now, read through these so that a test can say what it shows.
    virtual pf::Ref<PFPlayerItemAccessLog> itemAccessLog() const;
    virtual pf::Ref<PFPlayerItemErrorLog> itemErrorLog() const;
    virtual std::optional<Playability> itemPlayabilityMetrics() const;
    virtual int itemStatus() const;

    // Hooks of the kinds of content.
    virtual void startPeriodicSample() {}
    virtual void finishPeriodicSample() {}
    virtual void takeAdditionalPeriodicSamples(pf::Value& description, pf::Value& events) {}
    virtual pf::Value gatherAdditionalMetrics() { return {}; }
    virtual void submitAdditionalFinalBeacons(bool save) {}
    virtual std::optional<std::string> mediaTypeString() const;
    virtual std::string streamingType() const { return "unknown"; }
    // Writes the report when `save`, then disconnects.
    virtual void submitReportAndDisconnect(bool save);

    void sendPlaybackEvent(const std::string& name, const pf::Value& values);
    void disconnectProgressMonitor();
    // Calls `handler` for every `name` notification while the monitor is connected.
    void observe(const char* name, void (KRXPlaybackProgressMonitor::*handler)(pf::Notification*));
    pf::Ref<GXMediaPlayer> activePlayer() const;
    // The raw Wi-Fi signal when the box is on Wi-Fi.
    std::optional<float> wifiSignalStrength();
    const pf::IRef<GXMediaAsset>& mediaAsset() const { return _mediaAsset; }

    double _bandwidth = 0;
    std::optional<std::string> _latestSampledServerIPAddress;
    double _meanBandwidth = 0, _peakBandwidth = 0, _varBandwidth = 0;
    double _duration = 0, _elapsedTime = 0;
    uint32_t _playbackStallCount = 0;
    bool _shouldSendBeaconsForSession = false;

private:
    void attach();
    void takePeriodicSample();
    void sendRTCEvent(const std::string& name, const pf::Value& values);
    void sendURLEvent(const std::string& name, const pf::Value& values);
    void gatherNetworkInterface(pf::Notification* notification);
    void playerStateChanged(pf::Notification* notification);
    void playerTimeSkipped(pf::Notification* notification);
    void appendWiFiEvent(pf::Value event);
    void stopWiFiEvents();
    size_t wifiEventCount();
    void writeReport(const std::string& path);
    static std::string mediaQualityString(const pf::IRef<GXMediaAsset>& asset);
    static std::string shortPlayerStateDescription(int32_t state);

    pf::Weak<PFPlayerItem> _playerItem;
    pf::IRef<GXMediaAsset> _mediaAsset;
    std::optional<std::string> _mediaQuality;
    std::string _sessionID;
    std::optional<std::string> _cachedNetworkInterface;
    bool _shouldDisplayBitRate = false;
    bool _monitorActive = false;
    bool _connected = true;
    double _startTime = 0;    // wall clock, seconds since the reference date
    double _startUptime = 0;  // monotonic
    double _timeWatchedStart = 0;
    pf::Ref<pf::Timer> _sampleTimer;
    uint32_t _sampleNumber = 0;
    pf::Value _wifiEvents;  // on the Wi-Fi queue only; null while not collected
    pf::Value _progressDescription;
    pf::Value _progressEvents;
    std::optional<std::string> _mostRecentServerIP;
    double _mostRecentBandwidth = 0;
    double _sumSquaresBandwidth = 0;
    double _timeWatched = 0;
    uint64_t _totalBytesRead = 0;
    uint32_t _samplesUsed = 0;
    int32_t _currentPlayerState = 20, _previousPlayerState = 20, _previousPlusOnePlayerState = 20;
    bool _didSkipTimeRecently = false;
    pf::Ref<pf::Timer> _timeSkippedTimer;
    std::optional<std::string> _baseBeaconURLString;
    pf::Value _urlBeaconEvents, _rtcBeaconEvents;
    pf::Ref<pf::RTCReportingSession> _rtcAgent;
    uint64_t _harbexDevice = 0;  // the link-event registration; 0 while not collected
    pf::Ref<pf::DispatchQueue> _wifiQueue;
};
