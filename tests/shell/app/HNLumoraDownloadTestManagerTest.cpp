/*
 * These tests drive one speed-test manager from the start of a set to its announced end. A test
 * loads URL lists into the bag or adds computers, starts a set, steps the manual clock until the
 * downloads end, and then lets the main loop run while the store answers the uploads. What
 * happened is read from three places: the notifications kept in `posted`, the connections in
 * `connections.made` and the requests the store received. Several of the objects touched are
 * shared by the whole process, so the fixture's teardown or the end of a test puts them back.
 */
#include "shell/app/HNLumoraDownloadTestManager.h"

#include "media/model/GXDownload.h"
#include "media/model/GXMediaType.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDataLibrary.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataClient.h"
#include "platform/services/KRXLNSLibraryDirectory.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "podcasts/kvstore/KRXDiagnosticLogStore.h"
#include "settings/network/KRXDiagnosticLogStoreInterface.h"
#include "tests/support/diagnostics/ScriptedDownloadTestConnection.h"
#include "tests/support/fakestore/CountingLogStore.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;
using Manager = HNLumoraDownloadTestManager;

// A title being downloaded elsewhere on the box; running or paused by the user.
class OtherDownload final : public pf::Object, public GXDownload {
public:
    explicit OtherDownload(bool running) : running(running) {}
    // Both state queries follow `running`: 2 while it runs, 1 while it is paused.
    int32_t downloadState() const override { return running ? 2 : 1; }
    int32_t qualifiedDownloadState() const override { return running ? 2 : 1; }
    // The counters tell an untouched download from one that was paused and then resumed, since
    // `running` is true in both cases.
    void pause() override { running = false, ++pauses; }
    void resume() override { running = true, ++resumes; }
    bool running;
    int pauses = 0, resumes = 0;
};

