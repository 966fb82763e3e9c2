#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazStartup.h"
#include "merchants/KRXDictionaryFeedResource.h"
#include "tests/Duzuraz/support/FacadeFixture.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "platform/foundation/FileSystem.h"
#include "tests/support/media/TestMedia.h"
#include "tests/vaz/support/RecordingSink.h"
#include "platform/services/KRXLog.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/vurozu-core/src/Base/TraceAreas.h"
#include "vaz/vurozu-core/src/Logging/Log.h"

#include <filesystem>
#include <fstream>
#include <thread>

namespace duzuraztest {
namespace {

using StartAgainstStub = StubFacadeFixture;
using StartFailure = FacadeFixture;

pf::IRef<KRXReadWriteFeedResource> storage(pf::Ref<KRXDictionaryFeedResource> resource) {
    return pf::IRef<KRXReadWriteFeedResource>(resource);
}

TEST_F(StartAgainstStub, LoginRequiredThenOneStartOnTheMainThread) {
    facade->startNewUidParams("abc", "vendor", startParams());
    EXPECT_EQ(facade->runtimeState(), 1);
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    drainMainLoop();
    const std::vector<std::string> seen = names();
    const auto at = [&](const std::string& name) { return std::find(seen.begin(), seen.end(), name) - seen.begin(); };
    EXPECT_LT(at(DuzurazDidInitialLoginRequiredNotification), at(DuzurazDidStartNotification));
    EXPECT_EQ(std::count(seen.begin(), seen.end(), DuzurazDidStartNotification), 1);
    const Posted started = first(DuzurazDidStartNotification);
    EXPECT_TRUE(started.onMainThread);
    EXPECT_TRUE(first(DuzurazDidInitialLoginRequiredNotification).onMainThread);
    EXPECT_EQ(started.userInfo[DuzurazNotificationUserInfoRequired], pf::Value(true));
    EXPECT_EQ(started.userInfo[DuzurazNotificationUserInfoGenericFeedUrl].stringValue(),
              "https://api.duzuraz.com/krx/list?description=genericfeed");
    EXPECT_EQ(facade->runtimeState(), 2);
    EXPECT_TRUE(facade->vimmera());
    EXPECT_EQ(facade->esn().value_or("").rfind("DZZELT-03-BOX5=1-", 0), 0u);

    // Only a started facade hands a new ZADO endpoint to the library.
    std::shared_ptr<duzuraz::config::SystemData> systemData = duzuraz::config::SystemDataRegistry::instance().get();
    ASSERT_TRUE(systemData);
    const std::string other = stub.url("/zado/controller", "127.0.0.2");
    facade->setRuntimeState(1);
    facade->setZadoServerUrl(other);
    EXPECT_NE(systemData->zadoUrl(), other);
    facade->setRuntimeState(2);
    facade->setZadoServerUrl(other);
    EXPECT_EQ(systemData->zadoUrl(), other);

    // Neither a second start nor a late second completion test says anything more.
    clearPosted();
    facade->startNewUidParams("abc", "vendor", startParams());
    facade->checkIfStartupComplete();
    drainMainLoop();
    EXPECT_TRUE(names().empty());

    facade->stop();
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
    EXPECT_EQ(facade->runtimeState(), 0);
}

TEST_F(StartAgainstStub, LogLinesReachTheLibraryAsOneValueEach) {
    facade->startNewUidParams("abc", "", startParams());
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    vaztest::RecordingSink sink;
    facade->log(pf::Value::dictionary({{"logLevel", "40"}, {"msg", "x&y=z%41"}}));
    ASSERT_TRUE(runUntil([&] {
        for (const std::string& text : sink.texts())
            if (text == "x&y=z%41") return true;
        return false;
    }));
}

// The channel's log level governs the bridge's lines too, and a chosen trace area's messages are
// written once: the bridge writes through the one console sink the facade's reset made.
TEST_F(StartAgainstStub, TheBridgeWritesThroughTheFacadesOneConsoleSinkAtTheChannelsLevel) {
    using namespace duzuraz::DURAdiroz;
    facade->startNewUidParams("abc", "", startParams());
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    ASSERT_TRUE(runUntil([] { return duzuraz::zud::ZUD::instance() != nullptr; })) << "the bridge runs";
    ASSERT_TRUE(facade->hasConsoleSink());
    facade->setLogToConsole(true);

    std::mutex linesLock;
    std::vector<std::string> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) {
        std::lock_guard guard(linesLock);
        lines.push_back(line.message);
    });
    auto count = [&](const std::string& text) {
        std::lock_guard guard(linesLock);
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    ASSERT_TRUE(TraceAreas::set("ZADO"));
    Log::info(TRACE_ZADO, "a line of the chosen area");
    TraceAreas::set("");
    facade->setVazLogLevel(Log::Fatal);
    Log::error(TRACE_ZUD, "an error under the channel's level");
    facade->setVazLogLevel(Log::Warn);
    Log::error(TRACE_ZUD, "an error over the channel's level");
    KRXLogSetTestSink(nullptr);

    EXPECT_EQ(count("a line of the chosen area"), 1);
    EXPECT_EQ(count("an error under the channel's level"), 0);
    EXPECT_EQ(count("an error over the channel's level"), 1);
    facade->stop();
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
}

TEST_F(StartAgainstStub, AFailedLoginRequiredCheckFailsTheStartWithItsError) {
    std::shared_ptr<RecordingFacadeServices> services = installServices();
    const pf::Ref<pf::Error> refused = DuzurazError::duzurazErrorWithCodeUnderlyingError(117, nullptr);
    services->loginRequiredAction = [refused] {
        pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
        facade->postNotificationNameObjectError(facade->didFailLoginRequiredNotificationName().value_or(""),
                                                pf::Ref<pf::Object>(facade), refused);
    };
    facade->startNewUidParams("abc", "", startParams());
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
    EXPECT_EQ(indexOf(DuzurazDidStartNotification), -1);
    const pf::Ref<pf::Error> error = errorOf(first(DuzurazDidFailStartNotification));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 117);
    EXPECT_EQ(facade->runtimeState(), 0);
    EXPECT_EQ(services->count("cancelPeriodicWorker"), 1);
    EXPECT_EQ(services->count("setMediaControl"), 1);
}

