/*
 * Samples the download bandwidth of a player item, keeps a log of notable changes and sends named
 * events to the metrics services. attach ties a monitor to its item; caching or activation starts
 * a timer, and its ticks update running statistics, append log entries and may send events.
 * playerDeactivated sends the closing event, then submits the report and disconnects. The
 * constructor decides once, from counts shared across playbacks, whether the session sends events
 * at all. Wi-Fi events are appended and read on a serial queue that the monitors share.
 */
#include "media/reporting/KRXPlaybackProgressMonitor.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "media/playback-ui/KRXPlayerEventDisplayControl.h"
#include "platform/base/Format.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/RTCReportingAgent.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXIPConfiguration.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/foundation/URLGXAdditions.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kLogComponent = "KRXPlaybackProgressMonitor";
constexpr const char* kMetricsLogComponent = "KRXMetrics";
constexpr const char* kThroughputDistribution = "com.zelto.vimmera.perf.network.lmrs.downloadthroughput";
// A playback in which nothing changes still gets a log entry once this much time has passed since
// the last one.
constexpr double kCheckpointSeconds = 900;
constexpr double kSkipSeconds = 5.0;
// Lies outside the sixteen named player states, so it can mark a state not yet seen.
constexpr int32_t kNoState = 20;
// The board models that report under their own device names; none is named yet, so every box
// reports its product type.
constexpr const char* kSecondGenerationBoard = "";
constexpr const char* kThirdGenerationBoard = "";

// Shared by the monitors of the process and filled in by classState on first use.
struct ClassState {
    bool initialized = false;
    double launchUptime = 0;
    bool logMetricsStatus = false;
    std::string device;
    std::string osBuild;
    // The highest peak that gatherMetrics has seen since launch, in bytes per second; it is not
    // stored across restarts.
    double allTimePeak = 0;
    // These two counts give the share of playbacks that send events. The constructor zeroes them
    // together, so the share stays meaningful.
    uint32_t playbacksSending = 0;
    uint32_t playbacksSeen = 0;
    pf::Ref<pf::DispatchQueue> wifiQueue;
};

ClassState& classState() {
    static ClassState* state = new ClassState;  // lives until exit
    // A flag rather than a static initializer, so that resetClassStateForTesting can make the
    // set-up run again.
    if (!state->initialized) {
        state->initialized = true;
        state->launchUptime = pf::Clock::currentUptime();
        state->logMetricsStatus = sharedDorvanePreferences()->boolForKeyDefaultValue("LogMetricsStatus", false);
        if (*kSecondGenerationBoard && hardwareModelMatches(kSecondGenerationBoard)) {
            state->device = "vimmera2";
        } else if (*kThirdGenerationBoard && hardwareModelMatches(kThirdGenerationBoard)) {
            state->device = "vimmera3";
        } else {
            state->device = KRXDevice::productType();
            // Dots and commas become underscores: a type written Abc3,1 is reported as Abc3_1.
            std::replace(state->device.begin(), state->device.end(), '.', '_');
            std::replace(state->device.begin(), state->device.end(), ',', '_');
        }
        state->osBuild = KRXVersionInfo::currentOSBuildVersion();
        // Kept across a reset, so monitors made before and after it still share one queue.
        if (!state->wifiQueue) state->wifiQueue = pf::DispatchQueue::serial("KRXPlaybackProgressMonitor wifi events serialization queue");
    }
    return *state;
}

KRXPlaybackProgressMonitor::Factory& factorySlot() {
    static auto* installed = new KRXPlaybackProgressMonitor::Factory;
    return *installed;
}

std::string whole(double value) { return pf::format("%.0f", value); }

// An entry reading ALL_EVENTS matches any name. Entries that are not strings are skipped.
bool listContains(const pf::Value& list, const std::string& name) {
    for (const pf::Value& entry : list.arrayValue())
        if (entry.isString() && (entry.stringValue() == name || entry.stringValue() == "ALL_EVENTS")) return true;
    return false;
}

// One beacon request, alive until it ends, which logs how the server answered.
class BeaconRequest final : public pf::Object, public pf::URLConnectionDelegate {
public:
    static void send(pf::URLRequest request, bool logResult) {
        auto beacon = pf::make<BeaconRequest>();
        // The request owns itself, because the connection refers to its delegate weakly and nobody
        // else keeps it. finish ends that ownership.
        beacon->_self = beacon;
        beacon->_logResult = logResult;
        // The query carries the box's and the viewer's details: the log keeps only where it went.
        beacon->_url = PFLoggableURLString(request.url().absoluteString());
        beacon->_connection = pf::make<pf::URLConnection>(
            std::move(request), pf::IWeak<pf::URLConnectionDelegate>(beacon.get()));
    }
    void connectionDidReceiveResponse(pf::URLConnection&, const pf::Ref<pf::URLResponse>& response) override {
        // Stays 0 when the transfer fails before any HTTP response arrives.
        if (auto http = pf::dynamicCast<pf::HTTPURLResponse>(response)) _status = http->statusCode();
    }
    void connectionDidFailWithError(pf::URLConnection&, const pf::Ref<pf::Error>&) override { finish(); }
    void connectionDidFinishLoading(pf::URLConnection&) override { finish(); }

private:
    ~BeaconRequest() override = default;
    void finish() {
        // Success, or logging switched off, says nothing. Statuses of 400 and up are logged as
        // failures; what is left, such as 0 or a redirect status, is logged as unusual.
        if (!_logResult || (_status >= 200 && _status <= 299)) {
        } else if (_status >= 400) {
            _KRXLog(3, kMetricsLogComponent, "Request %@ failed with status code=%d", _url, _status);
        } else {
            _KRXLog(4, kMetricsLogComponent, "Request %@ returned with unusual status code=%d", _url, _status);
        }
        _connection = nullptr;
        // Moved into a local so that the last reference goes when the function returns, after the
        // final use of a member.
        pf::Ref<BeaconRequest> gone = std::move(_self);
    }
    pf::Ref<BeaconRequest> _self;
    pf::Ref<pf::URLConnection> _connection;
    std::string _url;
    int _status = 0;
    bool _logResult = false;
};

}  // namespace

