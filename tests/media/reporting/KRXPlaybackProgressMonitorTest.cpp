#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "media/reporting/KRXPlaybackProgressMonitorVariants.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include "platform/foundation/JSON.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/network/InMemoryWiFiService.h"
#include "platform/services/RTCReportingAgent.h"
#include "platform/store/QVStoreConfiguration.h"
#include "settings/network/GXHarbexManager.h"

#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/services/RecordingRTCReportingAgent.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/support/LoopbackCertificate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace {

// An asset with the values the monitor reads.
class MonitoredAsset final : public GXBaseMediaAsset {
public:
    MonitoredAsset() : GXBaseMediaAsset(nullptr) {}
    std::optional<std::string> assetID() const override { return identifier; }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    std::optional<std::string> mediaURL() const override { return url; }
    pf::IRef<GXMerchantInterface> merchant() const override { return channel; }
    pf::Value mediaFlavor() const override { return flavor; }
    pf::Value playbackMetadata() const override { return metadata; }

    std::optional<std::string> identifier = std::string("4711");
    std::optional<std::string> url = std::string("http://user:secret@example.test:8080/media/clip.m3u8?token=abc#t=1");
    pf::Ref<GXMediaType> type = GXMediaType::streamingVideo();
    pf::IRef<GXMerchantInterface> channel;
    pf::Value flavor, metadata;

private:
    ~MonitoredAsset() override = default;
};

// A channel with beacon lists in its information.
class StoreMerchant final : public pf::Object, public GXMerchantInterface {
public:
    std::optional<std::string> identifier() const override { return name; }
    GXAccountType* accountType() const override { return nullptr; }
    pf::Value infoMetadataValue(const std::string& key) const override { return metadata[key]; }
    std::string name = "lmrs";
    pf::Value metadata = pf::Value::dictionary();

private:
    ~StoreMerchant() override = default;
};

// The player the monitor asks for its state and times.
class ScriptedPlayer final : public GXMediaPlayer {
public:
    int32_t playerState() const override { return state; }
    double elapsedTime() const override { return elapsed; }
    double duration() const override { return length; }
    pf::IRef<GXMediaAsset> media() const override { return item; }
    int32_t state = 3;
    double elapsed = 0, length = 0;
    pf::IRef<GXMediaAsset> item;

private:
    ~ScriptedPlayer() override = default;
};

// A monitor of kind Base whose item shows what the test says.
template <typename Base> class Scripted final : public Base {
public:
    using Base::Base;
    pf::Ref<PFPlayerItemAccessLog> log;
    std::optional<typename Base::Playability> playability;
    int status = PFPlayerItemStatusUnknown;

protected:
    pf::Ref<PFPlayerItemAccessLog> itemAccessLog() const override { return log; }
    pf::Ref<PFPlayerItemErrorLog> itemErrorLog() const override { return nullptr; }
    std::optional<typename Base::Playability> itemPlayabilityMetrics() const override { return playability; }
    int itemStatus() const override { return status; }

private:
    ~Scripted() override = default;
};

// The base monitor, given a bandwidth for each sample.
class BandwidthMonitor final : public KRXPlaybackProgressMonitor {
public:
    BandwidthMonitor(PFPlayerItem* item, const pf::IRef<GXMediaAsset>& asset) : KRXPlaybackProgressMonitor(item, asset) {}
    std::deque<double> bandwidths;

protected:
    void startPeriodicSample() override {
        if (!bandwidths.empty()) {
            _bandwidth = bandwidths.front();
            bandwidths.pop_front();
        }
    }

private:
    ~BandwidthMonitor() override = default;
};

pf::Ref<PFPlayerItemAccessLogEvent> event(double bitrate, double watched = 0, int stalls = 0) {
    auto e = pf::make<PFPlayerItemAccessLogEvent>();
    e->observedBitrate = bitrate;
    e->durationWatched = watched;
    e->numberOfStalls = stalls;
    e->serverAddress = "10.0.0.1";
    return e;
}

pf::Ref<PFPlayerItemAccessLog> accessLog(std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> events) {
    return pf::make<PFPlayerItemAccessLog>(std::move(events));
}

vtest::HTTPReply reply(int status) {
    vtest::HTTPReply answer;
    answer.status = status;
    return answer;
}

pf::Ref<PFPlayerItem> anItem(const std::string& url = "http://127.0.0.1:9/media/clip.mp4") {
    return PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(url)));
}

