/*
 * Follows one configuration through its life: fetched on request, held in memory, written to a
 * file, taken up by other instances and processes, and dropped when it no longer fits. Callers go
 * through fetchConfiguration, which shares a request still in flight, and _needCacheRefresh tells
 * whether what is held suits the present user, language, region and time. The cache folder is the
 * state that instances share, so the order in which a test makes them and fetches matters.
 * Completions run away from the test's thread and are gathered by Completions, on which the tests
 * wait.
 */
#include "UniversalQueuemark/QMKServerConfiguration.h"

#include "UniversalQueuemark/QMKServerConfigurationRequestOperation.h"

#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKServerRoute.h"
#include "UniversalQueuemark/QMKSettingsSynchronizationInterface.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/Internationalization.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVDevice.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// Counting requests by this path keeps the loads of the bag out of the number.
constexpr const char* kConfigPath = "/uts-init/v2/uts/v2/init/config";

// Takes the place of the shared settings object and counts the calls. The count is atomic because
// a fetch may make its call from another thread.
class SettingsDouble final : public QMKSettingsSynchronizationInterface {
public:
    void synchronizeSettingsFromCloudIfNeeded() override { ++calls; }
    std::atomic<int> calls{0};
};

// Completions of fetchConfiguration, in the order they ran.
class Completions {
public:
    // The tag tells which call a completion belongs to. The closure holds a plain pointer to this
    // object, which therefore has to outlive every completion it has handed out.
    QMKServerConfiguration::Completion make(int tag) {
        return [this, tag](pf::Ref<QMKServerConfigurationResponse> response) {
            std::lock_guard lock(_mutex);
            // Both lists grow under one lock, so a tag and its response have the same index.
            tags.push_back(tag);
            responses.push_back(response);
            _changed.notify_all();
        };
    }
    // Counts from the creation of the object and not from this call: after waitFor(1), waitFor(2)
    // waits for one more completion.
    void waitFor(size_t count) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return tags.size() >= count; });
    }
    // False when they have not all run within `seconds` (a bound for a fault, not a pause).
    bool waitFor(size_t count, double seconds) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return tags.size() >= count; });
    }
    // Read without the lock in the tests, which is sound once the completions they expect have
    // been waited for.
    std::vector<int> tags;
    std::vector<pf::Ref<QMKServerConfigurationResponse>> responses;

private:
    std::mutex _mutex;
    std::condition_variable _changed;
};

class QMKServerConfigurationTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        QMKSignInTestUser();
        QMKSettingsSynchronizationInterface::setShared(&settings);
    }
    // The double is a member of the fixture, so the shared pointer to it must be cleared before
    // the fixture is destroyed.
    void TearDown() override {
        QMKSettingsSynchronizationInterface::setShared(nullptr);
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
        QVURLBag::resetAllForTesting();
    }
    // Gives no bag entries, so the store's own bag decides the address. The bags are dropped so
    // that a later fetch sees the new script.
    void script(pf::Value watchlist) {
        store.setScript(pf::Value::dictionary({{"watchlist", watchlist}}));
        QVURLBag::resetAllForTesting();
    }
    // Turns the fetch into a blocking call and gives null when it failed. It holds up the calling
    // thread, the main one in these tests, so it relies on the completion being run elsewhere.
    pf::Ref<QMKServerConfigurationResponse> fetch(const pf::Ref<QMKServerConfiguration>& configuration) {
        Completions completions;
        configuration->fetchConfiguration(completions.make(0));
        completions.waitFor(1);
        return completions.responses[0];
    }
    size_t configRequests() { return store.requestsTo(kConfigPath).size(); }
    std::string directory() const { return root.pathFor("var/mobile/Library/com.zelto.QueuemarkKit"); }

    SettingsDouble settings;
};

}  // namespace