// MARK: - Factory and class state

// Reports keep where a URL leads, never what it carries: user information, query and fragment go.
std::string KRXPlaybackProgressMonitor::reportURLString(std::string url) {
    // The query and fragment go first, so an @ inside them cannot be taken for the end of the user
    // information.
    size_t cut = url.find_first_of("?#");
    if (cut != std::string::npos) url.resize(cut);
    size_t scheme = url.find("://");
    if (scheme != std::string::npos) {
        size_t authority = scheme + 3;
        size_t end = url.find('/', authority);
        // Looks for the last @ before the path begins. With u:p@h/a@b after the scheme, u:p@ is
        // removed and h/a@b stays, since the second @ belongs to the path.
        size_t at = url.rfind('@', end == std::string::npos ? url.size() : end);
        if (at != std::string::npos && at >= authority) url.erase(authority, at + 1 - authority);
    }
    return url;
}


// Null without an installed factory or without an item. A null asset is passed on to the factory.
pf::Ref<KRXPlaybackProgressMonitor> KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
    PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset, bool createIfNecessary) {
    const Factory& make = factorySlot();
    return make && item ? make(item, asset, createIfNecessary) : nullptr;
}

void KRXPlaybackProgressMonitor::setFactory(Factory make) { factorySlot() = std::move(make); }

// Clears the counts and runs the set-up again at once, so the launch time, the logging preference
// and the device name are read afresh.
void KRXPlaybackProgressMonitor::resetClassStateForTesting() {
    ClassState& state = classState();
    state.initialized = false;
    state.allTimePeak = 0;
    state.playbacksSending = 0;
    state.playbacksSeen = 0;
    classState();
}

// MARK: - Creation

KRXPlaybackProgressMonitor::KRXPlaybackProgressMonitor() : _connected(false), _wifiQueue(classState().wifiQueue) {}

KRXPlaybackProgressMonitor::KRXPlaybackProgressMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset)
    : _playerItem(item), _mediaAsset(asset) {
    ClassState& state = classState();
    _wifiQueue = state.wifiQueue;
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    _shouldDisplayBitRate = preferences->boolForKeyDefaultValue("PrintBitRate", false);

    // Takes over the session identifier of the newest access-log entry, so beacons and the item's
    // log can be matched. Without one the session gets a random identifier.
    pf::Ref<PFPlayerItemAccessLog> log = item ? item->accessLog() : nullptr;
    if (log && !log->events().empty() && !log->events().back()->playbackSessionID.empty())
        _sessionID = log->events().back()->playbackSessionID;
    else
        _sessionID = pf::UUID::random().UUIDString();

    // The held bag only: a playback never waits for the store.
    pf::Value bag = QVURLBag::URLBagForContext()->dictionary();
    // A local preference takes precedence over the store's value.
    pf::Value ratio = preferences->objectForKey("DefaultBeaconingPuntRatio");
    if (ratio.isNull()) ratio = bag["userxp-punt-ratio"];
    _shouldSendBeaconsForSession = true;
    int64_t r = ratio.intValue(0);
    // A missing ratio reads as 0, which sends nothing.
    if (r == 0) _shouldSendBeaconsForSession = false;
    state.playbacksSeen += 1;
    // The ratio is in thousandths, and a playback sends only if the share including it stays
    // within the ratio. With 250 the first three are skipped (1/1, 1/2 and 1/3 are all above 0.25)
    // and the fourth sends, at 1/4. With 1000 no playback is held back.
    if (float(r) / 1000.0f < float(state.playbacksSending + 1) / float(state.playbacksSeen)) {
        _shouldSendBeaconsForSession = false;
        // Starts the share over now and then, so that old playbacks stop weighing on it. This is
        // reached on a skipped playback alone.
        if (state.playbacksSeen >= 1000) state.playbacksSending = state.playbacksSeen = 0;
    }

    GXMerchantInterface* store = GXMerchantInterface::lmrs();
    pf::Value urlEvents = store ? store->infoMetadataValue("krx-url-beacon-events") : pf::Value();
    if (urlEvents.isArray()) _urlBeaconEvents = urlEvents;
    // The address is worked out only when the store names events to send. Without an address
    // sendURLEvent does nothing.
    if (_urlBeaconEvents.count() > 0) {
        pf::Value base = preferences->objectForKey("DefaultBeaconingURL");
        if (base.isString()) {
            _baseBeaconURLString = base.stringValue();
        } else {
            bool topic = false;
            for (const pf::Value& entry : bag["krxMetricsTopics"].arrayValue())
                topic = topic || entry.stringValue() == "krx_qos_beacon";
            const pf::Value& metricsURL = bag["metrics"]["KRX"]["metricsUrl"];
            // Used when the bag lists the beacon topic and has a metrics address. The result is
            // that address followed by /2/krx_qos_beacon.
            if (topic && metricsURL.isString())
                _baseBeaconURLString = pf::format("%@/%@/%@", metricsURL.stringValue(), "2", "krx_qos_beacon");
        }
    }
    pf::Value rtcEvents = store ? store->infoMetadataValue("krx-rtc-beacon-events") : pf::Value();
    if (rtcEvents.isArray()) _rtcBeaconEvents = rtcEvents;
    if (_rtcBeaconEvents.count() > 0) {
        // Cut to 32 bits unsigned and then widened, so the identifier sent is never negative.
        uint32_t session = uint32_t(pf::UUID::random().hash());
        pf::Value sessionInfo = pf::Value::dictionary({{"clientType", 8},
                                                       {"clientVersion", 8},
                                                       {"sessionID", int64_t(session)},
                                                       {"batchEvents", false},
                                                       {"requireUserInfo", true}});
        std::string service = item && !item->serviceIdentifier().empty() ? item->serviceIdentifier() : "UNKNOWN";
        pf::Value userInfo = pf::Value::dictionary({{"_clientName", "Vimmera"}, {"_serviceName", service}});
        _rtcAgent = pf::make<pf::RTCReportingSession>(sessionInfo, userInfo);
        pf::RTCReportingAgent::shared().startConfiguration(*_rtcAgent, [](bool) {});
    }
    // Counts a session only if it has a channel to send on; otherwise sessions without one would
    // use up the share of those that do.
    if (_shouldSendBeaconsForSession && (_baseBeaconURLString || _rtcAgent)) state.playbacksSending += 1;
}