class MonitorTest : public testing::Test {
protected:
    void SetUp() override {
        store->metadata = pf::Value::dictionary({{"krx-rtc-beacon-events", pf::Value::array({"ALL_EVENTS"})}});
        GXMerchantInterface::setLmrs(store.get());
        setPreference("DefaultBeaconingPuntRatio", 1000);
        KRXPlaybackProgressMonitor::resetClassStateForTesting();
        KRXPlaybackProgressMonitor::resetLogs();  // the ring starts at "0000", as at launch
        players.player = player;
        asset->channel = pf::IRef<GXMerchantInterface>(store);
        player->item = pf::IRef<GXMediaAsset>(asset);
    }
    void TearDown() override {
        for (const char* key : {"DefaultBeaconingPuntRatio", "DefaultBeaconingURL", "LogMetricsStatus",
                                "DebugPlayerStateChangeBeacons"})
            setPreference(key, pf::Value());
        GXMerchantInterface::setLmrs(nullptr);
        GXMerchantInterface::setCarrow(nullptr);
        KRXPlaybackProgressMonitor::setFactory(nullptr);
        KRXLogSetTestSink(nullptr);
        QVStoreConfiguration::setExtraTrustAnchorFile("");
    }
    static void setPreference(const char* key, const pf::Value& value) { sharedDorvanePreferences()->setObjectForKey(value, key); }

    // The metrics endpoint: https on 127.0.0.1 with a certificate of a CA made for the test,
    // which the store's requests are told to trust.
    std::unique_ptr<vtest::LoopbackHTTPServer> metricsEndpoint(vtest::LoopbackHTTPServer::Handler handler) {
        const std::string key = root.pathFor("metrics-key.pem");
        const std::string certificate = root.pathFor("metrics-ca.pem");
        EXPECT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
        QVStoreConfiguration::setExtraTrustAnchorFile(certificate);
        return std::make_unique<vtest::LoopbackHTTPServer>(std::move(handler), certificate, key);
    }

    template <typename T> pf::Ref<T> make(const pf::Ref<PFPlayerItem>& on) {
        return KRXPlaybackProgressMonitor::create<T>(on.get(), pf::IRef<GXMediaAsset>(asset));
    }
    pf::Ref<BandwidthMonitor> bandwidthMonitor(std::initializer_list<double> xs) {
        auto monitor = make<BandwidthMonitor>(item);
        monitor->bandwidths = xs;
        return monitor;
    }
    // Moves the clock on by one sample interval and waits for the sample it brings.
    void nextSample(KRXPlaybackProgressMonitor& monitor, double seconds = 5) {
        uint32_t before = monitor.sampleNumber();
        clock.advance(seconds);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return monitor.sampleNumber() > before; }, 10));
    }
    void postState(int32_t state) {
        player->state = state;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, player.get());
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    vtest::RecordingRTCReportingAgent agent;
    pf::Ref<StoreMerchant> store = pf::make<StoreMerchant>();
    pf::Ref<MonitoredAsset> asset = pf::make<MonitoredAsset>();
    pf::Ref<ScriptedPlayer> player = pf::make<ScriptedPlayer>();
    OnePlayerManager<ScriptedPlayer> players;
    pf::Ref<PFPlayerItem> item = anItem();
};

}  // namespace

TEST_F(MonitorTest, BeaconSamplingKeepsTheShareOfSendingPlaybacksAtTheRatio) {
    struct Case {
        pf::Value ratio;
        std::vector<bool> sends;
    };
    const Case cases[] = {
        {500, {false, true, false, true}},
        {1000, {true, true, true}},
        {0, {false, false}},
        {pf::Value(), {false, false}},
    };
    for (const Case& c : cases) {
        setPreference("DefaultBeaconingPuntRatio", c.ratio);
        KRXPlaybackProgressMonitor::resetClassStateForTesting();
        for (size_t i = 0; i < c.sends.size(); ++i) {
            auto monitor = make<BandwidthMonitor>(anItem());
            EXPECT_EQ(monitor->shouldSendBeaconsForSession(), c.sends[i]) << c.ratio.intValue() << " playback " << i + 1;
        }
    }

    // After 1000 playbacks seen, a refusal starts both counters again: the next playback is
    // again the first (refused at 500) and the one after sends.
    setPreference("DefaultBeaconingPuntRatio", 500);
    KRXPlaybackProgressMonitor::resetClassStateForTesting();
    for (int i = 0; i < 1001; ++i) (void)make<BandwidthMonitor>(anItem());  // the 1001st is refused and resets
    EXPECT_FALSE(make<BandwidthMonitor>(anItem())->shouldSendBeaconsForSession());
    EXPECT_TRUE(make<BandwidthMonitor>(anItem())->shouldSendBeaconsForSession());
}