// The speed test with the store stand-in behind its bag and uploads, the scripted connections on
// the manual clock, and computers sharing their libraries made as the test needs them.
class HNLumoraDownloadTestManagerTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        KRXLogSetLevel(6);
        KRXLogEnableComponent(kKRXSystemLog, [](const std::string&) {});
        // The reset has to come before the two registrations below, or it would drop them again.
        GXDownloadManager::_resetRegistryForTesting();
        manager = pf::make<Manager>();
        // With this host name the lookup that fills a record's "localhost" field needs no outside
        // name server.
        manager->setResolverEchoHostNameForTesting("localhost");
        GXDownloadManager::registerDownloadTestManager(manager);
        // A second manager, registered for movies, holds the titles that a set must pause and
        // later resume.
        others = pf::make<GXDownloadManager>();
        GXDownloadManager::registerDownloadManagerForMediaType(others, GXMediaType::movie());
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                // A prefix test: rfind from position 0 matches only at the start of the name.
                // Progress, errors and ends go into one list in the order they arrive, and
                // postedOf() picks one kind out.
                if (n->name().rfind("GXNetworkLog", 0) == 0) posted.push_back({n->name(), n->userInfo()});
            });
    }
    void TearDown() override {
        // A test that left early through a failed ASSERT may still have a set running, so it is
        // ended first. The observer goes next because its block holds `this`, which must not be
        // used once the fixture is gone.
        manager->cancelNetworkSpeedTest();
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        // The server list and the library directory outlive the fixture. Each computer is
        // withdrawn under the id it was added with, so that a later test's lanshare set does not
        // find it.
        for (const auto& [server, id] : _computers) {
            KRXDataServer::removeServer(server);
            KRXLNSLibraryDirectory::sharedInstance()->setLibraryForMachineID(nullptr, id);
        }
        GXDownloadManager::_resetRegistryForTesting();
    }

    // The order matters: the script is replaced, the bag already held is invalidated, and only
    // then is it loaded, so the load reads the new lists. A failed ASSERT here returns from this
    // helper only; the calling test goes on.
    void setBag(V bag) {
        store.setScript(V::dictionary({{"bag", std::move(bag)}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    static V urls(std::initializer_list<const char*> list) {
        V array = V::array();
        for (const char* url : list) array.append(url);
        return array;
    }
    // A computer on 127.0.0.1 offering `url` with `headers`.
    void addComputer(const std::string& name, uint64_t id, std::string url, V headers = V::dictionary()) {
        auto server = pf::make<KRXDataServer>(name, V(name), 2);
        server->registerDataClient(pf::make<KRXLNSDataClient>(name, 2, id));
        KRXDataServer::addServer(server);
        auto directory = KRXLNSLibraryDirectory::sharedInstance();
        // The endpoint host is the same whatever `url` says. That lets a test offer a URL whose
        // host differs from the computer's own.
        directory->setEndpointHostForMachineID("127.0.0.1", id);
        directory->setNetworkTestForMachineID(KRXLNSLibraryDirectory::NetworkTest{std::move(url), std::move(headers)}, id);
        _computers.push_back({server, id});
    }
    // Runs the connections' seconds until the downloads have ended, then waits for the uploads to the
    // store, which answers in real time: the clock stands still then, so no request of theirs times out.
    bool runSet() {
        runDownloads();
        // If the uploads never end, the wait gives up at its limit and returns false, which the
        // callers assert on.
        return vtest::runMainLoopUntil([this] { return !manager->networkTestInProgress(); }, 30);
    }
    // Runs the connections' seconds until the downloads have ended (or the set failed).
    void runDownloads() {
        // Both a finish and an error count as an end. Comparing with the count taken before the
        // loop makes this work when `posted` already holds one: after a refused second start there
        // is one error, so the loop runs until the count is two.
        auto ends = [this] {
            return postedOf(GXNetworkLogDownloadsFinishedNotification).size() +
                   postedOf(GXNetworkLogErrorNotification).size();
        };
        const size_t endsBefore = ends();
        auto downloading = [&] { return manager->networkTestInProgress() && ends() == endsBefore; };
        // The limit of 200 ticks keeps a set that never ends from hanging the test. The loop is
        // run once after each tick so that work the tick queued is done before the next second
        // passes.
        for (int i = 0; i < 200 && downloading(); ++i) {
            clock.advance(1);
            pf::RunLoop::main()->runOnce(0);
        }
    }
    // The store takes the logs of an account through `logStore`, with diagnostics allowed for the
    // playback logs: one log waits, and each clearing of them counts in `resets`.
    static void storePlaybackLogs(vtest::CountingLogStore& logStore, int& resets) {
        KRXDiagnosticLogStoreInterface::setShared(&logStore);
        ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
            true, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
        // The 42 comes back as the "dsid" field of the uploaded metrics.
        KRXLumoraMetricsUploader::sharedInstance()->setLastDSID(42);
        KRXPlaybackProgressMonitor::setLogSlots(
            [] { return V::array({V::dictionary({{"logType", "playbackLog"}, {"bitrate", 4000}})}); },
            [&resets] { ++resets; });
    }
    std::vector<V> postedOf(const std::string& name) const {
        std::vector<V> infos;
        for (const auto& p : posted)
            if (p.name == name) infos.push_back(p.userInfo);
        return infos;
    }
    // The codes are in the order they were posted, so comparing with a one-element vector also
    // proves that no other error was reported.
    std::vector<int64_t> errors() const {
        std::vector<int64_t> codes;
        for (const auto& info : postedOf(GXNetworkLogErrorNotification))
            codes.push_back(info[GXNetworkLogErrorStatusKey].intValue());
        return codes;
    }
    std::vector<std::string> madeURLs() const {
        std::vector<std::string> list;
        for (const auto& c : connections.made) list.push_back(c->url);
        return list;
    }
    // The latest finish wins when several sets have run, and the value is null when none was
    // announced.
    V records() const {
        auto finished = postedOf(GXNetworkLogDownloadsFinishedNotification);
        return finished.empty() ? V() : finished.back()[GXNetworkLogTestDataKey];
    }

    // Members are built in this order and destroyed in reverse, so the clock exists before the
    // connections and the manager and outlasts both.
    ManualClockScope clock;
    vtest::ScriptedDownloadTestConnections connections;
    pf::Ref<Manager> manager;
    pf::Ref<GXDownloadManager> others;
    struct Posted {
        std::string name;
        V userInfo;
    };
    std::vector<Posted> posted;

private:
    // Kept because the observer can only be removed through it in TearDown().
    pf::Ref<pf::Object> _token;
    std::vector<std::pair<pf::Ref<KRXDataServer>, uint64_t>> _computers;
};

}  // namespace

TEST_F(HNLumoraDownloadTestManagerTest, ASetWithoutTestsFailsWithMinusOneAndPausesNothing) {
    auto running = pf::make<OtherDownload>(true);
    others->addDownload(pf::IRef<GXDownload>(running));
    // No bag has been loaded and no computer added, so there is nothing to test. The error is
    // posted before this call returns; the test runs no loop.
    manager->startNetworkSpeedTestWithUserInput(V::dictionary());
    EXPECT_EQ(errors(), std::vector<int64_t>{Manager::kErrorNoTests});
    EXPECT_FALSE(manager->networkTestInProgress());
    // The counter is checked rather than `running`, which would also be true after a pause
    // followed by a resume.
    EXPECT_EQ(running->pauses, 0);
    EXPECT_TRUE(connections.made.empty());
}

TEST_F(HNLumoraDownloadTestManagerTest, TheTypeChoosesTheLists) {
    setBag(V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/h1", "http://127.0.0.1/h2"})},
                          {"download-movie-speedtest-urls",
                           urls({"http://127.0.0.1/m1", "http://127.0.0.1/m2", "http://127.0.0.1/m3"})}}));
    addComputer("Den", 901, "http://127.0.0.1/lanshare");
    struct Case {
        uint32_t type;
        std::vector<std::string> made;
    };
    // The type is a set of bits. 2 takes the general list and 16 the movie list, while 1 keeps
    // only the first URL of each: 17 is 16 | 1 and gives m1 alone, and 2 | 1 | 16 gives h1 and m1.
    // 6 is 4 | 2 and yields the general list without the computer, although one is available; 4 |
    // 8 yields the computer.
    for (const Case& c : {Case{6, {"http://127.0.0.1/h1", "http://127.0.0.1/h2"}},
                          Case{17, {"http://127.0.0.1/m1"}},
                          Case{4 | 8, {"http://127.0.0.1/lanshare"}},
                          Case{2 | 1 | 16, {"http://127.0.0.1/h1", "http://127.0.0.1/m1"}}}) {
        connections.made.clear();
        posted.clear();
        // With kDoNotUpload the set is over once its downloads end, so the store needs no script
        // for puts.
        manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), c.type | Manager::kDoNotUpload);
        ASSERT_TRUE(runSet()) << c.type;
        EXPECT_EQ(madeURLs(), c.made) << c.type;
        auto progress = postedOf(GXNetworkLogUpdateProgressNotification);
        ASSERT_FALSE(progress.empty());
        EXPECT_DOUBLE_EQ(progress.back()[GXNetworkLogUpdatePercentCompleteKey].doubleValue(), 1.0) << c.type;
        EXPECT_EQ(records().count(), c.made.size()) << c.type;
        EXPECT_TRUE(errors().empty()) << c.type;
    }
    // The movie kind only for the movie list.
    EXPECT_TRUE(connections.made.back()->movie);
    // These two checks read the last case, whose set makes h1 before m1.
    EXPECT_FALSE(connections.made.front()->movie);
}