TEST_F(QMKServerConfigurationTest, AFetchIsHeldWrittenPrivatelyAndServesTheGetters) {
    script(pf::Value::dictionary());
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    EXPECT_FALSE(configuration->isLoaded());
    EXPECT_TRUE(configuration->_needCacheRefresh());
    auto response = fetch(configuration);
    ASSERT_TRUE(response);
    EXPECT_EQ(settings.calls.load(), 1);
    EXPECT_TRUE(configuration->isLoaded());
    EXPECT_FALSE(configuration->_needCacheRefresh());
    EXPECT_EQ(configuration->APIBaseURL().absoluteString(), store.url("/uts-api/"));
    std::vector<std::string> routes = configuration->serverRoutesDictionary().allKeys();
    EXPECT_EQ(routes, (std::vector<std::string>{"activityDecorateLive", "activityDecorateLiveEbs", "activityPlay",
                                              "activityPlayablesDecorate"}));
    ASSERT_TRUE(configuration->serverRouteForKey("activityPlay"));
    EXPECT_EQ(configuration->serverRouteForKey("activityPlay")->HTTPMethod(), "POST");
    EXPECT_FALSE(configuration->serverRouteForKey("unknown"));
    EXPECT_EQ(configuration->requiredRequestKeyValuePairsDictionary(), pf::Value::dictionary({{"sf", "143441"}}));
    EXPECT_TRUE(configuration->isTVEnabled());

    struct stat info {};
    ASSERT_EQ(stat(configuration->_cachePath().c_str(), &info), 0);
    // The file and its folder are open to their owner alone, because a cached configuration can
    // carry the user's key. The mask removes the file-type bits that stat returns in the same
    // field.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(directory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    pf::Value file = pf::propertyListWithContentsOfFile(configuration->_cachePath());
    EXPECT_TRUE(file["response"].isData());
    EXPECT_EQ(file["environmentHash"].intValue(), 424896486);
    // Property-list dates keep whole seconds.
    EXPECT_NEAR(file["expirationDate"].dateValue().timeIntervalSince1970(),
                response->expirationDate()->timeIntervalSince1970(), 1.0);

    // A second instance on the same folder takes the file as it starts.
    auto second = QMKServerConfiguration::makeForTesting(directory());
    EXPECT_TRUE(second->isLoaded());
    EXPECT_EQ(second->dictionary(), configuration->dictionary());
    // Another user does not.
    QMKSignInTestUser(42);
    // The user is part of the environment hash, so the held configuration no longer matches
    // although its date is still good. The log line shows just that: a miss, but not expired.
    EXPECT_TRUE(configuration->_needCacheRefresh());
    EXPECT_NE(allLogText().find("QMKServerConfiguration - _needCacheRefresh - cacheMiss:1 expired:0"), std::string::npos);
    // A new instance compares the hash in the file with the current user too, and leaves the file
    // alone if they differ.
    EXPECT_FALSE(QMKServerConfiguration::makeForTesting(directory())->isLoaded());
}