TEST_F(MonitorTest, SamplesRecordTheDescriptionThenEventsAndBeacons) {
    auto monitor = bandwidthMonitor({100, 200, 300});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    ASSERT_EQ(monitor->sampleNumber(), 1u);

    pf::Value description = monitor->progressDescription();
    EXPECT_EQ(description["url"].stringValue(), "http://example.test:8080/media/clip.m3u8");
    EXPECT_TRUE(description["start-time"].isDate());
    EXPECT_EQ(description["id"].intValue(), 4711);
    EXPECT_EQ(description["Content-Type"].stringValue(), "application/octet-stream");
    EXPECT_EQ(description["initial-bytes-read"].intValue(-1), 0);
    EXPECT_EQ(description["kind"].stringValue(), GXMediaType::streamingVideo()->typeString());
    EXPECT_EQ(monitor->progressEvents().count(), 0u);
    EXPECT_TRUE(agent.messages.empty());

    nextSample(*monitor);
    ASSERT_EQ(monitor->progressEvents().count(), 1u);
    const pf::Value& second = monitor->progressEvents()[0];
    EXPECT_EQ(second["Desc"], pf::Value::array({"start", "bandwidth-change"}));
    EXPECT_EQ(second["last-bandwidth"].doubleValue(), 100);
    EXPECT_EQ(second["bytes-read"].intValue(), 1000);
    EXPECT_EQ(second["secs"].intValue(), 5);
    ASSERT_EQ(agent.events(), std::vector<std::string>{"start"});
    const pf::Value& beacon = agent.messages[0].payload;
    EXPECT_EQ(agent.messages[0].category, 1);
    EXPECT_EQ(agent.messages[0].type, 0);
    EXPECT_EQ(beacon["bandwidth"].stringValue(), "200");
    EXPECT_EQ(beacon["mean-bandwidth"].stringValue(), "150");
    EXPECT_EQ(beacon["peak-bandwidth"].stringValue(), "200");
    EXPECT_EQ(beacon["stddev-bandwidth"].stringValue(), "50");
    EXPECT_EQ(beacon["last-bandwidth"].stringValue(), "100");
    EXPECT_EQ(beacon["delay"].stringValue(), "5");
    EXPECT_EQ(beacon["merchant"].stringValue(), "lmrs");
    EXPECT_EQ(agent.messages[0].userInfo["_clientName"].stringValue(), "Vimmera");

    nextSample(*monitor);
    ASSERT_EQ(monitor->progressEvents().count(), 2u);
    EXPECT_EQ(monitor->progressEvents()[1]["Desc"], pf::Value::array({"bandwidth-change"}));
    EXPECT_EQ(monitor->progressEvents()[1]["bytes-read"].intValue(), 2500);
    EXPECT_EQ(agent.messages.size(), 1u);
    monitor->playerDeactivated();
}

TEST_F(MonitorTest, AGrowthFromZeroBecomesTheReferenceAndLongPausesCheckpoint) {
    auto monitor = bandwidthMonitor({0, 100, 100, 100});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    nextSample(*monitor);
    EXPECT_EQ(monitor->progressEvents()[0]["Desc"], pf::Value::array({"start"}));
    EXPECT_EQ(monitor->mostRecentBandwidth(), 100);

    // Fast forward is not sampled; paused is, and 901 s after the last event it checkpoints.
    player->state = 4;
    clock.advance(5);
    vtest::runMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(monitor->sampleNumber(), 2u);
    player->state = 1;
    nextSample(*monitor, 896);
    ASSERT_EQ(monitor->progressEvents().count(), 2u);
    EXPECT_EQ(monitor->progressEvents()[1]["Desc"], pf::Value::array({"checkpoint"}));
    EXPECT_EQ(agent.messages.size(), 1u);  // a checkpoint alone sends nothing
    monitor->playerDeactivated();
}

TEST_F(MonitorTest, MetricsFollowThePlayerStatesSkipsAndDevice) {
    ASSERT_TRUE(pf::createDirectory(root.path() + "/etc/vimmera", true));
    ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"ProductType", "Box5,1"}}),
                                            root.path() + "/etc/vimmera/device.plist", pf::PropertyListFormat::XML));
    KRXPlaybackProgressMonitor::resetClassStateForTesting();
    auto monitor = bandwidthMonitor({});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));

    postState(2);
    postState(3);
    EXPECT_EQ(monitor->gatherMetrics()["pstate"].stringValue(), "loading-playing");
    postState(1);
    EXPECT_EQ(monitor->gatherMetrics()["pstate"].stringValue(), "loading-playing-paused");
    postState(3);
    postState(3);
    EXPECT_FALSE(monitor->gatherMetrics().containsKey("pstate"));

    // Another player's states are not this playback's.
    auto other = pf::make<ScriptedPlayer>();
    other->state = 0;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, other.get());
    EXPECT_FALSE(monitor->gatherMetrics().containsKey("pstate"));

    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObjectUserInfo(kGXMediaPlayerTimeSkipped, player.get(),
                                               pf::Value::dictionary({{GXMediaPlayerTimeSkipIsDelayedKey, true}}));
    EXPECT_FALSE(monitor->gatherMetrics().containsKey("time-recently-skipped"));
    center->postNotificationNameObject(kGXMediaPlayerTimeSkipped, player.get());
    EXPECT_EQ(monitor->gatherMetrics()["time-recently-skipped"].stringValue(), "y");
    clock.advance(5);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !monitor->gatherMetrics().containsKey("time-recently-skipped"); }, 10));

    // The device rides on the URL beacons.
    std::vector<std::string> targets;
    std::mutex lock;
    auto server = metricsEndpoint([&](const vtest::HTTPRequestRecord& request) {
        std::lock_guard guard(lock);
        targets.push_back(request.target);
        return reply(200);
    });
    store->metadata.setObjectForKey(pf::Value::array({"ALL_EVENTS"}), "krx-url-beacon-events");
    setPreference("DefaultBeaconingURL", server->url("/beacon"));
    make<BandwidthMonitor>(anItem())->playerDeactivated();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return server->requestCount() == 1; }, 20));
    std::lock_guard guard(lock);
    EXPECT_NE(targets[0].find("device=Box5_1"), std::string::npos) << targets[0];
    EXPECT_NE(targets[0].find("event=playback-stopped"), std::string::npos) << targets[0];
    EXPECT_NE(targets[0].find("version=8"), std::string::npos) << targets[0];
    monitor->playerDeactivated();
}