TEST_F(HNLumoraDownloadTestManagerTest, LanshareTestsCarryTheSetsFieldsAndTheComputersSafeHeaders) {
    // Of these five headers only X-Library gets through. "test-number" would replace a field of
    // the set, "Bad Name" has a space in its name, X-Split has a line break in its value, and
    // X-Huge is 8200 characters long.
    addComputer("Den", 911, "http://127.0.0.1/den",
                V::dictionary({{"X-Library", "den"},
                               {"test-number", "99"},
                               {"Bad Name", "x"},
                               {"X-Split", "a\r\nb: c"},
                               {"X-Huge", std::string(8200, 'h')}}));
    addComputer("Attic", 912, "https://127.0.0.1/attic");
    for (bool askEvery : {false, true}) {
        connections.made.clear();
        sharedDorvanePreferences()->setObjectForKey(askEvery, "TestAllPossibleLanshares");
        manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 4 | Manager::kDoNotUpload);
        ASSERT_TRUE(runSet());
        // Without the preference the set is satisfied with the first computer; with it, both are
        // asked.
        ASSERT_EQ(connections.made.size(), askEvery ? 2u : 1u);
        V first = connections.made[0]->madeOptions;
        // The three are X-Library and the set's own "test-number" and "test-guid".
        EXPECT_EQ(first.count(), 3u) << first.description();
        EXPECT_EQ(first["X-Library"], V("den"));
        EXPECT_EQ(first["test-number"], V(1));
        EXPECT_FALSE(first["test-guid"].stringValue().empty());
        if (askEvery) {
            // Within a set the number counts up while the guid stays the same. The headers belong
            // to one computer: the second offered none and does not inherit the first one's.
            V second = connections.made[1]->madeOptions;
            EXPECT_EQ(second["test-number"], V(2));
            EXPECT_EQ(second["test-guid"], first["test-guid"]);
            EXPECT_TRUE(second["X-Library"].isNull());
        }
    }
    // The record carries the fields the connection was made with.
    EXPECT_EQ(records()[0]["X-Library"], V("den"));
}