void KRXPlaybackProgressMonitor::attach() {
    pf::Ref<PFPlayerItem> item = playerItem();
    if (!item) return;
    // The destruction handler holds this strong reference, so the monitor still exists to report
    // when the item goes away.
    pf::Ref<KRXPlaybackProgressMonitor> self(this);
    // Runs while the item dies: the report goes without anything of the item.
    item->addDestructionHandler([self] { self->submitReportAndDisconnect(false); });
    item->setAttachedObject(kAttachmentKey, self);
    // These observers last until disconnectProgressMonitor removes them.
    observe(kKRXPhysicalNetworkStateChanged, &KRXPlaybackProgressMonitor::gatherNetworkInterface);
    observe(GXMPStateChanged, &KRXPlaybackProgressMonitor::playerStateChanged);
    observe(kGXMediaPlayerTimeSkipped, &KRXPlaybackProgressMonitor::playerTimeSkipped);
}

KRXPlaybackProgressMonitor::~KRXPlaybackProgressMonitor() {
    // Non-zero when sampling was started and stopWiFiEvents has not run since.
    if (_harbexDevice) GXHarbexManager::removeLinkEventHandler(_harbexDevice);
    if (_wifiQueue) {
        // Released where it is written.
        pf::Value events = std::move(_wifiEvents);
        _wifiQueue->sync([&events] { events = pf::Value(); });
    }
}

// Registered without a sender, so the handlers hear any object that posts the name.
// playerStateChanged therefore compares the asset itself.
void KRXPlaybackProgressMonitor::observe(const char* name, void (KRXPlaybackProgressMonitor::*handler)(pf::Notification*)) {
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(this, handler, name, nullptr);
}

// MARK: - What the item and the player show

pf::Ref<PFPlayerItem> KRXPlaybackProgressMonitor::playerItem() const { return _playerItem.strongRef(); }

pf::Ref<PFPlayerItemAccessLog> KRXPlaybackProgressMonitor::itemAccessLog() const {
    pf::Ref<PFPlayerItem> item = playerItem();
    return item ? item->accessLog() : nullptr;
}

pf::Ref<PFPlayerItemErrorLog> KRXPlaybackProgressMonitor::itemErrorLog() const {
    pf::Ref<PFPlayerItem> item = playerItem();
    return item ? item->errorLog() : nullptr;
}

// A snapshot of the item's figures, or none once the item is gone.
std::optional<KRXPlaybackProgressMonitor::Playability> KRXPlaybackProgressMonitor::itemPlayabilityMetrics() const {
    pf::Ref<PFPlayerItem> item = playerItem();
    if (!item) return std::nullopt;
    PFPlayerItem::PlayabilityMetrics metrics = item->playabilityMetrics();
    return Playability{metrics.measuredBytesPerSecond, metrics.remoteIPAddress, metrics.estimatedTimeToLikelyToKeepUp};
}

int KRXPlaybackProgressMonitor::itemStatus() const {
    pf::Ref<PFPlayerItem> item = playerItem();
    return item ? item->status() : PFPlayerItemStatusUnknown;
}

pf::Ref<GXMediaPlayer> KRXPlaybackProgressMonitor::activePlayer() const {
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    return players ? players->activePlayer() : nullptr;
}

