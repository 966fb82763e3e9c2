/*
 * Drives the shared metrics uploader against a fake store and checks what arrives there, what is
 * logged and which GXNetworkLog notifications go out. Logs enter either through the queue, which
 * uploadAvailableMetrics sets going, or directly through sendLogDictionary; both lead to
 * kvs-putall requests that puts() reads back. The store answers later, through the main loop, so
 * the tests wait on the number of requests or on the log store's outstanding count before they
 * judge the outcome. The uploader, its file counter and the other shared services outlive a test,
 * which is why SetUp and TearDown reset them.
 */
#include "settings/network/KRXLumoraMetricsUploader.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "podcasts/kvstore/KRXDiagnosticLogStore.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/KRXDiagnosticLogStoreInterface.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/fakestore/CountingLogStore.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/net/MainLoopWait.h"

#include <cstdlib>
#include <set>
#include <ctime>
#include <zlib.h>

namespace {

// The whole gzip stream, or none when it is not one.
std::optional<pf::Bytes> gunzip(const pf::Bytes& data) {
    z_stream stream{};
    // 31 is zlib's largest window, 15 bits, plus 16 to demand a gzip header, so inflate rejects a
    // bare zlib or deflate stream instead of letting it pass as gzip.
    if (inflateInit2(&stream, 31) != Z_OK) return std::nullopt;
    // The single inflate call with Z_FINISH must fit its whole result in here. A result above
    // 65536 bytes would stop short of Z_STREAM_END and be reported as no gzip stream, so a test
    // with larger input needs a larger buffer.
    pf::Bytes output(64 * 1024);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = uInt(data.size());
    stream.next_out = output.data();
    stream.avail_out = uInt(output.size());
    int status = inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    // Z_STREAM_END comes after zlib has checked the checksum and length in the gzip trailer, so a
    // truncated or damaged stream ends up here too.
    if (status != Z_STREAM_END) return std::nullopt;
    output.resize(produced);
    return output;
}

// The fake store behind the uploader, the box on a wired network with a DNS server and
// diagnostics allowed, in UTC at 2026-03-05 07:08:09.
class KRXLumoraMetricsUploaderTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        KRXLogSetLevel(6);
        KRXLogEnableComponent(kKRXSystemLog, [](const std::string&) {});
        // The caller's zone is kept so that TearDown can put it back, or unset TZ if there was
        // none. The keys contain the time of day, so without a fixed zone the expected 07/0809
        // would depend on the machine; tzset makes the C library read the changed variable.
        const char* zone = getenv("TZ");
        if (zone) _zone = zone;
        setenv("TZ", "UTC", 1);
        tzset();
        _clock = pf::ManualClock::install(pf::Date::dateWithTimeIntervalSince1970(1772694489));
        GXHarbexManager::resetForTesting();
        KRXDiagnosticLogStoreInterface::setShared(&logStore);
        ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
            true, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
        net.store.setInterfaceState(pf::kNetworkInterfaceWired, {"eth0", true, "192.0.2.20", "255.255.255.0", "192.0.2.1",
                                                                 {"192.0.2.53", "192.0.2.54"}, "aa:00:00:00:00:01", ""});
        // The last account id lives in the shared uploader and the file counter in the process.
        // With both at zero, a test starts without a remembered account and its first stored log
        // is numbered 01, whatever ran before.
        uploader()->setLastDSID(0);
        KRXLumoraMetricsUploader::setFileCounterForTesting(0);
        succeed();
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                // Keeps the notifications of this family in the order they were posted. The block
                // captures the fixture, so the observer has to be removed before the fixture goes
                // away.
                if (n->name().rfind("GXNetworkLog", 0) == 0) posted.push_back({n->name(), n->userInfo()});
            });
    }
    void TearDown() override {
        // Puts still under way report to logStore, a member of this fixture. Waiting for them
        // first keeps a late answer from reaching a destroyed store or leaking into the next test.
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return logStore.outstanding == 0; }, 30)) << "an answer never came";
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        KRXDiagnosticLogStoreInterface::setShared(nullptr);
        pf::Clock::setCurrent(nullptr);
        if (_zone) setenv("TZ", _zone->c_str(), 1); else unsetenv("TZ");
        tzset();
        GXHarbexManager::resetForTesting();
    }

    static pf::Ref<KRXLumoraMetricsUploader> uploader() { return KRXLumoraMetricsUploader::sharedInstance(); }
    // Scripts a put that succeeds, with one stored version in the answer. The key in it is a fixed
    // "k" and not the one the uploader sent, so these tests pass without the two matching.
    void succeed() {
        store.setScript(pf::Value::dictionary(
            {{"kvs-putall", pf::Value::array({pf::Value::dictionary(
                                {{"values", pf::Value::array({pf::Value::dictionary({{"key", "k"}, {"version", "1"}})})}})})}}));
    }
    // The items the store was asked to put, in order: {"domain", "key", "value"}.
    std::vector<pf::Value> puts() {
        std::vector<pf::Value> items;
        // One request can carry several items under a single domain. The domain is copied into
        // each item so that a test can check an item without knowing which request brought it.
        for (const auto& request : store.requestsTo("/kvs-putall")) {
            pf::Value body = pf::propertyListWithData(request.body);
            for (size_t i = 0; i < body["keys"].count(); ++i) {
                pf::Value item = body["keys"][i];
                item.setObjectForKey(body["domain"], "domain");
                items.push_back(item);
            }
        }
        return items;
    }
    // Counts requests, not items, and returns as soon as they have been sent. A test that depends
    // on the answer must also wait for outstanding to reach zero or for a notification.
    bool waitForPuts(size_t count) {
        return vtest::runMainLoopUntil([&] { return store.requestsTo("/kvs-putall").size() >= count; }, 30);
    }
    // Without a dsid the log has no account of its own, and the uploader has to find one
    // elsewhere.
    static pf::Value playbackLog(std::optional<int64_t> dsid) {
        pf::Value log = pf::Value::dictionary({{"logType", "playbackLog"}, {"bitrate", 4000}});
        if (dsid) log.setObjectForKey(pf::Value(*dsid), "dsid");
        return log;
    }

    vtest::FakeNetworkServices net;
    vtest::CountingLogStore logStore;
    struct Posted {
        std::string name;
        pf::Value userInfo;
    };
    std::vector<Posted> posted;