TEST_F(HNLumoraDownloadTestManagerTest, AComputersURLElsewhereOrOfAnotherSchemeIsRefusedAndTheNextAsked) {
    // Only one computer is wanted here, so the test also shows that a refused one does not use up
    // the turn: the third is still asked.
    sharedDorvanePreferences()->setObjectForKey(false, "TestAllPossibleLanshares");
    addComputer("Elsewhere", 921, "http://192.0.2.7/test?key=secret");
    addComputer("File", 922, "file:///etc/passwd");
    addComputer("Den", 923, "http://127.0.0.1/den");
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 4 | Manager::kDoNotUpload);
    ASSERT_TRUE(runSet());
    EXPECT_EQ(madeURLs(), std::vector<std::string>{"http://127.0.0.1/den"});
    std::string log = allLogText();
    EXPECT_NE(log.find("Lanshare test URL refused: http://192.0.2.7/test"), std::string::npos) << log;
    EXPECT_NE(log.find("Lanshare test URL refused: file:///etc/passwd"), std::string::npos) << log;
    // The refusal is logged with the query part of the URL cut off.
    EXPECT_EQ(log.find("secret"), std::string::npos);
}

TEST_F(HNLumoraDownloadTestManagerTest, RecordsOfThreeTestsWithTCPStatisticsOnTheFirstAndLast) {
    setBag(V::dictionary({{"download-speedtest-urls",
                           urls({"http://127.0.0.1/a", "http://localhost/b", "http://127.0.0.1/c"})}}));
    // The scripts are set before the start because the first connection is made inside the start
    // call.
    connections.scripts["http://127.0.0.1/a"].samples = 3;
    connections.scripts["http://127.0.0.1/a"].response =
        HNDownloadTestConnectionInterface::Response{"http://127.0.0.1/a2", V::dictionary({{"Server", "one"}})};
    connections.scripts["http://localhost/b"].response.reset();
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2 | Manager::kDoNotUpload);
    ASSERT_TRUE(runSet());
    V list = records();
    ASSERT_EQ(list.count(), 3u);
    V first = list[0];
    // The URL of the response, not the one requested, goes into the record, so a redirected test
    // shows where it ended up.
    EXPECT_EQ(first["url"], V("http://127.0.0.1/a2"));
    EXPECT_EQ(first["server-ip"], V("127.0.0.1"));
    EXPECT_EQ(first["response-headers"], V::dictionary({{"Server", "one"}}));
    EXPECT_EQ(first["download-measurements"].count(), 3u);
    // Three samples at one per second of the manual clock give exactly 3.0, so equality is sound
    // here.
    EXPECT_EQ(first["elapsed-time"], V(3.0));
    EXPECT_EQ(first["bytes-read"], V(4096.0));
    EXPECT_EQ(first["is-download-test"], V(true));
    EXPECT_EQ(first["initial-bytes-read"], V(0));
    EXPECT_EQ(first["kind"], V("unknown"));
    EXPECT_TRUE(first["start-time"].isDate());
    EXPECT_EQ(first["start-time"], first["when"]);
    EXPECT_FALSE(first["localhost"].isNull()) << "the resolver's answer";
    // No response: the URL the test was made with.
    EXPECT_EQ(list[1]["url"], V("http://localhost/b"));
    EXPECT_TRUE(list[1]["response-headers"].isNull());
    EXPECT_FALSE(list[0]["tcp_stats"].isNull());
    EXPECT_TRUE(list[1]["tcp_stats"].isNull());
    EXPECT_FALSE(list[2]["tcp_stats"].isNull());
    // Rates while running, numbered by the test.
    auto progress = postedOf(GXNetworkLogUpdateProgressNotification);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress[0][GXNetworkLogUpdateMeasuredBandwidthKey], V(1000.0));
    EXPECT_EQ(progress[0]["test-number"], V(1));
    // Announced, not uploaded.
    EXPECT_TRUE(postedOf(GXNetworkLogUploadFinishedNotification).empty());
    EXPECT_TRUE(store.requestsTo("/kvs-putall").empty());
}