// Gives the text "unknown" when the asset or its type is missing, so the result is never none
// here.
std::optional<std::string> KRXPlaybackProgressMonitor::mediaTypeString() const {
    pf::Ref<GXMediaType> type = _mediaAsset ? _mediaAsset->mediaType() : nullptr;
    return type ? type->typeString() : std::string("unknown");
}

std::string KRXPlaybackProgressMonitor::mediaQualityString(const pf::IRef<GXMediaAsset>& asset) {
    pf::Value flavor = asset ? asset->mediaFlavor() : pf::Value();
    std::string text = flavor.isString() ? flavor.stringValue() : "";
    // The highest quality is tested first, so a flavor that names both is reported as 1080p. A
    // missing or other flavor counts as "sd".
    if (text.find("1080p") != std::string::npos) return "hd1080p";
    if (text.find("720p") != std::string::npos) return "hd720p";
    return "sd";
}

// MARK: - Driving

void KRXPlaybackProgressMonitor::cachingStarted(const pf::IRef<GXMediaAsset>& asset) {
    _mediaQuality = mediaQualityString(asset);
    startSamplingIfNecessary();
}

// Sampling may already be running from cachingStarted. Then this refreshes the quality and leaves
// the statistics as they are.
void KRXPlaybackProgressMonitor::playerActivated(const pf::IRef<GXMediaAsset>& asset) {
    _mediaQuality = mediaQualityString(asset);
    startSamplingIfNecessary();
}

// Does nothing while sampling is active or once the monitor is disconnected. Otherwise it clears
// the statistics, starts the timer and takes the first sample without waiting for a tick.
void KRXPlaybackProgressMonitor::startSamplingIfNecessary() {
    if (_monitorActive || !_connected) return;
    _monitorActive = true;
    // The date goes into the report, while durations are taken from the uptime, so a change of the
    // wall clock does not distort them.
    _startTime = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
    _startUptime = pf::Clock::currentUptime();
    _progressDescription = pf::Value::dictionary();
    _progressEvents = pf::Value::array();

    if (GXHarbexManager::copyCurrentWiFiDeviceClient()) {
        // Making the array turns recording on: appendWiFiEvent drops what arrives while there is
        // none.
        _wifiQueue->sync([this] { _wifiEvents = pf::Value::array(); });
        // Weak, so the link handler does not keep the monitor alive; the destructor can then run
        // and remove the handler.
        pf::Weak<KRXPlaybackProgressMonitor> weak(this);
        _harbexDevice = GXHarbexManager::addLinkEventHandler([weak](const pf::Value& event) {
            if (pf::Ref<KRXPlaybackProgressMonitor> monitor = weak.strongRef()) monitor->appendWiFiEvent(event);
        });
    } else {
        _KRXLog(3, kKRXSystemLog, "Failed to get harbex device - not registered for WiFi events.");
    }

    _sampleNumber = 0;
    _samplesUsed = 0;
    _meanBandwidth = _peakBandwidth = _varBandwidth = _sumSquaresBandwidth = 0;
    _duration = _elapsedTime = _timeWatched = 0;
    _didSkipTimeRecently = false;
    _currentPlayerState = _previousPlayerState = _previousPlusOnePlayerState = kNoState;

    // Strong on purpose: sampling keeps the monitor alive until disconnectProgressMonitor
    // invalidates the timer.
    pf::Ref<KRXPlaybackProgressMonitor> self(this);
    _sampleTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        sampleInterval(), true, [self](pf::Timer*) { self->takePeriodicSample(); });
    takePeriodicSample();
}