TEST_F(StartAgainstStub, AnUpgradedBoxUpgradesTheUserAndDropsTheOldCookiesBeforeTheCheck) {
    std::shared_ptr<RecordingFacadeServices> services = installServices();
    facade->startNewUidParams("abc", "",
                              pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, stub.url("/zado/controller")},
                                                     {DuzurazStartParamSWUpgraded, "4.4.1"}}));
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    std::vector<std::string> calls = services->calls();
    const auto at = [&](const std::string& call) {
        return std::find(calls.begin(), calls.end(), call) - calls.begin();
    };
    EXPECT_LT(at("upgrade"), at("deleteCookie user_id"));
    EXPECT_LT(at("deleteCookie config_country"), at("loginRequired"));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& call) { return call.rfind("deleteCookie ", 0) == 0; }),
              7);
    EXPECT_LT(at("loginRequired"), at("scheduleReconfigure"));
    EXPECT_LT(at("scheduleReconfigure"), at("startPeriodicWorker"));
    EXPECT_LT(indexOf(DuzurazDidUserUpgradeNotification), indexOf(DuzurazDidInitialLoginRequiredNotification));
}

TEST_F(StartAgainstStub, AStopWhileStartingEndsTheStartWithoutItsNotification) {
    std::thread stopper;
    facade->startNewUidParams("abc", "", startParams());
    // The stop comes from another thread while the bridge starts.
    stopper = std::thread([this] { facade->stop(); });
    stopper.join();
    EXPECT_TRUE(facade->deferredStop());
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
    EXPECT_EQ(indexOf(DuzurazDidStartNotification), -1);
    EXPECT_EQ(indexOf(DuzurazDidFailStartNotification), -1);
    EXPECT_EQ(facade->runtimeState(), 0);
}