TEST_F(HNLumoraDownloadTestManagerTest, CapsFromThePreferenceTheBagAndTheSet) {
    sharedDorvanePreferences()->setObjectForKey(V(30), "DownloadCapTime");
    EXPECT_EQ(manager->downloadCapTime(), 30);
    // -1 means no cap: the preference set above covers time only.
    EXPECT_EQ(manager->downloadCapBytes(), -1);
    setBag(V::dictionary({{"download-cap-in-seconds-speedtest", 20}, {"download-speedtest-urls", urls({"http://127.0.0.1/a"})}}));
    // Once the bag gives 20, the preference's 30 no longer shows.
    EXPECT_EQ(manager->downloadCapTime(), 20);
    struct Case {
        int32_t session;
        int64_t applied;
    };
    // The set's cap can tighten the bag's 20 but not loosen it: 10 gives 10 and 25 gives 20. A set
    // cap of -1 is no cap, so 20 stands.
    for (Case c : {Case{10, 10}, Case{25, 20}, Case{-1, 20}}) {
        connections.made.clear();
        manager->setSessionDownloadCapTime(c.session);
        manager->setSessionDownloadCapBytes(c.session);
        EXPECT_EQ(manager->downloadCapTime(), c.applied) << c.session;
        manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2 | Manager::kDoNotUpload);
        // The connection is already made when the start call returns, so its caps can be read
        // before any second has passed.
        ASSERT_EQ(connections.made.size(), 1u);
        EXPECT_EQ(connections.made[0]->capTime, c.applied) << c.session;
        // No byte cap at all: the set's own cap is tighter than none.
        EXPECT_EQ(connections.made[0]->capBytes, c.session) << c.session;
        ASSERT_TRUE(runSet());
        // The set's caps do not outlive it.
        EXPECT_EQ(manager->downloadCapTime(), 20);
    }
}

TEST_F(HNLumoraDownloadTestManagerTest, ASecondStartIsRefusedAndTheFirstSetGoesOn) {
    setBag(V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a", "http://127.0.0.1/b"})}}));
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2 | Manager::kDoNotUpload);
    // No tick lies between the two starts, so the first set is certainly still in its first
    // download.
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2 | Manager::kDoNotUpload);
    EXPECT_EQ(errors(), std::vector<int64_t>{Manager::kErrorAlreadyRunning});
    EXPECT_NE(allLogText().find("Only one set of Lumora download tests are allowed at a time!"), std::string::npos);
    ASSERT_TRUE(runSet());
    // Two connections in all, one for each URL: the refused start made none of its own.
    EXPECT_EQ(connections.made.size(), 2u);
    EXPECT_EQ(records().count(), 2u);
}