private:
    std::optional<std::string> _zone;
    std::shared_ptr<pf::ManualClock> _clock;
    pf::Ref<pf::Object> _token;
};

// Follows one log from the queue to the stored bytes. The expected key is made of the counter
// (01), the date and hour as path parts (2026/03/05/07), minute and second (0809), the log's dsid
// (42) and .plist.gz, the ending for a compressed log.
TEST_F(KRXLumoraMetricsUploaderTest, APlaybackLogIsStoredCompressedWithTheNetworkFacts) {
    uploader()->enqueueMetricsDictionaryWithDelegate(playbackLog(42), nullptr);
    uploader()->uploadAvailableMetrics();
    ASSERT_TRUE(waitForPuts(1));
    auto items = puts();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["domain"], pf::Value("com.zelto.client-diagnostics"));
    EXPECT_EQ(items[0]["key"], pf::Value("KRXNetworkTest01-2026/03/05/07/0809-42.plist.gz"));
    std::optional<pf::Bytes> plain = gunzip(items[0]["value"].dataValue());
    ASSERT_TRUE(plain);
    // Starts as Binary so that the check for XML below can pass only if the parser has reported
    // the format it found.
    pf::PropertyListFormat format = pf::PropertyListFormat::Binary;
    pf::Value log = pf::propertyListWithData(*plain, nullptr, &format);
    EXPECT_EQ(format, pf::PropertyListFormat::XML);
    EXPECT_EQ(log["lan-type"], pf::Value("ethernet"));
    // The first of the two configured servers stands alone under this key, while clientDNSIPs
    // carries both.
    EXPECT_EQ(log["clientDNSIP"], pf::Value("192.0.2.53"));
    EXPECT_EQ(log["clientDNSIPs"].count(), 2u);
    EXPECT_EQ(log["dsid"], pf::Value(42));
    EXPECT_EQ(uploader()->lastDSID(), 0u) << "a log's own id is not remembered";
    // A refusal would be posted when the answer comes, so an empty list proves nothing until no
    // put is outstanding.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return logStore.outstanding == 0; }, 30));
    EXPECT_TRUE(posted.empty()) << "the service took it";
}