// The first sample fills in the description of the playback. Later ones gather the events since
// the last log entry, and when there are any, write an entry and send at most two of them as
// beacons.
void KRXPlaybackProgressMonitor::takePeriodicSample() {
    pf::Ref<GXMediaPlayer> player = activePlayer();
    if (player) {
        int32_t state = player->playerState();
        // With a player, samples count in the paused, loading and playing states and in sffw1 to
        // sffw3 (10 to 12). Without one, as when an item is cached ahead, sampling goes on.
        if (!(state == 1 || state == 2 || state == 3 || (state >= 10 && state <= 12))) return;
    }
    startPeriodicSample();
    _sampleNumber += 1;
    if (player) {
        // Keeps the furthest position reached, so skipping back does not lower it.
        // playerDeactivated judges by this value whether the item was played to its end.
        _elapsedTime = std::max(_elapsedTime, player->elapsedTime());
        _duration = std::max(_duration, player->duration());
    }

    const double x = _bandwidth;
    if (_samplesUsed == 0) {
        _samplesUsed = 1;
        _meanBandwidth = _peakBandwidth = x;
        _varBandwidth = _sumSquaresBandwidth = 0;
    } else {
        _samplesUsed += 1;
        double n = _samplesUsed;
        double previousMean = _meanBandwidth;
        // Running mean and variance, with no samples stored. For 2 and then 4 the mean goes from 2
        // to 3, the sum of squares becomes (4 - 2) * (4 - 3) = 2, and the variance is 2 / 2 = 1.
        _meanBandwidth = previousMean + (x - previousMean) / n;
        // Needs both the mean before this sample and the one after it, so it must follow the
        // update above.
        _sumSquaresBandwidth += (x - previousMean) * (x - _meanBandwidth);
        _varBandwidth = _sumSquaresBandwidth / n;
        _peakBandwidth = std::max(_peakBandwidth, x);
    }

    if (_sampleNumber == 1) {
        std::optional<std::string> url = _mediaAsset ? _mediaAsset->mediaURL() : std::nullopt;
        _progressDescription.setObjectForKey(url ? reportURLString(*url) : std::string("--no URL available--"), "url");
        pf::Date start(_startTime);
        _progressDescription.setObjectForKey(start, "start-time");
        _progressDescription.setObjectForKey(start, "when");
        int64_t id = 0;
        if (std::optional<std::string> assetID = _mediaAsset ? _mediaAsset->assetID() : std::nullopt) {
            char* end = nullptr;
            long long parsed = std::strtoll(assetID->c_str(), &end, 10);
            // Accepted only if the whole text is a number: "123" is used, while "12a" or an empty
            // text leaves 0.
            if (end && *end == '\0' && !assetID->empty()) id = parsed;
        }
        // An asset without a usable number is identified by the second at which sampling started.
        if (id == 0) id = int64_t(_startTime);
        _progressDescription.setObjectForKey(id, "id");
        _progressDescription.setObjectForKey(false, "is-download-test");
        if (_latestSampledServerIPAddress) _progressDescription.setObjectForKey(*_latestSampledServerIPAddress, "server-ip");
        // The address later samples are compared with. A server change is reported only against a
        // known earlier address.
        _mostRecentServerIP = _latestSampledServerIPAddress;
        _progressDescription.setObjectForKey("application/octet-stream", "Content-Type");
        _progressDescription.setObjectForKey(uint64_t(0), "initial-bytes-read");
        _totalBytesRead = 0;
        _mostRecentBandwidth = x;
        if (std::optional<std::string> kind = mediaTypeString()) _progressDescription.setObjectForKey(*kind, "kind");
        finishPeriodicSample();
        return;
    }

    pf::Value events = pf::Value::array();
    pf::Value description = pf::Value::dictionary();
    double t = pf::Clock::currentUptime() - _startUptime;
    double delta;
    if (_progressEvents.count() > 0) {
        // Time since the last log entry, not since the last sample. An entry at 100 seconds and a
        // sample at 130 give 30.
        delta = t - _progressEvents[_progressEvents.count() - 1]["exact-secs"].doubleValue();
    } else {
        // No entry exists until the second sample, which therefore always writes one.
        events.append("start");
        GXUsageReporter::pushValueForDistributionKey(x, kThroughputDistribution);
        delta = t;
    }
    if (player) _duration = std::max(_duration, player->duration());
    if (delta > kCheckpointSeconds) events.append("checkpoint");
    if (_mostRecentServerIP && _latestSampledServerIPAddress != _mostRecentServerIP) {
        if (_latestSampledServerIPAddress) description.setObjectForKey(*_latestSampledServerIPAddress, "server-ip");
        events.append("server-change");
        _mostRecentServerIP = _latestSampledServerIPAddress;
    }
    takeAdditionalPeriodicSamples(description, events);

    const double b = _mostRecentBandwidth;
    // Measured against the last bandwidth that counted as a change, not the previous sample, so a
    // slow drift adds up until it shows. From 1000, a sample of 1300 is no change and one of 1500
    // is.
    const bool changed = std::fabs(x - b) > 0.4 * b;
    // From 0 any bandwidth counts as a change. It becomes the new base below but is not reported
    // as an event.
    if (changed && b != 0) {
        GXUsageReporter::pushValueForDistributionKey(x, kThroughputDistribution);
        events.append("bandwidth-change");
        description.setObjectForKey(b, "last-bandwidth");
    }
    // The samples are in bytes per second: 1,000,000 is logged as 8 Mbps. The level is checked
    // first to spare the arithmetic.
    if (KRXLogLevel() >= 5)
        _KRXLog(5, "BandwidthStatistics", "Current download bandwidth %.2f Mbps S.D. %.4f Mbps", x * 8 / 1000000.0,
                std::sqrt(_varBandwidth) * 8 / 1000000.0);

    if (events.count() > 0) {
        description.setObjectForKey(events, "Desc");
        description.setObjectForKey(t, "exact-secs");
        description.setObjectForKey(uint64_t(t), "secs");
        // An estimate that applies the current bandwidth to the whole time since the last entry:
        // 30 seconds at 500,000 add 15,000,000 bytes.
        _totalBytesRead += uint64_t(delta * x);
        description.setObjectForKey(_totalBytesRead, "bytes-read");
        _progressDescription.setObjectForKey(_totalBytesRead, "bytes-read");
        _progressDescription.setObjectForKey(_totalBytesRead, "content-length");
        description.setObjectForKey(x, "raw-bandwidth");
        _progressEvents.append(description);

        std::optional<std::string> beacon;
        bool readyToPlay = false;
        for (const pf::Value& name : events.arrayValue()) {
            const std::string& text = name.stringValue();
            if (text == "ready-to-play") readyToPlay = true;
            // The first event other than a checkpoint or a bandwidth change becomes the beacon;
            // those two stay in the log. For start, server-change and ready-to-play, start is
            // sent, then ready-to-play, and server-change is logged only.
            if (!beacon && text != "checkpoint" && text != "bandwidth-change") beacon = text;
        }
        if (beacon) {
            pf::Value metrics = gatherMetrics();
            if (std::optional<float> rssi = wifiSignalStrength()) {
                metrics.setObjectForKey(*rssi, "rssi");
                // The signal strength also goes among the Wi-Fi events, so the report shows it
                // next to the event that prompted it.
                appendWiFiEvent(pf::Value::dictionary({{"rssi", *rssi}, {"event", *beacon}}));
            }
            sendPlaybackEvent(*beacon, metrics);
            if (*beacon != "ready-to-play" && readyToPlay) sendPlaybackEvent("ready-to-play", metrics);
        }
    }
    // Must come after the beacon, whose "last-bandwidth" is meant to hold the value before this
    // change.
    if (changed) _mostRecentBandwidth = x;

    if (_shouldDisplayBitRate) {
        pf::Ref<PFPlayerItemAccessLog> log = itemAccessLog();
        pf::Ref<PFPlayerItem> item = playerItem();
        if (log && !log->events().empty() && item) KRXPlayerEventDisplayControl::showPlaybackEventPopup(item.get());
    }
    finishPeriodicSample();
}