TEST_F(HNLumoraDownloadTestManagerTest, AFailingTestEndsTheSetAndResumesOnlyWhatItPaused) {
    setBag(V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a", "http://127.0.0.1/b"})}}));
    auto running = pf::make<OtherDownload>(true);
    auto userPaused = pf::make<OtherDownload>(false);
    others->addDownload(pf::IRef<GXDownload>(running));
    others->addDownload(pf::IRef<GXDownload>(userPaused));
    // The first URL succeeds and the second fails, either after it was started or at the start.
    // Both endings must give the same error and the same cleanup.
    for (auto end : {vtest::DownloadTestScript::End::Fail, vtest::DownloadTestScript::End::FailToStart}) {
        posted.clear();
        connections.scripts["http://127.0.0.1/b"].end = end;
        // Uploading is allowed here, so the absence of puts at the end of the test is due to the
        // failure and not to the type.
        manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
        EXPECT_FALSE(running->running) << "paused while the tests run";
        ASSERT_TRUE(runSet());
        EXPECT_EQ(errors(), std::vector<int64_t>{Manager::kErrorDownloadFailed});
        // This holds even though the first URL's test had completed: a set that fails part way
        // gives no partial records.
        EXPECT_TRUE(records().isNull()) << "nothing announced";
        EXPECT_TRUE(running->running);
        EXPECT_FALSE(userPaused->running);
        // A resume followed by a pause would leave `running` false as well, so the counter is
        // needed to show that the user's pause was respected.
        EXPECT_EQ(userPaused->resumes, 0);
        EXPECT_TRUE(manager->downloads().empty()) << "no test left among the downloads";
    }
    EXPECT_TRUE(store.requestsTo("/kvs-putall").empty());
}

TEST_F(HNLumoraDownloadTestManagerTest, WithoutConnectionsEveryTestFailsToStart) {
    HNDownloadTestConnectionInterface::setShared(nullptr);
    setBag(V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a"})}}));
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
    // The failure is reported inside the start call, with no tick and no turn of the loop.
    EXPECT_EQ(errors(), std::vector<int64_t>{Manager::kErrorDownloadFailed});
    EXPECT_FALSE(manager->networkTestInProgress());
}

TEST_F(HNLumoraDownloadTestManagerTest, TheRecordsAndPlaybackLogsReachTheStoreThenTheEndIsAnnounced) {
    vtest::CountingLogStore logStore;
    int resets = 0;
    storePlaybackLogs(logStore, resets);
    // setBag() scripts a bag alone. A test that also needs answers to puts writes the whole script
    // itself and repeats the invalidation and the load.
    store.setScript(V::dictionary(
        {{"bag", V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a", "http://127.0.0.1/b"})}})},
         {"kvs-putall",
          V::array({V::dictionary({{"values", V::array({V::dictionary({{"key", "k"}, {"version", "1"}})})}})})}}));
    QVURLBag::URLBagForContext()->invalidate();
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());

    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
    ASSERT_TRUE(runSet());
    EXPECT_EQ(postedOf(GXNetworkLogUploadFinishedNotification).size(), 1u);
    EXPECT_EQ(resets, 1);
    // Two puts are expected: one with the metrics of the set and one with the playback log.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return store.requestsTo("/kvs-putall").size() >= 2; }, 30));
    // The speed test's metrics and the playback log may reach the store in either order.
    V metrics;
    // The body is a property list whose first key carries a value that is itself an encoded
    // property list, hence the two decodings. The put with a "test0" entry is the metrics; the
    // other is passed over.
    for (const auto& put : store.requestsTo("/kvs-putall")) {
        V body = pf::propertyListWithData(put.body);
        V value = pf::propertyListWithData(body["keys"][0]["value"].dataValue());
        if (value.isDictionary() && !value["test0"].isNull()) metrics = value;
    }
    ASSERT_TRUE(metrics.isDictionary());
    EXPECT_EQ(metrics["version"], V("1"));
    EXPECT_EQ(metrics["test0"]["url"], V("http://127.0.0.1/a"));
    // The keys count from zero and the numbers from one, so "test1" holds test number 2.
    EXPECT_EQ(metrics["test1"]["test-number"], V(2));
    EXPECT_EQ(metrics["dsid"], V(42));
    // The clearing slot refers to the local `resets`, so it has to go before the test returns. The
    // log store is also a local, and is unset only after its outstanding count has reached zero.
    KRXPlaybackProgressMonitor::setLogSlots(nullptr, nullptr);
    // No answer may reach the next test.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return logStore.outstanding == 0; }, 30));
    KRXDiagnosticLogStoreInterface::setShared(nullptr);
}

// The playback logs are cleared once the store has answered their puts, not when they are sent: a
// box turned off in between sends them again. A log the store did not take is cleared all the
// same, and not sent again.
TEST_F(HNLumoraDownloadTestManagerTest, PlaybackLogsAreClearedOnceTheStoreHasAnsweredTheirPuts) {
    vtest::CountingLogStore logStore;
    int resets = 0;
    storePlaybackLogs(logStore, resets);
    const V bag = V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a", "http://127.0.0.1/b"})}});
    const struct {
        const char* name;
        V answer;  // held until the test releases the case's name
    } cases[] = {
        {"taken", V::dictionary({{"hold", "taken"}, {"values", V::array({V::dictionary({{"key", "k"}, {"version", "1"}})})}})},
        {"refused", V::dictionary({{"hold", "refused"}, {"status", 500}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.setScript(V::dictionary({{"bag", bag}, {"kvs-putall", V::array({c.answer})}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        resets = 0;
        posted.clear();
        // Puts of the first case still count in the second. With two already received, the second
        // case waits for four.
        const size_t before = store.requestsTo("/kvs-putall").size();

        manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
        // runSet() would wait out its limit here, because the uploads cannot end while the store
        // holds its answers.
        runDownloads();
        ASSERT_EQ(postedOf(GXNetworkLogDownloadsFinishedNotification).size(), 1u);
        // The speed test's metrics and the playback log are both at the store, which holds its answers.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return store.requestsTo("/kvs-putall").size() >= before + 2; }, 30));
        // One more turn of the loop gives a clearing that came too early the chance to show itself
        // before the count is checked.
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(resets, 0) << "cleared before the store answered";
        EXPECT_TRUE(postedOf(GXNetworkLogUploadFinishedNotification).empty());
        EXPECT_TRUE(manager->networkTestInProgress());

        store.release(c.name);
        ASSERT_TRUE(vtest::runMainLoopUntil([this] { return !manager->networkTestInProgress(); }, 30));
        EXPECT_EQ(resets, 1);
        EXPECT_EQ(postedOf(GXNetworkLogUploadFinishedNotification).size(), 1u);
        EXPECT_EQ(logStore.outstanding, 0);
        // The count is the same after the refusal with status 500 as after the accepted put, so a
        // refused log is not retried.
        EXPECT_EQ(store.requestsTo("/kvs-putall").size(), before + 2) << "nothing is sent again";
    }
    KRXPlaybackProgressMonitor::setLogSlots(nullptr, nullptr);
    KRXDiagnosticLogStoreInterface::setShared(nullptr);
}

// Only the reports the upload took are cleared: one that a playback wrote while the store had not
// yet answered stays for the next upload.
TEST_F(HNLumoraDownloadTestManagerTest, AReportWrittenWhileTheUploadWaitsStaysForTheNext) {
    vtest::CountingLogStore logStore;
    KRXDiagnosticLogStoreInterface::setShared(&logStore);
    ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
        true, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
    KRXLumoraMetricsUploader::sharedInstance()->setLastDSID(42);
    // This test works on report files instead of the log slots, and starts with none so that the
    // list checked at the end is exact.
    KRXPlaybackProgressMonitor::resetLogs();
    // Writes one report to the next free path and returns that path, or an empty string, with a
    // failed expectation, when there is none.
    auto writeReport = [] {
        std::optional<std::string> path = KRXPlaybackProgressMonitor::nextLogPath();
        EXPECT_TRUE(path && pf::writePropertyListToFile(V::dictionary({{"bitrate", 4000}}), *path, pf::PropertyListFormat::XML));
        return path.value_or("");
    };
    (void)writeReport();
    store.setScript(V::dictionary(
        {{"bag", V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a"})}})},
         {"kvs-putall",
          V::array({V::dictionary({{"hold", "answers"}, {"values", V::array({V::dictionary({{"key", "k"}, {"version", "1"}})})}})})}}));
    QVURLBag::URLBagForContext()->invalidate();
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());

    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
    runDownloads();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return store.requestsTo("/kvs-putall").size() >= 2; }, 30));
    // Both puts are at the store and neither is answered, so this report comes after the upload
    // chose its logs and before their clearing.
    const std::string later = writeReport();
    store.release("answers");
    ASSERT_TRUE(vtest::runMainLoopUntil([this] { return !manager->networkTestInProgress(); }, 30));
    // The list holds the later report alone: the first was cleared, and the clearing did not sweep
    // up everything present.
    EXPECT_EQ(KRXPlaybackProgressMonitor::availableLogs(), std::vector<std::string>{later});
    KRXPlaybackProgressMonitor::resetLogs();
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return logStore.outstanding == 0; }, 30));
    KRXDiagnosticLogStoreInterface::setShared(nullptr);
}

// A set cancelled while its logs wait for the store's answers is over: the answers, when they
// come, clear the logs they answered but end nothing of a set started since, and announce nothing.
TEST_F(HNLumoraDownloadTestManagerTest, AnswersToACancelledSetsUploadLeaveTheNextSetRunning) {
    vtest::CountingLogStore logStore;
    int resets = 0;
    storePlaybackLogs(logStore, resets);
    const V bag = V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a", "http://127.0.0.1/b"})}});
    const V taken = V::array({V::dictionary({{"key", "k"}, {"version", "1"}})});
    // Both puts of the first set are held under "first" until the test releases them.
    store.setScript(V::dictionary({{"bag", bag}, {"kvs-putall", V::array({V::dictionary({{"hold", "first"}, {"values", taken}})})}}));
    QVURLBag::URLBagForContext()->invalidate();
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());

    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
    runDownloads();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return store.requestsTo("/kvs-putall").size() >= 2; }, 30));
    // The set is over at once, with its two puts still unanswered.
    manager->cancelNetworkSpeedTest();
    ASSERT_FALSE(manager->networkTestInProgress());

    // The next set, beside a title downloading elsewhere, which it pauses.
    store.setScript(V::dictionary({{"bag", bag}, {"kvs-putall", V::array({V::dictionary({{"values", taken}})})}}));
    auto running = pf::make<OtherDownload>(true);
    others->addDownload(pf::IRef<GXDownload>(running));
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
    ASSERT_TRUE(manager->networkTestInProgress());
    ASSERT_FALSE(running->running);

    store.release("first");
    // The manual clock does not move during this wait, so the second set cannot finish its
    // downloads by itself. If it ended here, the old answers would have ended it.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return resets == 1; }, 30)) << "the answered logs are cleared";
    EXPECT_TRUE(manager->networkTestInProgress());
    EXPECT_FALSE(running->running) << "the next set still holds the other downloads";
    EXPECT_TRUE(postedOf(GXNetworkLogUploadFinishedNotification).empty());

    ASSERT_TRUE(runSet());
    EXPECT_EQ(postedOf(GXNetworkLogUploadFinishedNotification).size(), 1u);
    EXPECT_TRUE(running->running);
    // One clearing for each set: the cancelled one's late answers and the second one's own.
    EXPECT_EQ(resets, 2);
    KRXPlaybackProgressMonitor::setLogSlots(nullptr, nullptr);
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return logStore.outstanding == 0; }, 30));
    KRXDiagnosticLogStoreInterface::setShared(nullptr);
}