TEST_F(MonitorTest, URLBeaconsFollowTheEventListAndLogTheServersAnswer) {
    std::atomic<int> status{404};
    auto server = metricsEndpoint([&](const vtest::HTTPRequestRecord&) { return reply(status.load()); });
    setPreference("DefaultBeaconingURL", server->url("/beacon"));
    setPreference("LogMetricsStatus", true);
    KRXPlaybackProgressMonitor::resetClassStateForTesting();
    std::vector<KRXLogLine> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        if (line.component == "KRXMetrics") lines.push_back(line);
    });
    KRXLogEnableComponent("KRXMetrics");
    int level = KRXLogLevel();
    KRXLogSetLevel(4);

    store->metadata.setObjectForKey(pf::Value::array({"stall"}), "krx-url-beacon-events");
    make<BandwidthMonitor>(anItem())->playerDeactivated();
    store->metadata.setObjectForKey(pf::Value::array({"ALL_EVENTS"}), "krx-url-beacon-events");
    make<BandwidthMonitor>(anItem())->playerDeactivated();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return lines.size() == 1; }, 20));
    EXPECT_EQ(server->requestCount(), 1u);  // the "stall" list sent nothing
    EXPECT_EQ(lines[0].level, 3);
    EXPECT_NE(lines[0].message.find("failed with status code=404"), std::string::npos) << lines[0].message;
    EXPECT_EQ(lines[0].message.find("Request "), 0u);
    // The beacon's query carries the box's and the viewer's details: the line names the endpoint only.
    EXPECT_EQ(lines[0].message, "Request " + server->url("/beacon") + " failed with status code=404");

    status = 302;
    make<BandwidthMonitor>(anItem())->playerDeactivated();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return lines.size() == 2; }, 20));
    EXPECT_EQ(lines[1].level, 4);
    EXPECT_NE(lines[1].message.find("returned with unusual status code=302"), std::string::npos) << lines[1].message;
    EXPECT_EQ(lines[1].message, "Request " + server->url("/beacon") + " returned with unusual status code=302");

    // Without the store's trust the endpoint's certificate is refused: the beacon never arrives.
    QVStoreConfiguration::setExtraTrustAnchorFile("");
    make<BandwidthMonitor>(anItem())->playerDeactivated();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return lines.size() == 3; }, 20));
    EXPECT_EQ(server->requestCount(), 2u);
    KRXLogSetLevel(level);
}

TEST_F(MonitorTest, TheFinalBeaconTellsHowFarPlaybackCameAndHowOftenItStalled) {
    struct Case {
        double duration, elapsed;
        const char* event;
    };
    for (const Case& c : {Case{100, 75, "playback-stopped"}, Case{100, 76, "playback-end"}, Case{0, 10, "playback-stopped"}}) {
        agent.messages.clear();
        player->length = c.duration;
        player->elapsed = c.elapsed;
        auto monitor = bandwidthMonitor({});
        monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
        monitor->playerDeactivated();
        ASSERT_EQ(agent.events(), std::vector<std::string>{c.event}) << c.elapsed;
        EXPECT_FALSE(agent.messages[0].payload.containsKey("stall-rate"));
        EXPECT_EQ(agent.messages[0].payload["time-watched"].stringValue(), "0");
        EXPECT_FALSE(monitor->playerItem());
    }

    agent.messages.clear();
    auto monitor = bandwidthMonitor({});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    postState(3);
    clock.advance(60);
    monitor->setPlaybackStallCount(3);
    monitor->playerDeactivated();
    ASSERT_EQ(agent.messages.size(), 1u);
    EXPECT_EQ(agent.messages[0].payload["time-watched"].stringValue(), "60");
    EXPECT_EQ(agent.messages[0].payload["stall-rate"].stringValue(), "3.0000");
    EXPECT_EQ(agent.messages[0].payload["droppedFrames"].stringValue(), "0");
}