TEST_F(StartAgainstStub, TerminatingWaitsForPlaybackOnlyWhenAskedAndPostsNothing) {
    std::shared_ptr<RecordingFacadeServices> services = installServices();
    int sleeps = 0;
    Duzuraz::setSleepForTesting([&sleeps](uint32_t microseconds) {
        EXPECT_EQ(microseconds, 100000u);
        ++sleeps;
    });
    facade->stopToTerminate(true);
    EXPECT_EQ(sleeps, 0);

    facade->startNewUidParams("abc", "", startParams());
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    services->state = 1;
    clearPosted();
    facade->stopToTerminate(true);
    EXPECT_EQ(sleeps, 40);
    EXPECT_EQ(facade->runtimeState(), 0);
    EXPECT_TRUE(facade->isTerminating());
    EXPECT_FALSE(facade->hasBridgeApplication());
    drainMainLoop();
    EXPECT_TRUE(names().empty());

    // The program's end stops a started facade at once, also with a title open: nothing closes the
    // title once the main loop has ended.
    facade->startNewUidParams("abc", "", startParams());
    ASSERT_TRUE(waitFor(DuzurazDidStartNotification));
    services->state = 2;
    sleeps = 0;
    DuzurazProgramWillTerminate();
    EXPECT_EQ(sleeps, 0);
    EXPECT_EQ(facade->runtimeState(), 0);
    EXPECT_FALSE(facade->hasBridgeApplication());
}

// The program ending at each step of the start (the test double's login-required check paused
// until the end comes, then going on): the start is cancelled or waited for before the exit takes
// the process's objects down, so nothing still running calls into what has gone.
TEST_F(StartAgainstStub, TheProgramEndsCleanlyAtEachStepOfTheStart) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "duzuraz_start";
    for (const char* step : {"start", "bridge", "login-required", "started"}) {
        // The races it guards against are short: each step is ended at several times.
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(std::string(step) + " round " + std::to_string(round));
            std::string output;
            const bool ok = vtest::TestMedia::run("'" + program + "' '" + stub.url("/zado/controller") + "' '" +
                                                      ca.rootFile() + "' --end-at " + step + " 2>&1",
                                                  &output);
            EXPECT_TRUE(ok) << output;
            EXPECT_NE(output.find(std::string("ending at ") + step + "\n"), std::string::npos) << output;
            EXPECT_EQ(output.find("pure virtual"), std::string::npos) << output;
        }
    }
}

TEST_F(StartFailure, WithoutACAFileTheLaunchFailsAndTheFacadeStops) {
    facade->startNewUidParams("abc", "", pf::Value::dictionary());
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
    const std::vector<std::string> seen = names();
    EXPECT_EQ(seen, (std::vector<std::string>{DuzurazDidFailStartVizoNotification, DuzurazDidFailStartNotification,
                                              DuzurazDidStopVizoNotification, DuzurazDidStopNotification}));
    const pf::Ref<pf::Error> launch = errorOf(first(DuzurazDidFailStartVizoNotification));
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->domain(), "com.duzuraz.DuzurazInternal.ErrorDomain");
    EXPECT_EQ(launch->code(), 9);
    const pf::Ref<pf::Error> start = errorOf(first(DuzurazDidFailStartNotification));
    ASSERT_TRUE(start);
    EXPECT_EQ(start->code(), 100);
    EXPECT_EQ(start->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>(), launch);
    EXPECT_EQ(facade->runtimeState(), 0);
}

TEST_F(StartFailure, WithoutAModelTheStartFailsAndTheNextOneRuns) {
    Duzuraz::setModelNameForTesting([] { return std::optional<std::string>(); });
    facade->startNewUidParams("abc", "", pf::Value::dictionary());
    EXPECT_EQ(facade->runtimeState(), 0);
    ASSERT_TRUE(waitFor(DuzurazDidFailStartNotification));
    const pf::Ref<pf::Error> error = errorOf(first(DuzurazDidFailStartNotification));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 100);
    EXPECT_FALSE(error->userInfo().containsKey(pf::PFUnderlyingErrorKey));

    Duzuraz::setModelNameForTesting([] { return std::optional<std::string>("Box5,1"); });
    clearPosted();
    facade->startNewUidParams("abc", "", pf::Value::dictionary());
    EXPECT_EQ(facade->runtimeState(), 1);
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
    EXPECT_EQ(indexOf(DuzurazDidFailStartVizoNotification), 0);
}

TEST_F(StartFailure, ATeardownWithoutABridgeStillEndsIdleWithTheStopNotification) {
    facade->stopVizo();
    EXPECT_EQ(facade->runtimeState(), 0);
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
    EXPECT_EQ(indexOf(DuzurazDidStopVizoNotification), -1);
}