// MARK: - Metrics and beacons

std::optional<float> KRXPlaybackProgressMonitor::wifiSignalStrength() {
    // The interface is looked up on first use and then kept until a network notification refreshes
    // it. Off Wi-Fi there is no strength to report.
    if (!_cachedNetworkInterface) gatherNetworkInterface(nullptr);
    if (_cachedNetworkInterface != "wifi") return std::nullopt;
    return GXHarbexManager::getCurrentRawWirelessSignalStrength();
}

std::string KRXPlaybackProgressMonitor::shortPlayerStateDescription(int32_t state) {
    // Indexed by the state number: 3 is "playing" and 10 is "sffw1". Numbers outside 0 to 15,
    // kNoState among them, give "ukwn".
    static const char* const names[] = {"stopped", "paused", "loading", "playing", "ffw1",  "ffw2",  "ffw3",  "rwd1",
                                        "rwd2",    "rwd3",   "sffw1",   "sffw2",   "sffw3", "srwd1", "srwd2", "srwd3"};
    return state >= 0 && state < 16 ? names[state] : "ukwn";
}

pf::Value KRXPlaybackProgressMonitor::gatherMetrics() {
    ClassState& state = classState();
    double now = pf::Clock::currentUptime();
    pf::Value metrics = pf::Value::dictionary();
    metrics.setObjectForKey(_sessionID, "session-id");
    metrics.setObjectForKey(whole(now - _startUptime), "delay");
    metrics.setObjectForKey(whole(_bandwidth), "bandwidth");
    metrics.setObjectForKey(whole(_meanBandwidth), "mean-bandwidth");
    metrics.setObjectForKey(whole(_peakBandwidth), "peak-bandwidth");
    // Brought up to date here and nowhere else, so a peak enters it when metrics are next
    // gathered.
    if (state.allTimePeak == 0 || state.allTimePeak < _peakBandwidth) state.allTimePeak = _peakBandwidth;
    metrics.setObjectForKey(whole(state.allTimePeak), "alltime-peak");
    // Time since launch, which is the span that the all-time peak covers.
    metrics.setObjectForKey(whole(now - state.launchUptime), "peak-bandwidth-period");
    metrics.setObjectForKey(whole(_mostRecentBandwidth), "last-bandwidth");
    metrics.setObjectForKey(whole(std::sqrt(_varBandwidth)), "stddev-bandwidth");
    metrics.setObjectForKey(whole(_elapsedTime), "timecode");
    if (_mostRecentServerIP) metrics.setObjectForKey(*_mostRecentServerIP, "server-ip");
    metrics.setObjectForKey(pf::format("%lu", (unsigned long)_playbackStallCount), "stall-count");
    if (_mediaQuality) metrics.setObjectForKey(*_mediaQuality, "video-type");
    // Afterwards the value is surely set, since gatherNetworkInterface assigns one in either case;
    // the line below reads it without a check.
    if (!_cachedNetworkInterface) gatherNetworkInterface(nullptr);
    metrics.setObjectForKey(*_cachedNetworkInterface, "lan-type");
    if (_didSkipTimeRecently) metrics.setObjectForKey("y", "time-recently-skipped");
    pf::IRef<GXMerchantInterface> merchant = _mediaAsset ? _mediaAsset->merchant() : nullptr;
    std::optional<std::string> merchantID = merchant ? merchant->identifier() : std::nullopt;
    metrics.setObjectForKey(merchantID.value_or("UNKNOWN"), "merchant");
    if (std::optional<std::string> type = mediaTypeString()) {
        std::string compact;
        // The unsigned type matters: isspace and tolower are undefined for negative values, which
        // bytes above 127 could give as plain char. "TV Show" becomes "tvshow".
        for (unsigned char c : *type)
            if (!std::isspace(c)) compact += char(std::tolower(c));
        metrics.setObjectForKey(compact, "media-type");
    }
    metrics.setObjectForKey(streamingType(), "stream-type");
    // Written when the last two known states differ. Loading and then playing gives
    // "loading-playing"; with a pause known before them it is "paused-loading-playing".
    if (_currentPlayerState != kNoState && _previousPlayerState != kNoState && _currentPlayerState != _previousPlayerState) {
        std::string history = _previousPlusOnePlayerState == kNoState
                                  ? shortPlayerStateDescription(_previousPlayerState) + "-" +
                                        shortPlayerStateDescription(_currentPlayerState)
                                  : shortPlayerStateDescription(_previousPlusOnePlayerState) + "-" +
                                        shortPlayerStateDescription(_previousPlayerState) + "-" +
                                        shortPlayerStateDescription(_currentPlayerState);
        metrics.setObjectForKey(history, "pstate");
    }
    pf::Value additional = gatherAdditionalMetrics();
    // Merged last, so an additional metric replaces one of the same name above.
    for (const auto& [key, value] : additional.dictionaryValue()) metrics.setObjectForKey(value, key);
    return metrics;
}