TEST_F(KRXLumoraMetricsUploaderTest, AWirelessPlaybackLogCarriesTheSignal) {
    // With the wired interface cleared, the facts have to come from the wireless one. Left in
    // place, it would give "ethernet" as in the test above.
    net.store.setInterfaceState(pf::kNetworkInterfaceWired, {});
    pf::WiFiNetwork home;
    home.ssid = "Home";
    home.scaledRSSI = 0.5;
    net.wifi.setAccessPoints({home});
    bool joined = false;
    net.wifi.associate("wlan0", home, [&](int, std::optional<pf::WiFiNetwork>) { joined = true; });
    // The join is reported through a callback that writes to a local variable, so the test has to
    // wait for it before it looks at the network facts.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return joined; }));
    pf::Value log = playbackLog(42);
    // Adds the facts to the dictionary passed in; nothing is queued or sent here.
    uploader()->augmentDownloadInfoWithExtraData(log);
    EXPECT_EQ(log["lan-type"], pf::Value("wireless-80211-unknown"));
    // A scaled RSSI of 0.5 is expected as 60, not 50, so the value is not a plain percentage of
    // it.
    EXPECT_EQ(log["lan-wireless-signal-strength"], pf::Value(60));
    EXPECT_TRUE(log["clientDNSIP"].isNull()) << "the wireless interface has no DNS server";
}

// Walks through the sources of the account id: none, the active account, then the id remembered
// from the last send. The canceled log takes no number, since the first log that is sent still
// gets 01.
TEST_F(KRXLumoraMetricsUploaderTest, KeysNameTheAccountTheCounterAndTheKindOfLog) {
    pf::Value measurement = pf::Value::dictionary({{"logType", "downloadTest"}});
    EXPECT_FALSE(uploader()->sendLogDictionary(measurement));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, GXNetworkLogCanceledNotification) << "no account id anywhere";

    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("someone", 7));
    EXPECT_TRUE(uploader()->sendLogDictionary(measurement));
    EXPECT_EQ(uploader()->lastDSID(), 7u);
    QVAccountStore::defaultStore()->setActiveAccount(nullptr);
    // The counter goes up before it is used: 254 gives 255, and the next step wraps to 0, written
    // with two digits as 00. The 255 also shows that the number is decimal.
    KRXLumoraMetricsUploader::setFileCounterForTesting(254);
    EXPECT_TRUE(uploader()->sendLogDictionary(measurement)) << "the last id stands in";
    EXPECT_TRUE(uploader()->sendLogDictionary(measurement));
    ASSERT_TRUE(waitForPuts(3));
    // A set, because the order in which the three puts arrive does not matter here. Two equal keys
    // would collapse into one and fail the comparison.
    std::set<std::string> keys;
    for (const auto& item : puts()) {
        keys.insert(item["key"].stringValue());
        // The value parses without gunzip, so a downloadTest log is stored uncompressed, in line
        // with its .plist ending. The id that was found is also written into the log itself.
        EXPECT_EQ(pf::propertyListWithData(item["value"].dataValue())["dsid"], pf::Value(7));
    }
    EXPECT_EQ(keys, (std::set<std::string>{"KRXNetworkTest01-2026/03/05/07/0809-7.plist",
                                           "KRXNetworkTest255-2026/03/05/07/0809-7.plist",
                                           "KRXNetworkTest00-2026/03/05/07/0809-7.plist"}))
        << "the 256th log of the process carries 00";
}

// A block runs in queue order, and once every log sent before it has its answer, whether the
// service took the log or not; a log it did not take is not sent again.
TEST_F(KRXLumoraMetricsUploaderTest, BlocksRunInQueueOrderOnceTheLogsBeforeThemAreAnswered) {
    // Both answers carry a hold, so the test can look at the queue between the moment the put is
    // sent and the moment it is answered.
    const struct {
        const char* name;
        pf::Value answer;  // held until the test releases the case's name
    } cases[] = {
        {"taken", pf::Value::dictionary({{"hold", "taken"},
                                         {"values", pf::Value::array({pf::Value::dictionary({{"key", "k"}, {"version", "1"}})})}})},
        {"refused", pf::Value::dictionary({{"hold", "refused"}, {"status", 500}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.setScript(pf::Value::dictionary({{"kvs-putall", pf::Value::array({c.answer})}}));
        // The fake store keeps its requests across the cases, so the counts are taken relative to
        // this: 0 in the first case and 1 in the second.
        const size_t before = store.requestsTo("/kvs-putall").size();
        std::vector<std::string> order;
        uploader()->enqueueBlock([&] {
            order.push_back("block 1 after " + std::to_string(store.requestsTo("/kvs-putall").size() - before));
        });
        uploader()->enqueueMetricsDictionaryWithDelegate(pf::Value::dictionary({{"dsid", 42}}), nullptr);
        uploader()->enqueueBlock([&] { order.push_back("block 2"); });
        // A null log and a null block go into the queue on purpose. They must neither produce a
        // put nor stop the queue, and the counts at the end of the loop show both.
        uploader()->enqueueMetricsDictionaryWithDelegate(pf::Value(), nullptr);
        uploader()->enqueueBlock(nullptr);
        // Runs block 1 before it returns, since nothing is queued ahead of it, and then sends the
        // log. The check that follows therefore needs no wait.
        uploader()->uploadAvailableMetrics();
        EXPECT_EQ(order, (std::vector<std::string>{"block 1 after 0"})) << "block 2 waits for the log's answer";
        ASSERT_TRUE(waitForPuts(before + 1));
        // Gives the main loop one turn in which a block that did not wait for the answer would
        // run.
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(order.size(), 1u) << "the answer is held";
        store.release(c.name);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return order.size() == 2; }, 30));
        EXPECT_EQ(order[1], "block 2");
        EXPECT_EQ(logStore.outstanding, 0);
        EXPECT_EQ(store.requestsTo("/kvs-putall").size(), before + 1) << "one put, not sent again";
    }
}