TEST_F(MonitorTest, TheFactoryChoosesTheKindByMerchantTypeAndSource) {
    KRXPlaybackProgressMonitor::installStartupService();
    auto carrow = pf::make<StoreMerchant>();
    carrow->name = "duzuraz";
    struct Case {
        const char* name;
        std::function<void(MonitoredAsset&)> set;
        std::string url;
        std::function<bool(KRXPlaybackProgressMonitor*)> is;
    };
    const Case cases[] = {
        {"Duzuraz stream", [&](MonitoredAsset& a) { a.type = GXMediaType::liveVideo(); a.channel = pf::IRef<GXMerchantInterface>(carrow); },
         "http://127.0.0.1:9/a.m3u8", [](auto* m) { return dynamic_cast<KRXPlaybackCarrowProgressMonitor*>(m) != nullptr; }},
        {"streaming video", [](MonitoredAsset& a) { a.type = GXMediaType::streamingVideo(); }, "http://127.0.0.1:9/a.m3u8",
         [](auto* m) { return dynamic_cast<KRXPlaybackStreamingProgressMonitor*>(m) && !dynamic_cast<KRXPlaybackCarrowProgressMonitor*>(m); }},
        {"store rental through the receiver",
         [](MonitoredAsset& a) { a.type = GXMediaType::storeRentalMovie(); a.metadata = pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, true}}); },
         "http://127.0.0.1:9/a.mp4", [](auto* m) { return dynamic_cast<KRXPlaybackLMRSProgressMonitor*>(m) != nullptr; }},
        {"receiver stream", [](MonitoredAsset& a) { a.type = GXMediaType::movie(); a.metadata = pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, true}}); },
         "http://127.0.0.1:9/a.m3u8", [](auto* m) { return dynamic_cast<KRXPlaybackOlventHLSProgressMonitor*>(m) != nullptr; }},
        {"receiver download", [](MonitoredAsset& a) { a.type = GXMediaType::movie(); a.metadata = pf::Value::dictionary({{GXMediaAssetMetadataIsOlvent, true}}); },
         "file:///nowhere/a.mp4", [](auto* m) { return m->isQUILSMonitor(); }},
    };
    GXMerchantInterface::setCarrow(carrow.get());
    for (const Case& c : cases) {
        auto kind = pf::make<MonitoredAsset>();
        c.set(*kind);
        auto on = anItem(c.url);
        auto monitor = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
            on.get(), pf::IRef<GXMediaAsset>(kind), true);
        ASSERT_TRUE(monitor) << c.name;
        EXPECT_TRUE(c.is(monitor.get())) << c.name;
        EXPECT_EQ(KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
                      on.get(), pf::IRef<GXMediaAsset>(kind), false), monitor) << c.name;
    }

    auto song = pf::make<MonitoredAsset>();
    song->type = GXMediaType::song();
    auto on = anItem();
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
            on.get(), pf::IRef<GXMediaAsset>(song), true));

    // A disconnected monitor lets its item go: a later activation gets a new one.
    auto first = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
        item.get(), pf::IRef<GXMediaAsset>(asset), true);
    first->playerDeactivated();
    auto second = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
        item.get(), pf::IRef<GXMediaAsset>(asset), true);
    EXPECT_TRUE(second);
    EXPECT_NE(first, second);
}

TEST_F(MonitorTest, TheStreamingKindMeasuresBitRateAndStartUp) {
    auto monitor = make<Scripted<KRXPlaybackStreamingProgressMonitor>>(item);
    auto startup = event(8000000);
    startup->startupTime = 1.234;
    monitor->log = accessLog({startup});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    EXPECT_EQ(monitor->gatherMetrics()["playback-startup-ms"].stringValue(), "-2");
    player->setPlaybackStartupSeconds(2.5);
    player->setPlaybackStartupDwellSeconds(0.5);
    nextSample(*monitor);
    EXPECT_EQ(monitor->progressEvents()[0]["raw-bandwidth"].doubleValue(), 1000000);
    pf::Value metrics = monitor->gatherMetrics();
    EXPECT_EQ(metrics["stream-startup-ms"].stringValue(), "1234");
    EXPECT_EQ(metrics["playback-startup-ms"].stringValue(), "2000");
    EXPECT_EQ(metrics["playback-startup-dwell-ms"].stringValue(), "500");
    EXPECT_EQ(metrics["stream-type"].stringValue(), "hls");
    EXPECT_EQ(player->playbackStartupSeconds(), 0);

    struct Case {
        std::vector<pf::Ref<PFPlayerItemAccessLogEvent>> events;
        const char* kbps;  // null: left out
    };
    const Case cases[] = {
        {{event(2000000, 10)}, "2000"},
        {{event(1000000, 10), event(3000000, 30)}, "2333"},
        {{}, nullptr},
        {{event(1000000, 0)}, nullptr},
    };
    for (const Case& c : cases) {
        monitor->log = accessLog(c.events);
        pf::Value summary = monitor->gatherSessionSummary();
        if (c.kbps)
            EXPECT_EQ(summary["twa-stream-kbps"].stringValue(), c.kbps);
        else
            EXPECT_FALSE(summary.containsKey("twa-stream-kbps"));
    }

    // Stalls with a sender count and beacon; a switch beacons.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaAssetStalledDuringPlaybackNotification, nullptr);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaAssetStalledDuringPlaybackNotification, asset.get());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerStreamSwitched, player.get());
    EXPECT_EQ(monitor->playbackStallCount(), 1u);
    EXPECT_EQ(agent.events(), (std::vector<std::string>{"start", "buffer-underrun", "stream-switch"}));
    monitor->playerDeactivated();
}