// Adds up the dropped frames of the access-log entries. Entries with a count of 0 or less are
// passed over, so a negative count cannot lower the total.
pf::Value KRXPlaybackProgressMonitor::gatherSessionSummary() const {
    int64_t dropped = 0;
    if (pf::Ref<PFPlayerItemAccessLog> log = itemAccessLog())
        for (const auto& event : log->events())
            if (event->numberOfDroppedVideoFrames > 0) dropped += event->numberOfDroppedVideoFrames;
    return pf::Value::dictionary({{"droppedFrames", pf::format("%ld", (long)dropped)}});
}

// The session's sending decision is checked here for both channels. Each channel then applies its
// own list of events, so one event may go out on both, one or neither.
void KRXPlaybackProgressMonitor::sendPlaybackEvent(const std::string& name, const pf::Value& values) {
    if (!_shouldSendBeaconsForSession || name.empty() || !values.isDictionary()) return;
    sendRTCEvent(name, values);
    sendURLEvent(name, values);
}

void KRXPlaybackProgressMonitor::sendRTCEvent(const std::string& name, const pf::Value& values) {
    if (!_rtcAgent || !listContains(_rtcBeaconEvents, name)) return;
    pf::Value payload = values;
    payload.setObjectForKey(name, "event");
    (void)pf::RTCReportingAgent::shared().sendMessage(*_rtcAgent, 1, 0, payload);
}

void KRXPlaybackProgressMonitor::sendURLEvent(const std::string& name, const pf::Value& values) {
    if (!_baseBeaconURLString || !listContains(_urlBeaconEvents, name)) return;
    ClassState& state = classState();
    pf::Value parameters = pf::Value::dictionary(
        {{"device", state.device}, {"version", 8}, {"os-ver", state.osBuild}, {"event", name}});
    // Merged after the fixed parameters, so a metric of the same name takes their place.
    for (const auto& [key, value] : values.dictionaryValue()) parameters.setObjectForKey(value, key);
    pf::URL url = URLWithStringQueryParameters(*_baseBeaconURLString, parameters);
    if (!url) return;
    pf::URLRequest request(url, pf::URLRequestCachePolicy::UseProtocolCachePolicy, 5.0);
    // The metrics endpoint is the store's, so it is trusted as the store's other requests are.
    std::string anchors = QVStoreConfiguration::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    BeaconRequest::send(std::move(request), state.logMetricsStatus);
}

// MARK: - Final beacon

void KRXPlaybackProgressMonitor::playerDeactivated() {
    // Once the monitor is disconnected, a further call sends nothing.
    if (!_connected) return;
    pf::Ref<PFPlayerItem> item = playerItem();
    _KRXLog(3, kLogComponent, "KRXPlaybackProgressMonitor %p %@ %@", (const void*)this,
            item ? item->description() : std::string("(null)"), "playerDeactivated");
    pf::Value metrics = gatherMetrics();
    // The item counts as played to its end when the furthest position is beyond three quarters: 80
    // of 100 seconds ends it, exactly 75 does not. An unknown duration gives "playback-stopped".
    std::string event =
        _duration > 0 && _elapsedTime > 0 && _elapsedTime / _duration > 0.75 ? "playback-end" : "playback-stopped";
    if (std::optional<float> rssi = wifiSignalStrength()) metrics.setObjectForKey(*rssi, "rssi");
    // Watched time is otherwise added on leaving the playing state, so a span still running has to
    // be closed here. Its start moves to now so that the span is not counted twice.
    if (_currentPlayerState == 3) {
        double now = pf::Clock::currentUptime();
        _timeWatched += now - _timeWatchedStart;
        _timeWatchedStart = now;
    }
    metrics.setObjectForKey(whole(_timeWatched), "time-watched");
    // Stalls per minute watched: 3 stalls in 600 seconds give "0.3000". It is left out when
    // nothing was watched, which would divide by zero.
    if (_timeWatched != 0)
        metrics.setObjectForKey(pf::format("%.4f", double(_playbackStallCount) / (_timeWatched / 60)), "stall-rate");
    // Reads the item's access log, so it is gathered while the item is still held.
    pf::Value summary = gatherSessionSummary();
    for (const auto& [key, value] : summary.dictionaryValue()) metrics.setObjectForKey(value, key);
    sendPlaybackEvent(event, metrics);
    submitReportAndDisconnect(true);
}

// MARK: - Notifications