TEST_F(HNLumoraDownloadTestManagerTest, ACancelStopsTheTestQuietlyAndResumesTheOthers) {
    setBag(V::dictionary({{"download-speedtest-urls", urls({"http://127.0.0.1/a", "http://127.0.0.1/b"})}}));
    auto running = pf::make<OtherDownload>(true);
    others->addDownload(pf::IRef<GXDownload>(running));
    manager->startNetworkSpeedTestWithUserInputTestType(V::dictionary(), 2);
    // Only the first of the two URLs has a connection: the tests run one after another, not side
    // by side.
    ASSERT_EQ(connections.made.size(), 1u);
    // A running test counts among the manager's own downloads, and leaves them again on cancel.
    EXPECT_EQ(manager->downloads().size(), 1u);
    manager->cancelNetworkSpeedTest();
    EXPECT_TRUE(connections.made[0]->stopped);
    // With no delegate, a late callback from the stopped connection has nowhere to go.
    EXPECT_EQ(connections.made[0]->delegate, nullptr);
    EXPECT_TRUE(manager->downloads().empty());
    EXPECT_FALSE(manager->networkTestInProgress());
    EXPECT_TRUE(running->running);
    // Five seconds on, a leftover timer would have shown itself by starting the second URL or by
    // posting an end.
    clock.advance(5);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(connections.made.size(), 1u);
    EXPECT_TRUE(postedOf(GXNetworkLogErrorNotification).empty());
    EXPECT_TRUE(postedOf(GXNetworkLogDownloadsFinishedNotification).empty());
}

TEST_F(HNLumoraDownloadTestManagerTest, TheStartUpStepRegistersTheSpeedTest) {
    // This drops the fixture's manager from the registry, so the one found below must come from
    // the start-up step. The maker is installed before that step, which needs it to build the new
    // manager.
    GXDownloadManager::_resetRegistryForTesting();
    Manager::installMaker();
    manager->registerLumoraDownloadTestManager();
    auto registered = GXDownloadManager::downloadTestManager();
    ASSERT_TRUE(registered);
    EXPECT_NE(registered.get(), manager.get());
    EXPECT_TRUE(dynamic_cast<Manager*>(registered.get()));
    EXPECT_TRUE(registered->networkDiagnosticsAvailable());
    // The same object answers differently after the change, so the preference is read at the time
    // of the call and not stored when the manager is made.
    sharedDorvanePreferences()->setObjectForKey(false, "ShouldShowHennockNetworkTest");
    EXPECT_FALSE(registered->networkDiagnosticsAvailable());
}