TEST_F(MonitorTest, TheStoreKindFollowsTheReadyToPlayEstimate) {
    auto monitor = make<Scripted<KRXPlaybackLMRSProgressMonitor>>(item);
    monitor->playerItemMonitoringStarted();
    monitor->playability = KRXPlaybackLMRSProgressMonitor::Playability{1000, "10.0.0.2", 40};
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    nextSample(*monitor);  // start; the estimate 40 becomes the reference
    monitor->playability->estimatedTimeToLikelyToKeepUp = 61;
    nextSample(*monitor);
    ASSERT_EQ(monitor->progressEvents().count(), 2u);
    EXPECT_EQ(monitor->progressEvents()[1]["Desc"], pf::Value::array({"ready-to-play-large-delta"}));
    EXPECT_EQ(monitor->progressEvents()[1]["ready-to-play-delta"].doubleValue(), 21);
    EXPECT_EQ(monitor->gatherMetrics()["ready-to-play"].stringValue(), "61");

    monitor->playability->estimatedTimeToLikelyToKeepUp = 60;
    nextSample(*monitor);
    EXPECT_EQ(monitor->progressEvents().count(), 2u);

    monitor->playability->estimatedTimeToLikelyToKeepUp = 0;
    nextSample(*monitor);
    EXPECT_EQ(monitor->progressEvents()[2]["Desc"], pf::Value::array({"ready-to-play"}));
    EXPECT_TRUE(monitor->readyToPlayTransitionHappened());
    EXPECT_FALSE(monitor->gatherMetrics().containsKey("ready-to-play"));
    EXPECT_EQ(agent.events(), (std::vector<std::string>{"start", "ready-to-play-large-delta", "ready-to-play"}));
    EXPECT_EQ(monitor->gatherMetrics()["stream-type"].stringValue(), "quils");
    monitor->playerDeactivated();
}

TEST_F(MonitorTest, TheReceiverKindsReportLinkFigures) {
    struct Case {
        double observed, peak, deviation;
        bool hasPeak, hasDeviation;
    };
    for (const Case& c : {Case{0, -5, -3, true, true}, Case{1000, 0, -1, false, false}, Case{1000, 2000, 10, true, true}}) {
        auto on = anItem();
        auto hls = make<Scripted<KRXPlaybackOlventHLSProgressMonitor>>(on);
        EXPECT_FALSE(hls->shouldSendBeaconsForSession());
        auto e = event(c.observed);
        e->observedMaxBitrate = c.peak;
        e->observedBitrateStandardDeviation = c.deviation;
        hls->log = accessLog({e});
        EXPECT_EQ(hls->metrics(), pf::Value::dictionary());
        hls->playerActivated(pf::IRef<GXMediaAsset>(asset));
        ASSERT_EQ(hls->sampleNumber(), 1u);
        pf::Value figures = hls->metrics();
        EXPECT_EQ(figures["mean-bandwidth"].doubleValue(), c.observed);
        EXPECT_EQ(figures.containsKey("peak-bandwidth"), c.hasPeak) << c.observed << " " << c.peak;
        EXPECT_EQ(figures.containsKey("stddev-bandwidth"), c.hasDeviation) << c.observed << " " << c.deviation;
        hls->playerDeactivated();
    }

    auto quils = make<Scripted<KRXPlaybackOlventQUILSProgressMonitor>>(item);
    quils->playability = KRXPlaybackOlventQUILSProgressMonitor::Playability{125000, "10.0.0.3", 5};
    quils->playerItemMonitoringStarted();
    quils->playerActivated(pf::IRef<GXMediaAsset>(asset));
    EXPECT_EQ(quils->metrics()["bandwidth"].doubleValue(), 1000000.0);
    quils->playerDeactivated();
    EXPECT_TRUE(agent.messages.empty());
    EXPECT_TRUE(KRXPlaybackProgressMonitor::availableLogs().empty());
}