TEST_F(StartFailure, PostsReachTheMainThreadOnceEachInOrderWithOnlyTheirError) {
    const pf::Ref<pf::Error> error = DuzurazError::duzurazErrorWithCodeUnderlyingError(140, nullptr);
    std::thread poster([&] {
        facade->postNotificationNameObjectUserInfo(DuzurazDidPingNotification, pf::Ref<pf::Object>(facade),
                                                   pf::Value::dictionary({{"n", 1}}));
        facade->postNotificationNameObjectUserInfo(DuzurazDidPingNotification, pf::Ref<pf::Object>(facade),
                                                   pf::Value::dictionary({{"n", 2}}));
        facade->postNotificationNameObjectUserInfo(
            DuzurazDidFailPingNotification, pf::Ref<pf::Object>(facade),
            pf::Value::dictionary({{"n", 3}, {DuzurazNotificationUserInfoError, pf::Ref<pf::Object>(error)}}));
        facade->postInternalNotificationNameObjectUserInfo(DuzurazDidPingNotification, pf::Ref<pf::Object>(facade),
                                                           pf::Value::dictionary({{"n", 4}}));
    });
    poster.join();
    EXPECT_TRUE(names().empty());
    drainMainLoop();
    const std::vector<Posted> seen = posted();
    ASSERT_EQ(seen.size(), 4u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_TRUE(seen[i].onMainThread);
    EXPECT_EQ(seen[0].userInfo["n"], pf::Value(1));
    EXPECT_EQ(seen[1].userInfo["n"], pf::Value(2));
    EXPECT_EQ(seen[2].userInfo,
              pf::Value::dictionary({{DuzurazNotificationUserInfoError, pf::Ref<pf::Object>(error)}}));
    EXPECT_EQ(seen[3].userInfo["n"], pf::Value(4));
}

TEST_F(StartFailure, TheStoredSerialIsKeptAndAnEmptyOneReplaced) {
    pf::Ref<KRXDictionaryFeedResource> resource = pf::make<KRXDictionaryFeedResource>();
    resource->setFeedResourceNamed(std::string(), DuzurazFeedResourceESNEntry);
    facade->startNewUidFeedStorageParams("abc", "", storage(resource), pf::Value::dictionary());
    const std::string formed = resource->feedResourceNamed(DuzurazFeedResourceESNEntry).stringValue();
    EXPECT_EQ(formed, Duzuraz::createEsnModelUdid(std::string(kDuzurazVimmeraEsnPrefix), std::string("Box5,1"),
                                                  Duzuraz::hashUdid(std::string("ABC"))));
    EXPECT_EQ(facade->esn(), formed);
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));

    clearPosted();
    facade->startNewUidFeedStorageParams("another", "", storage(resource), pf::Value::dictionary());
    EXPECT_EQ(facade->esn(), formed);
    EXPECT_EQ(resource->feedResourceNamed(DuzurazFeedResourceESNEntry).stringValue(), formed);
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
}

TEST_F(StartFailure, AFactoryResetRemovesTheLibraryFilesAndCookiesButNotTheSerial) {
    std::shared_ptr<RecordingFacadeServices> services = installServices();
    const std::string vaz = root.pathFor("var/mobile/Documents/var/vaz");
    ASSERT_TRUE(pf::createDirectory(vaz, true));
    std::ofstream(vaz + "/systemData") << "stored";
    pf::Ref<KRXDictionaryFeedResource> resource = pf::make<KRXDictionaryFeedResource>();
    resource->setFeedResourceNamed(std::string("DZZELT-03-KEPT"), DuzurazFeedResourceESNEntry);
    facade->startNewUidFeedStorageParams("abc", "", storage(resource),
                                         pf::Value::dictionary({{DuzurazStartParamFactoryReset, true}}));
    EXPECT_FALSE(pf::fileExists(vaz));
    EXPECT_TRUE(pf::fileExists(root.pathFor("var/mobile/Documents")));
    EXPECT_EQ(services->count("deleteAllCookies"), 1);
    EXPECT_FALSE(facade->factoryReset());
    EXPECT_EQ(facade->esn(), "DZZELT-03-KEPT");
    ASSERT_TRUE(waitFor(DuzurazDidStopNotification));
}

}  // namespace
}  // namespace duzuraztest