// sendLogDictionary returns true because the log was handed over; the failure shows later, as a
// notification with the uploader's status -101 instead of the HTTP 500.
TEST_F(KRXLumoraMetricsUploaderTest, AFailedPutIsReportedWithoutTheAccountInTheLog) {
    store.setScript(pf::Value::dictionary({{"kvs-putall", pf::Value::array({pf::Value::dictionary({{"status", 500}})})}}));
    EXPECT_TRUE(uploader()->sendLogDictionary(pf::Value::dictionary({{"dsid", 42}})));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !posted.empty(); }, 30));
    EXPECT_EQ(posted[0].name, GXNetworkLogErrorNotification);
    EXPECT_EQ(posted[0].userInfo[GXNetworkLogErrorStatusKey], pf::Value(-101));
    EXPECT_NE(allLogText().find("Put All items: 1"), std::string::npos) << allLogText();
    // Looks for the bare digits 42 anywhere in the log text, so an unrelated message containing
    // them would fail this check too.
    EXPECT_EQ(allLogText().find("42"), std::string::npos) << allLogText();
}

// With diagnostics turned off, the playback log is dropped when its turn comes, and the
// downloadTest log queued behind it still goes out.
TEST_F(KRXLumoraMetricsUploaderTest, WithoutConsentOnlyTheUsersOwnMeasurementsAreStored) {
    ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
        false, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
    uploader()->enqueueMetricsDictionaryWithDelegate(playbackLog(42), nullptr);
    uploader()->enqueueMetricsDictionaryWithDelegate(pf::Value::dictionary({{"logType", "downloadTest"}, {"dsid", 42}}),
                                                     nullptr);
    uploader()->uploadAvailableMetrics();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return logStore.outstanding == 0; }, 30));
    auto items = puts();
    ASSERT_EQ(items.size(), 1u);
    // Number 01 shows that the dropped log did not use up a number.
    EXPECT_EQ(items[0]["key"], pf::Value("KRXNetworkTest01-2026/03/05/07/0809-42.plist"));
    EXPECT_NE(allLogText().find("NET: diagnostics not allowed, playback log dropped"), std::string::npos);
    // Neither the dropped log nor the stored one may post a GXNetworkLog notification; any that
    // did is listed by name.
    for (const auto& entry : posted) ADD_FAILURE() << entry.name << " " << entry.userInfo.description();
}

// Needs no fixture, because the compression is static and touches neither the store nor the
// network. Empty input gives none instead of an empty stream.
TEST(KRXLumoraMetricsUploader, CompressionGivesAWholeGzipStreamOrNone) {
    EXPECT_FALSE(KRXLumoraMetricsUploader::_copyCompressedData({}));
    // 64 bytes of noise hardly shrink, and gzip adds at least 18 bytes of header and trailer, so
    // the result is longer than the input. An output buffer sized to the input would fail here.
    // The fixed start value repeats the same bytes in every run; it must not be zero, since these
    // shifts would then yield nothing but zeros.
    pf::Bytes noise(64);
    uint32_t state = 2463534242u;
    for (auto& byte : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state);
    }
    // The opposite case: 4096 equal bytes shrink to a small fraction, so the result has to be cut
    // to the length really produced.
    pf::Bytes text(4096, 'a');
    for (const pf::Bytes& input : {noise, text}) {
        std::optional<pf::Bytes> compressed = KRXLumoraMetricsUploader::_copyCompressedData(input);
        ASSERT_TRUE(compressed) << input.size();
        EXPECT_EQ(gunzip(*compressed), input);
    }
}

}  // namespace