TEST_F(MonitorTest, TheDuzurazKindPushesTheSessionsBitRatesAndStalls) {
    auto& usage = pf::AggregateDictionary::shared();
    usage.clearDistributionKey("com.zelto.vimmera.perf.network.carrow.downloadthroughput");
    usage.clearDistributionKey("com.zelto.vimmera.perf.network.carrow.rebufferingcount");
    auto monitor = make<Scripted<KRXPlaybackCarrowProgressMonitor>>(item);
    monitor->log = accessLog({event(1000000, 10, 1), event(2000000, 20, 2)});
    monitor->status = PFPlayerItemStatusReadyToPlay;
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    nextSample(*monitor);
    nextSample(*monitor);
    monitor->playerDeactivated();
    EXPECT_EQ(usage.distributionForKey("com.zelto.vimmera.perf.network.carrow.downloadthroughput"),
              (std::vector<double>{1000000, 2000000}));
    EXPECT_EQ(usage.distributionForKey("com.zelto.vimmera.perf.network.carrow.rebufferingcount"), std::vector<double>{3.0});
    EXPECT_EQ(agent.messages.back().payload["media-type"].stringValue(), "carrow");

    // One sample of an item never ready: no report, so nothing is pushed.
    usage.clearDistributionKey("com.zelto.vimmera.perf.network.carrow.downloadthroughput");
    auto unready = anItem();
    auto once = make<Scripted<KRXPlaybackCarrowProgressMonitor>>(unready);
    once->log = accessLog({event(1000000, 10, 1)});
    once->playerActivated(pf::IRef<GXMediaAsset>(asset));
    once->playerDeactivated();
    EXPECT_TRUE(usage.distributionForKey("com.zelto.vimmera.perf.network.carrow.downloadthroughput").empty());
    EXPECT_EQ(KRXPlaybackProgressMonitor::availableLogs().size(), 1u);
}

TEST_F(MonitorTest, AnItemThatDiesFirstLeavesNoReport) {
    auto monitor = bandwidthMonitor({100, 200, 300});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    nextSample(*monitor);
    nextSample(*monitor);
    ASSERT_EQ(item->attachedObject(KRXPlaybackProgressMonitor::kAttachmentKey), pf::Ref<pf::Object>(monitor));
    item = nullptr;
    EXPECT_FALSE(monitor->monitorActive());
    EXPECT_FALSE(monitor->playerItem());
    EXPECT_TRUE(KRXPlaybackProgressMonitor::availableLogs().empty());
    size_t sent = agent.messages.size();
    clock.advance(5);
    vtest::runMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(agent.messages.size(), sent);  // no final beacon, no more samples
}

// MARK: - Report files

namespace {

std::string reportPath(const char* name) { return cachePath() + "/PlaybackLogs/" + name; }

std::string readReport(const char* name) { return pf::readTextFile(reportPath(name)).value_or(""); }

// The property list at the end of a report.
std::string plistPart(const std::string& report) {
    size_t start = report.find("<?xml");
    return start == std::string::npos ? "" : report.substr(start);
}

}  // namespace