TEST_F(QMKServerConfigurationTest, TenCallersShareOneRequestAndHearInCallOrder) {
    // The slow answer keeps the first request in flight while the others arrive.
    script(pf::Value::dictionary({{"answers", pf::Value::dictionary({{kConfigPath,
                                   pf::Value::array({pf::Value::dictionary({{"delay", 0.3}})})}})}}));
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    Completions completions;
    for (int i = 0; i < 10; ++i) configuration->fetchConfiguration(completions.make(i));
    completions.waitFor(10);
    EXPECT_EQ(completions.tags, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // Compares the references, so all ten callers must get the same object and not equal copies.
    for (const auto& response : completions.responses) EXPECT_EQ(response, completions.responses[0]);
    // Without this, ten null responses would pass the comparison above.
    EXPECT_TRUE(completions.responses[0]);
    EXPECT_EQ(configRequests(), 1u);
    EXPECT_NE(allLogText().find("QMKServerConfiguration - fetchConfiguration - Coalescing with duplicate in-flight request"),
              std::string::npos);
}

// A request that has answered but has not left its queue yet takes no new caller: the caller's
// own request answers it.
TEST_F(QMKServerConfigurationTest, AFetchAfterTheAnswerIsNotJoinedToTheRequestThatGaveIt) {
    script(pf::Value::dictionary());
    // The first request stays in its queue after answering until the test lets it end.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        // held is set by the request when it reaches the hook, open by the test when the request
        // may go on. Both are guarded by the mutex and announced through the same condition.
        bool held = false;
        bool open = false;
    };
    // Shared between the hook and the guard below, so that the gate exists for as long as either
    // may use it.
    auto gate = std::make_shared<Gate>();
    QMKServerConfigurationRequestOperation::setAnsweredHookForTesting([gate] {
        std::unique_lock lock(gate->mutex);
        // Stops the first request only. The second finds held already set and passes straight
        // through.
        if (gate->held) return;
        gate->held = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [&] { return gate->open; });
    });
    // Opens the gate on every way out of the test, including a failed ASSERT. Otherwise the first
    // request would wait in the hook for ever.
    struct Reset {
        std::shared_ptr<Gate> gate;
        ~Reset() {
            {
                std::lock_guard lock(gate->mutex);
                gate->open = true;
                gate->changed.notify_all();
            }
            QMKServerConfigurationRequestOperation::setAnsweredHookForTesting(nullptr);
        }
    } reset{gate};

    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    Completions completions;
    configuration->fetchConfiguration(completions.make(0));
    completions.waitFor(1);
    ASSERT_TRUE(completions.responses[0]);
    {
        // The answer reaches its caller on other queues, so the request may get to its hook after.
        std::unique_lock lock(gate->mutex);
        ASSERT_TRUE(gate->changed.wait_for(lock, std::chrono::seconds(30), [&] { return gate->held; }))
            << "the answered request is still in its queue";
    }
    // Each fetch logs one line with this beginning when it has settled whether to join a request
    // or send its own, so a count of two means that the second call has decided. The comparison
    // with zero accepts the text at the start of a line only.
    auto decisions = [&] {
        size_t count = 0;
        std::lock_guard lock(logMutex);
        for (const std::string& line : logLines) count += line.find("QMKServerConfiguration - fetchConfiguration") == 0;
        return count;
    };
    configuration->fetchConfiguration(completions.make(1));
    // Once the second call has chosen a request, the first may end.
    ASSERT_TRUE(spinMainUntil([&] { return decisions() == 2; }));
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
        gate->changed.notify_all();
    }
    ASSERT_TRUE(completions.waitFor(2, 30)) << "the second caller was never answered";
    EXPECT_TRUE(completions.responses[1]);
    // Two requests for two callers: the second one was answered by its own request and not by the
    // one held at the gate.
    EXPECT_EQ(configRequests(), 2u);
    EXPECT_EQ(allLogText().find("Coalescing"), std::string::npos);
}

// A configuration fetched for one language and region is not used for another.
TEST_F(QMKServerConfigurationTest, AChangeOfTheBoxsLanguageOrRegionNeedsANewConfiguration) {
    script(pf::Value::dictionary());
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    ASSERT_TRUE(fetch(configuration));
    ASSERT_FALSE(configuration->_needCacheRefresh());
    // Each row is compared with the one configuration fetched under en-US. Going back to en-US
    // makes it good again without a fetch, because the check uses the settings of the moment and a
    // mismatch does not throw away what is held.
    const struct {
        const char* language;
        const char* region;
        bool refresh;
    } settingsOfTheBox[] = {{"fr", "US", true}, {"en", "US", false}, {"en", "FR", true}, {"en", "US", false}};
    for (const auto& box : settingsOfTheBox) {
        ASSERT_TRUE(pf::setSystemLanguage(box.language));
        ASSERT_TRUE(pf::setSystemCountryCode(box.region));
        EXPECT_EQ(configuration->_needCacheRefresh(), box.refresh) << box.language << "-" << box.region;
    }
    ASSERT_TRUE(pf::setSystemLanguage("fr"));
    ASSERT_TRUE(pf::setSystemCountryCode("FR"));
    ASSERT_TRUE(fetch(configuration));
    const auto requests = store.requestsTo(kConfigPath);
    ASSERT_FALSE(requests.empty());
    // The query goes in the path of a GET or in the body of a POST, so both are searched.
    const std::string sent = requests.back().path + " " + requests.back().body;
    EXPECT_NE(sent.find("locale=fr-FR"), std::string::npos) << sent;
}