void KRXPlaybackProgressMonitor::gatherNetworkInterface(pf::Notification*) {
    pf::Ref<GXIPConfiguration> configuration = GXIPConfiguration::currentConfiguration();
    // Anything but an active interface 0 is taken for Wi-Fi, a missing configuration included.
    _cachedNetworkInterface = configuration && configuration->isActiveForInterface(0) ? "enet" : "wifi";
}

void KRXPlaybackProgressMonitor::playerStateChanged(pf::Notification* notification) {
    auto* player = notification ? dynamic_cast<GXMediaPlayer*>(notification->object()) : nullptr;
    if (!player) return;
    // Another player's states say nothing of this playback.
    pf::IRef<GXMediaAsset> current = player->media();
    if (!current || !_mediaAsset || current.object() != _mediaAsset.object()) return;
    int32_t state = player->playerState();
    double now = pf::Clock::currentUptime();
    // Time is counted on real changes of state alone; a repeated "playing" does not restart the
    // span.
    if (state != _currentPlayerState) {
        if (state == 3) {
            _timeWatchedStart = now;
        } else if (_currentPlayerState == 3) {
            _timeWatched += now - _timeWatchedStart;
            _timeWatchedStart = now;
        }
    }
    // Shifted from the oldest on, as the other order would overwrite a value before it is passed
    // down. A repeated state shifts too, which is why gatherMetrics compares the last two.
    _previousPlusOnePlayerState = _previousPlayerState;
    _previousPlayerState = _currentPlayerState;
    _currentPlayerState = state;
    if (sharedDorvanePreferences()->boolForKeyDefaultValue("DebugPlayerStateChangeBeacons", false))
        sendPlaybackEvent("player-state-change", gatherMetrics());
}

void KRXPlaybackProgressMonitor::playerTimeSkipped(pf::Notification* notification) {
    if (notification && notification->userInfo()[GXMediaPlayerTimeSkipIsDelayedKey].boolValue()) return;
    // A further skip starts the five seconds over: skips at 0 and at 3 seconds keep the flag set
    // until 8.
    if (_timeSkippedTimer) _timeSkippedTimer->invalidate();
    _didSkipTimeRecently = true;
    // Keeps the monitor alive until the timer fires or is dropped.
    pf::Ref<KRXPlaybackProgressMonitor> self(this);
    _timeSkippedTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSkipSeconds, false, [self](pf::Timer*) {
        self->_didSkipTimeRecently = false;
        self->_timeSkippedTimer = nullptr;
    });
}

// MARK: - Wi-Fi events

void KRXPlaybackProgressMonitor::appendWiFiEvent(pf::Value event) {
    // The call waits for the block, so capturing the local `event` by reference is sound. Events
    // that come before sampling or after disconnecting find no array and are dropped.
    _wifiQueue->sync([this, &event] {
        if (_wifiEvents.isArray()) _wifiEvents.append(std::move(event));
    });
}

void KRXPlaybackProgressMonitor::stopWiFiEvents() {
    if (!_harbexDevice) return;
    GXHarbexManager::removeLinkEventHandler(_harbexDevice);
    // Zero marks that no handler is registered, so neither a second call nor the destructor
    // removes it again.
    _harbexDevice = 0;
}

size_t KRXPlaybackProgressMonitor::wifiEventCount() {
    size_t count = 0;
    _wifiQueue->sync([this, &count] { count = _wifiEvents.count(); });
    return count;
}

// Null until sampling has started. The log entries are added to a local value under
// "download-measurements", an empty array if there are none; "wifi-events" is present only when
// Wi-Fi recording was on.
pf::Value KRXPlaybackProgressMonitor::progressDescription() const {
    if (_progressDescription.isNull()) return {};
    pf::Value description = _progressDescription;
    description.setObjectForKey(_progressEvents.isNull() ? pf::Value::array() : _progressEvents, "download-measurements");
    _wifiQueue->sync([this, &description] {
        if (_wifiEvents.isArray()) description.setObjectForKey(_wifiEvents, "wifi-events");
    });
    return description;
}

// MARK: - Disconnecting

void KRXPlaybackProgressMonitor::disconnectProgressMonitor() {
    if (!_connected) return;
    // Cleared first, so a nested call returns at once and startSamplingIfNecessary refuses to
    // begin again.
    _connected = false;
    // The timers and the item's attachment may hold the last references; this one keeps the
    // monitor alive to the end of the method.
    pf::Ref<KRXPlaybackProgressMonitor> keep(this);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_timeSkippedTimer) _timeSkippedTimer->invalidate();
    _timeSkippedTimer = nullptr;
    if (_sampleTimer) _sampleTimer->invalidate();
    _sampleTimer = nullptr;
    if (pf::Ref<PFPlayerItem> item = playerItem()) {
        // Detaches only this monitor; another one attached to the item since then is left in
        // place.
        if (item->attachedObject(kAttachmentKey).get() == this) item->setAttachedObject(kAttachmentKey, nullptr);
    }
    // From here on the accessors that go through playerItem report no item, no logs and an unknown
    // status.
    _playerItem = nullptr;
    _monitorActive = false;
    _progressEvents = pf::Value();
    stopWiFiEvents();
    // Done after the handler is removed. With the array gone, an event that still arrives is
    // dropped by appendWiFiEvent.
    _wifiQueue->sync([this] { _wifiEvents = pf::Value(); });
}