TEST_F(MonitorTest, APlayedStreamLeavesAReportWithItsLogsAndDescription) {
    std::string folder = root.path() + "/srv/media";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 2).empty());
    vtest::MediaFileServer server(root.path() + "/srv");
    std::string url = server.url("/media/media.m3u8") + "?token=abc";
    auto played = anItem(url);
    {
        // The stream plays on the real clock; the monitor's samples then run on the test's.
        pf::Clock::setCurrent(nullptr);
        vtest::NotificationRecorder ended(PFPlayerItemDidPlayToEndTimeNotification);
        auto queue = PFQueuePlayer::queuePlayerWithItems({played});
        queue->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
        queue->play();
        ASSERT_TRUE(vtest::runMainLoopUntil(
            [&] { return !ended.received.empty() || played->status() == PFPlayerItemStatusFailed; }, 90));
        ASSERT_EQ(played->status(), PFPlayerItemStatusReadyToPlay);
        queue->pause();
        pf::Clock::setCurrent(std::shared_ptr<pf::Clock>(clock.operator->(), [](pf::Clock*) {}));
    }
    KRXPlaybackProgressMonitor::installStartupService();
    auto monitor = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
        played.get(), pf::IRef<GXMediaAsset>(asset), true);
    ASSERT_TRUE(dynamic_cast<KRXPlaybackStreamingProgressMonitor*>(monitor.get()));
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    nextSample(*monitor);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaAssetStalledDuringPlaybackNotification, asset.get());
    player->state = 1;
    nextSample(*monitor, 901);
    monitor->playerDeactivated();

    std::string report = readReport("0000");
    std::string head = server.url("/media/media.m3u8") + "\n\n";
    ASSERT_EQ(head.find("http://127.0.0.1:"), 0u);
    ASSERT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(report.find("token"), std::string::npos);
    pf::Bytes accessText = played->accessLog()->extendedLogData();
    EXPECT_NE(report.find(std::string(accessText.begin(), accessText.end()).substr(0, 40)), std::string::npos);
    std::string plist = plistPart(report);
    ASSERT_FALSE(plist.empty());
    ASSERT_TRUE(pf::writeFileAtomically(root.path() + "/report.plist", plist));
    EXPECT_EQ(std::system(("xmllint --noout " + root.path() + "/report.plist").c_str()), 0);
    pf::Value description = pf::propertyListWithData(plist);
    EXPECT_EQ(description["download-measurements"].count(), 2u);
    EXPECT_EQ(description["download-measurements"][1]["Desc"], pf::Value::array({"checkpoint"}));
    EXPECT_EQ(description["stall-count"].intValue(), 1);
    EXPECT_EQ(description["url"].stringValue(), "http://example.test:8080/media/clip.m3u8");
    struct stat info {};
    ASSERT_EQ(::stat(reportPath("0000").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat((cachePath() + "/PlaybackLogs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    pf::Value logs = KRXPlaybackProgressMonitor::loadLogsToBeUploaded();
    ASSERT_EQ(logs.count(), 1u);
    EXPECT_EQ(logs[0]["logType"].stringValue(), "playbackLog");
    EXPECT_EQ(logs[0]["raw-logs"].stringValue(), report);
}

TEST_F(MonitorTest, ReportsTakeTheirTurnsInARingOfTwenty) {
    KRXPlaybackProgressMonitor::resetLogs();
    EXPECT_TRUE(KRXPlaybackProgressMonitor::loadLogsToBeUploaded().isNull());
    EXPECT_TRUE(KRXPlaybackProgressMonitor::availableLogs().empty());

    auto play = [&](int samples, const std::string& id) {
        asset->identifier = id;
        auto monitor = bandwidthMonitor({100, 200, 500});
        monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
        for (int i = 1; i < samples; ++i) nextSample(*monitor);
        monitor->playerDeactivated();
    };
    // One sample, no Wi-Fi events, an item never ready: nothing to write, yet "0000" is used up.
    play(1, "1");
    EXPECT_TRUE(KRXPlaybackProgressMonitor::availableLogs().empty());
    for (int i = 0; i < 20; ++i) play(3, std::to_string(100 + i));
    EXPECT_EQ(KRXPlaybackProgressMonitor::availableLogs().size(), 20u);
    EXPECT_EQ(pf::propertyListWithData(plistPart(readReport("0000")))["id"].intValue(), 119);
    EXPECT_EQ(pf::propertyListWithData(plistPart(readReport("0001")))["id"].intValue(), 100);

    KRXPlaybackProgressMonitor::resetLogs();
    EXPECT_TRUE(KRXPlaybackProgressMonitor::availableLogs().empty());
    play(3, "7");
    EXPECT_EQ(KRXPlaybackProgressMonitor::availableLogs(), std::vector<std::string>{reportPath("0000")});
}

TEST_F(MonitorTest, WiFiLinkEventsFromTheServicesThreadReachTheReport) {
    pf::InMemoryWiFiService wifi;
    wifi.addDevice("wlan0");
    pf::WiFiService::setShared(&wifi);
    GXHarbexManager::resetForTesting();
    auto monitor = bandwidthMonitor({100});
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread link([&] {
        while (!stop) {
            wifi.postLinkEvent("wlan0", true, -40);
            ++posted;
        }
    });
    while (posted < 5) std::this_thread::yield();
    monitor->playerDeactivated();  // written while events still arrive
    stop = true;
    link.join();
    pf::Value description = pf::propertyListWithData(plistPart(readReport("0000")));
    ASSERT_GE(description["wifi-events"].count(), 5u);
    EXPECT_EQ(description["wifi-events"][0]["interface"].stringValue(), "wlan0");
    EXPECT_EQ(description["wifi-events"][0]["rssi"].doubleValue(), -40);
    pf::WiFiService::setShared(nullptr);
    GXHarbexManager::resetForTesting();
}

TEST(LocalRTCReportingSink, WritesOneLinePerMessageForThisUserAlone) {
    vtest::TestRoot root;
    pf::LocalRTCReportingSink sink;
    auto session = pf::make<pf::RTCReportingSession>(pf::Value::dictionary({{"clientType", 8}}),
                                                     pf::Value::dictionary({{"_clientName", "Vimmera"}}));
    ASSERT_TRUE(sink.sendMessage(*session, 1, 0, pf::Value::dictionary({{"event", "start"}})));
    ASSERT_TRUE(sink.sendMessage(*session, 1, 0, pf::Value::dictionary({{"event", "playback-end"}})));
    std::string path = pf::LocalRTCReportingSink::path();
    std::string text = pf::readTextFile(path).value_or("");
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    auto first = pf::JSONObjectWithData(text.substr(0, text.find('\n')));
    ASSERT_TRUE(first);
    EXPECT_EQ((*first)["payload"]["event"].stringValue(), "start");
    EXPECT_EQ((*first)["user"]["_clientName"].stringValue(), "Vimmera");
    EXPECT_EQ((*first)["category"].intValue(), 1);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(path.substr(0, path.rfind('/')).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Full at the cap: later messages are dropped, what was written stays.
    std::string big(200 * 1024, 'x');
    int taken = 0;
    while (sink.sendMessage(*session, 1, 0, pf::Value::dictionary({{"event", big}})) && taken < 10) ++taken;
    EXPECT_EQ(taken, 5);  // 5 × 200 KiB and the two short lines fit in 1 MiB
    EXPECT_LE(pf::readTextFile(path).value_or("").size(), pf::LocalRTCReportingSink::kMaxBytes);

    // A new launch starts the file afresh.
    sink.resetForTesting();
    ASSERT_TRUE(sink.sendMessage(*session, 1, 0, pf::Value::dictionary({{"event", "start"}})));
    text = pf::readTextFile(path).value_or("");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}