TEST_F(QMKServerConfigurationTest, FailedAndStaleFetchesAreNotHeld) {
    struct Case {
        const char* fixture;
        bool completionGetsOne;
    };
    // An expired configuration still reaches the caller who asked for it, while a body without
    // data gives that caller null.
    const Case cases[] = {{"config-expired.json", true}, {"config-nodata.json", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        script(pf::Value::dictionary({{"config", c.fixture}}));
        // The second case starts in a folder that already has the stale file of the first, and
        // must not serve that either when its own fetch fails.
        auto configuration = QMKServerConfiguration::makeForTesting(directory());
        EXPECT_EQ(bool(fetch(configuration)), c.completionGetsOne);
        // Loaded either way, but nothing usable is held, so the next caller fetches again.
        EXPECT_TRUE(configuration->dictionary().isNull());
        EXPECT_TRUE(configuration->_needCacheRefresh());
    }
    // The stale one was written nonetheless.
    EXPECT_TRUE(pf::fileExists(directory() + "/serverConfig.plist"));
}

TEST_F(QMKServerConfigurationTest, InvalidationMovesTheFileAsideOnceAndThePreviousFileServesAStart) {
    script(pf::Value::dictionary());
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    ASSERT_TRUE(fetch(configuration));
    // Kept to show that the file is moved as it stands and not written anew.
    const pf::Value first = pf::propertyListWithContentsOfFile(configuration->_cachePath());
    configuration->_invalidateCache();
    EXPECT_FALSE(configuration->isLoaded());
    EXPECT_TRUE(configuration->dictionary().isNull());
    EXPECT_FALSE(pf::fileExists(configuration->_cachePath()));
    EXPECT_EQ(pf::propertyListWithContentsOfFile(configuration->_prevCachePath()), first);

    // The current file is gone by now, so this instance can load from the previous one only.
    auto fromPrevious = QMKServerConfiguration::makeForTesting(directory());
    EXPECT_TRUE(fromPrevious->isLoaded());
    EXPECT_NE(allLogText().find("QMKServerConfiguration - using previous cache"), std::string::npos);

    ASSERT_TRUE(fetch(configuration));
    ASSERT_TRUE(pf::fileExists(configuration->_cachePath()));
    // This time a previous file is already in place. It is kept, and the current file goes without
    // replacing it, so the oldest copy survives repeated invalidation.
    configuration->_invalidateCache();
    EXPECT_FALSE(pf::fileExists(configuration->_cachePath()));
    EXPECT_EQ(pf::propertyListWithContentsOfFile(configuration->_prevCachePath()), first);
}

TEST_F(QMKServerConfigurationTest, AHeldKeyIsDroppedWhenTheNextFetchCompletes) {
    script(pf::Value::dictionary({{"config", "config-utsk.json"}}));
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    ASSERT_TRUE(fetch(configuration));
    // Nothing was held before this fetch, so the arrival of the first key does not count as a
    // change.
    EXPECT_EQ(configuration->requiredRequestKeyValuePairsDictionary()["utsk"].stringValue(), "k1");
    EXPECT_EQ(allLogText().find("Handling UTSK change"), std::string::npos);
    // Read now, because the next fetch moves this file to the previous path.
    const pf::Value withKey = pf::propertyListWithContentsOfFile(configuration->_cachePath());

    // The next configuration has no key, and going from k1 to none counts as a change. The old
    // file must be moved aside before the new one is written: afterwards the previous file has the
    // key and the current file does not.
    script(pf::Value::dictionary());
    ASSERT_TRUE(fetch(configuration));
    EXPECT_NE(allLogText().find("Handling UTSK change"), std::string::npos);
    EXPECT_EQ(allLogText().find("k1"), std::string::npos) << "the key stays out of the log";
    EXPECT_EQ(pf::propertyListWithContentsOfFile(configuration->_prevCachePath()), withKey);
    EXPECT_TRUE(pf::fileExists(configuration->_cachePath()));
    EXPECT_EQ(configuration->requiredRequestKeyValuePairsDictionary(), pf::Value::dictionary({{"sf", "143441"}}));
}

// A configuration lives its lifetime by the clock. The expiration is a stored date: a clock set
// back after the fetch leaves it further ahead than the lifetime, which makes it stale rather than
// good for as long as the step. The file is made by hand, so no request runs under the test's clock.
TEST_F(QMKServerConfigurationTest, ConfigurationLivesItsLifetimeByTheClock) {
    auto clock = std::make_shared<JumpingClock>(pf::Date(100000), 1000);
    pf::Clock::setCurrent(clock);
    SystemClockBack back;
    pf::Value dictionary = pf::Value::dictionary({{"endpoints", pf::Value::dictionary()}, {"expirationInSeconds", 3600}});
    // With the clock at 100000 and a lifetime of 3600, the expiration is 103600.
    auto response = pf::make<QMKServerConfigurationResponse>(dictionary, clock->date().dateByAddingTimeInterval(3600),
                                                             QMKUserEnvironment::currentEnvironment()->stableHash());
    ASSERT_TRUE(pf::createDirectory(directory(), true));
    // Written before the instance is made, since the instance reads the file as it starts.
    ASSERT_TRUE(pf::writePropertyListToFile(response->dictionaryRepresentation(), directory() + "/serverConfig.plist",
                                            pf::PropertyListFormat::XML));
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    ASSERT_TRUE(configuration->isLoaded());
    // The steps add up: 100000, 101800, 100000, 13600, 100000, 103599, 103601. At 13600 the
    // expiration is 90000 seconds ahead, far more than the lifetime of 3600, so the configuration
    // is stale although its date has not passed. At 103599 one second is left, and at 103601 the
    // date is past.
    const struct {
        const char* what;
        double step;
        bool stale;
    } steps[] = {
        {"as written", 0, false},
        {"half an hour on", 1800, false},
        {"back to the fetch", -1800, false},
        {"a day before the fetch", -86400, true},
        {"the fetch again", 86400, false},
        {"a second before the lifetime's end", 3599, false},
        {"a second past it", 2, true},
    };
    for (const auto& step : steps) {
        clock->jumpWallDate(step.step);
        EXPECT_EQ(configuration->_needCacheRefresh(), step.stale) << step.what;
        // The response alone must give the same verdict as the instance that holds its
        // configuration.
        EXPECT_EQ(response->isValid(), !step.stale) << step.what;
    }
    // The user never changes here, so time must be the sole reason given.
    EXPECT_NE(allLogText().find("QMKServerConfiguration - _needCacheRefresh - cacheMiss:0 expired:1"), std::string::npos);
}

// Run by the test below in a second process: fetches into the first one's folder and root.
TEST_F(QMKServerConfigurationTest, FetchesForAnotherProcess) {
    const char* parentRoot = getenv("QMK_PARENT_ROOT");
    // In an ordinary run the variable is not set, and the test counts as skipped, not as failed.
    if (!parentRoot) GTEST_SKIP() << "only as a child of the test below";
    // Overwrites any root already set, so that the file and the notice end up where the parent
    // process looks for them.
    setenv("VIMMERA_ROOT", parentRoot, 1);
    script(pf::Value::dictionary());
    auto configuration = QMKServerConfiguration::makeForTesting(getenv("QMK_PARENT_DIRECTORY"));
    ASSERT_TRUE(fetch(configuration));
    EXPECT_NE(allLogText().find("QMKServerConfiguration - Posting cross-process didChange notification"), std::string::npos);
}

TEST_F(QMKServerConfigurationTest, AnotherProcessesNewConfigurationIsReadOnItsNotice) {
    // Made before the child runs, while the folder is still empty, so a later load can come from
    // the child's notice alone.
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    ASSERT_FALSE(configuration->isLoaded());
    // Starts this same test program again, limited to the test above. The path uses this process's
    // own pid because popen goes through a shell, in which /proc/self/exe would name a different
    // program.
    std::string command = "QMK_PARENT_ROOT=" + root.path() + " QMK_PARENT_DIRECTORY=" + directory() + " /proc/" +
                          std::to_string(getpid()) + "/exe --gtest_filter=QMKServerConfigurationTest.FetchesForAnotherProcess";
    // Closes the pipe if an ASSERT leaves the test early. On the normal path release gives the
    // pointer up first, so that pclose runs once and its exit status can be checked.
    std::unique_ptr<FILE, int (*)(FILE*)> child(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(child);
    std::string output;
    // All output is read before the pipe is closed, so the child is neither blocked by a full pipe
    // nor cut off while it writes.
    char buffer[512];
    while (fgets(buffer, sizeof buffer, child.get())) output += buffer;
    ASSERT_EQ(pclose(child.release()), 0) << output;
    // A skipped test also ends with status 0, but then the summary counts no passed test. This
    // line proves that the child really fetched.
    ASSERT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;

    // The main loop has to turn for the notice to be delivered, so a plain blocking wait would not
    // do.
    EXPECT_TRUE(spinMainUntil([&] { return configuration->isLoaded(); }));
    EXPECT_NE(allLogText().find("QMKServerConfiguration - Received didChange notification"), std::string::npos);
    EXPECT_EQ(configuration->APIBaseURL().host(), "127.0.0.1");
    // The notice carries the writer's pid, which is how each process tells its own posts apart.
    EXPECT_NE(pf::SystemNotifications::stateForName(QMKServerConfigDidChangeSystemNotification), uint64_t(getpid()));
}

TEST_F(QMKServerConfigurationTest, TheBlockingFetchWaitsOnlyWhenTheConfigurationIsNotUsable) {
    script(pf::Value::dictionary());
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    // Off the main thread, as its callers are.
    auto onWorker = [&] { std::thread([&] { configuration->_fetchConfigurationSynchronously(); }).join(); };
    onWorker();
    EXPECT_TRUE(configuration->isLoaded());
    EXPECT_FALSE(configuration->dictionary().isNull());
    EXPECT_EQ(configRequests(), 1u);
    // The configuration is usable now, so the second call returns without a request and the count
    // stays at one.
    onWorker();
    EXPECT_EQ(configRequests(), 1u);
}

TEST_F(QMKServerConfigurationTest, TheBlockingFetchOnTheMainThreadIsAProgrammingError) {
    // This style runs the test program afresh for the death check. A plain fork copies just the
    // calling thread, which is unreliable in a process that has other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto configuration = QMKServerConfiguration::makeForTesting(directory());
    EXPECT_DEATH(configuration->_fetchConfigurationSynchronously(), "Must not call on main thread");
}

TEST_F(QMKServerConfigurationTest, AnOfflineInstanceAnswersFromTheCacheAndSendsNothing) {
    script(pf::Value::dictionary());
    // No file exists yet. The completion must still be called, with null, or fetch would wait for
    // ever.
    auto offlineEmpty = QMKServerConfiguration::initOffline(directory());
    EXPECT_FALSE(fetch(offlineEmpty));
    EXPECT_EQ(configRequests(), 0u);

    // An ordinary instance fills the folder with the one request this test allows.
    ASSERT_TRUE(fetch(QMKServerConfiguration::makeForTesting(directory())));
    ASSERT_EQ(configRequests(), 1u);
    // A new instance is made because the file is read as an instance starts.
    auto offline = QMKServerConfiguration::initOffline(directory());
    EXPECT_TRUE(offline->isLoaded());
    auto response = fetch(offline);
    ASSERT_TRUE(response);
    EXPECT_EQ(offline->APIBaseURL().absoluteString(), store.url("/uts-api/"));
    // Another user's cached configuration is not handed out, and still nothing is sent.
    QMKSignInTestUser(42);
    // Being offline does not loosen the check on the user: the cached configuration has another
    // hash, so the answer is null and not somebody else's data.
    EXPECT_FALSE(fetch(offline));
    EXPECT_EQ(configRequests(), 1u);
}
