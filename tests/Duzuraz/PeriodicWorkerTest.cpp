#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazServices.h"
#include "Duzuraz/DuzurazStorage.h"
#include "Duzuraz/PeriodicWorkerTasks.h"
#include "Duzuraz/PeriodicWorkerThread.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Timer.h"
#include "tests/Duzuraz/support/BridgeObjectFixture.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace duzuraztest {
namespace {

// A task that notes the clock's time when it runs.
class NotingTask final : public PeriodicWorkerTask {
public:
    using PeriodicWorkerTask::PeriodicWorkerTask;
    std::atomic<double> ranAt{-1};
    std::atomic<int> completions{0};
    void completed() override { ++completions; }

protected:
    void main() override {
        ranAt = pf::Clock::currentUptime();
        PeriodicWorkerTask::main();
    }
};

// The clock stands still until a test moves it; each tick is one second of it.
class WorkerFixture : public BridgeObjectFixture {
protected:
    WorkerFixture() { facade->reset(); }
    ~WorkerFixture() override {
        for (const pf::Ref<PeriodicWorkerThread>& worker : mWorkers) {
            worker->cancel();
            EXPECT_TRUE(vtest::runMainLoopUntil([&] { return worker->isFinished(); }));
        }
        facade->shutdown();
        pf::Clock::setCurrent(nullptr);
    }
    // A started, enabled worker with its timer on the main loop.
    pf::Ref<PeriodicWorkerThread> startedWorker() {
        pf::Ref<PeriodicWorkerThread> worker = pf::make<PeriodicWorkerThread>(1.0);
        mWorkers.push_back(worker);
        worker->setEnabled(true);
        worker->start();
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return bool(worker->intervalTimer()); }));
        return worker;
    }
    // One second later, once the pass the tick caused has ended.
    void tick(const pf::Ref<PeriodicWorkerThread>& worker) {
        const uint64_t passes = worker->passCount();
        clock->advance(1.0);
        EXPECT_TRUE(vtest::runMainLoopUntil([&] { return worker->passCount() > passes; }));
    }
    template <typename Condition>
    bool eventually(Condition done) {
        return vtest::runMainLoopUntil(done);
    }
    // Every block queued for the main loop so far has run.
    void drainMainLoop() {
        auto drained = std::make_shared<std::atomic<bool>>(false);
        pf::RunLoop::performOnMainThread([drained] { *drained = true; });
        EXPECT_TRUE(eventually([&] { return drained->load(); }));
    }

    vtest::TestRoot root;
    std::shared_ptr<pf::ManualClock> clock = pf::ManualClock::install();
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();

private:
    std::vector<pf::Ref<PeriodicWorkerThread>> mWorkers;
};

using PeriodicWorker = WorkerFixture;
using PeriodicWorkerTasks = WorkerFixture;

TEST_F(PeriodicWorker, StartsATaskAtTheFirstTickAfterItIsDue) {
    pf::Ref<PeriodicWorkerThread> worker = startedWorker();
    const pf::IWeak<PeriodicWorkerTaskDelegate> delegate(worker);
    auto five = pf::make<NotingTask>(5.0, delegate), tenth = pf::make<NotingTask>(0.1, delegate),
         never = pf::make<NotingTask>(0.0, delegate);
    const double added = pf::Clock::currentUptime();
    for (const auto& task : {five, tenth, never}) worker->addPeriodicWorkerTask(task);
    // A task that a pass started has noted the time before the clock moves on.
    const auto noted = [](const pf::Ref<NotingTask>& task) { return !task->isExecuting() || task->ranAt >= 0; };
    for (int second = 1; second <= 6; ++second) {
        tick(worker);
        ASSERT_TRUE(eventually([&] { return noted(five) && noted(tenth) && noted(never); }));
        if (second == 1) {
            EXPECT_TRUE(eventually([&] { return tenth->isFinished(); }));
        }
        if (second == 4) {
            EXPECT_EQ(five->ranAt.load(), -1.0) << "not due before 5 s";
        }
    }
    ASSERT_TRUE(eventually([&] { return five->isFinished() && five->completions == 1; }));
    EXPECT_GE(five->ranAt - added, 5.0);
    EXPECT_LT(five->ranAt - added, 6.0);
    EXPECT_EQ(tenth->ranAt - added, 1.0);
    EXPECT_EQ(never->ranAt.load(), -1.0);
    ASSERT_EQ(worker->tasks().size(), 1u);
    EXPECT_EQ(worker->tasks()[0].get(), never.get()) << "a task that is never due stays";
    EXPECT_TRUE(worker->inProcessTasks().empty());
}

TEST_F(PeriodicWorker, DropsTicksThatComeWhileBusyOrPendingAndAfterTheStop) {
    pf::Ref<PeriodicWorkerThread> worker = pf::make<PeriodicWorkerThread>(1.0);
    worker->workLock().lock();  // as a pass holds it
    EXPECT_FALSE(worker->trigger());
    worker->workLock().unlockWithCondition(0);
    EXPECT_TRUE(worker->trigger());
    EXPECT_FALSE(worker->trigger()) << "a wake-up is pending already";
    EXPECT_EQ(worker->workLock().condition(), 1);

    pf::Ref<PeriodicWorkerThread> started = startedWorker();
    started->cancel();
    ASSERT_TRUE(eventually([&] { return started->isFinished(); })) << "no tick was needed to end it";
    EXPECT_EQ(started->workLock().condition(), 2);
    EXPECT_FALSE(started->intervalTimer());
    EXPECT_FALSE(started->trigger());
    EXPECT_EQ(started->passCount(), 0u);
}

TEST_F(PeriodicWorker, TicksRacingACancelEndTheThreadOnceAndForGood) {
    for (int round = 0; round < 20; ++round) {
        pf::Ref<PeriodicWorkerThread> worker = pf::make<PeriodicWorkerThread>(1.0);
        worker->addPeriodicWorkerTask(pf::make<NotingTask>(0.0, pf::IWeak<PeriodicWorkerTaskDelegate>(worker)));
        worker->start();
        std::atomic<bool> stop{false};
        std::thread ticker([&] {
            while (!stop) (void)worker->trigger();
        });
        while (worker->passCount() < 3) std::this_thread::yield();
        worker->cancel();
        ASSERT_TRUE(eventually([&] { return worker->isFinished(); }));
        stop = true;
        ticker.join();
        EXPECT_EQ(worker->workLock().condition(), 2);
        const uint64_t passes = worker->passCount();
        EXPECT_FALSE(worker->trigger());
        EXPECT_EQ(worker->passCount(), passes);
    }
}

TEST_F(PeriodicWorker, KeepsItsTimerForTheSamePeriodAndPassesOnlyWhileEnabled) {
    pf::Ref<PeriodicWorkerThread> idle = pf::make<PeriodicWorkerThread>(1.0);
    idle->setEnabled(true);
    drainMainLoop();
    EXPECT_FALSE(idle->intervalTimer()) << "enabling before the start stores the flag only";

    pf::Ref<PeriodicWorkerThread> worker = startedWorker();
    const pf::Ref<pf::Timer> first = worker->intervalTimer();
    worker->setInterval(1.0);
    EXPECT_EQ(worker->intervalTimer().get(), first.get());
    worker->setInterval(2.0);
    ASSERT_TRUE(eventually([&] { return bool(worker->intervalTimer()); }));
    EXPECT_NE(worker->intervalTimer().get(), first.get());
    EXPECT_EQ(worker->intervalTimer()->timeInterval(), 2.0);
    EXPECT_FALSE(first->isValid());

    worker->setEnabled(false);
    EXPECT_FALSE(worker->intervalTimer());
    for (int i = 0; i < 3; ++i) clock->advance(1.0);
    drainMainLoop();
    EXPECT_EQ(worker->passCount(), 0u);
    worker->setEnabled(true);
    ASSERT_TRUE(eventually([&] { return bool(worker->intervalTimer()); }));
    clock->advance(2.0);
    EXPECT_TRUE(eventually([&] { return worker->passCount() == 1; }));
}

TEST_F(PeriodicWorkerTasks, AFailedRefreshSchedulesTheNextAndACancelledOneEndsTheChain) {
    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    std::unique_ptr<vtest::LoopbackHTTPServer> service =
        ca.server("twoips", [](const vtest::HTTPRequestRecord&) { return vaztest::reply(500, "oops"); });
    facade->setServiceTrustAnchorFile(ca.rootFile());
    facade->setConfigServerUrl(service->url("/apps/zeltotarnby/config"));
    facade->setUserId(std::string("U1"));
    pf::Ref<PeriodicWorkerThread> worker = startedWorker();
    facade->setPeriodicWorkerThread(worker);
    facade->setReconfigureTimeInterval(1.0);
    facade->scheduleReconfigure();
    const pf::Ref<PeriodicWorkerTask> refresh = worker->tasks().at(0);
    tick(worker);
    ASSERT_TRUE(eventually([&] { return worker->tasks().size() == 1 && worker->tasks()[0] != refresh; }));
    EXPECT_EQ(service->requestCount(), 1u);
    EXPECT_NE(service->requests()[0].target.find("&user=U1"), std::string::npos);

    worker->tasks()[0]->cancel();
    tick(worker);
    ASSERT_TRUE(eventually([&] { return worker->tasks().empty(); }));
    for (int i = 0; i < 2; ++i) tick(worker);
    EXPECT_TRUE(worker->tasks().empty()) << "no successor";
    EXPECT_EQ(service->requestCount(), 1u);
    facade->setServiceTrustAnchorFile(std::nullopt);
}

TEST_F(PeriodicWorkerTasks, TheLanguageFetchRunsOnlyForAUserAndIsKeptForTheAccount) {
    std::shared_ptr<RecordingFacadeServices> services = installServices();
    services->script(std::nullopt, std::vector<std::string>{"de", "fr"});
    pf::Ref<PeriodicWorkerThread> worker = startedWorker();
    facade->setPeriodicWorkerThread(worker);
    facade->scheduleFetchPreferredLanguage(true);
    pf::Ref<PeriodicWorkerTask> fetch = worker->tasks().at(0);
    tick(worker);
    // The task clears the pending mark, then schedules the next fetch.
    ASSERT_TRUE(eventually([&] { return worker->tasks().size() == 1 && worker->tasks()[0] != fetch; }));
    EXPECT_TRUE(facade->scheduledPreferredLanguages());
    EXPECT_EQ(services->count("fetchPreferredLanguages"), 0) << "no user, no fetch";
    EXPECT_EQ(worker->tasks()[0]->interval(), 5.0) << "the last fetch did not succeed";
    EXPECT_FALSE(facade->userAccountPreferredLanguages());

    setAccounts({"acct1"}, "acct1");
    facade->setUserId(std::string("U1"));
    for (const pf::Ref<PeriodicWorkerTask>& task : worker->tasks()) worker->removePeriodicWorkerTask(task);
    facade->setScheduledPreferredLanguages(false);
    facade->scheduleFetchPreferredLanguage(true);
    fetch = worker->tasks().at(0);
    tick(worker);
    ASSERT_TRUE(eventually([&] { return worker->tasks().size() == 1 && worker->tasks()[0] != fetch; }));
    EXPECT_EQ(services->count("fetchPreferredLanguages"), 1);
    EXPECT_EQ(facade->userAccountPreferredLanguages(), (std::optional<std::vector<std::string>>({"de", "fr"})));
    EXPECT_EQ(DuzurazStorage::sharedInstance()->getItemKey(std::string("acct1"), kDuzurazUserPreferredLanguages),
              pf::Value::array({"de", "fr"}));
    facade->setUserId(std::nullopt);
}

TEST_F(PeriodicWorkerTasks, TheServicesStartTheFacadesWorkerAndCancelItForGood) {
    DuzurazServices services;
    services.startPeriodicWorker(1.0);
    pf::Ref<PeriodicWorkerThread> worker = facade->periodicWorkerThread();
    ASSERT_TRUE(worker);
    ASSERT_TRUE(eventually([&] { return bool(worker->intervalTimer()); }));
    services.scheduleReconfigure();
    EXPECT_EQ(worker->tasks().size(), 1u);
    services.cancelPeriodicWorker();
    ASSERT_TRUE(eventually([&] { return worker->isFinished(); }));
    services.startPeriodicWorker(1.0);
    EXPECT_NE(facade->periodicWorkerThread().get(), worker.get()) << "a cancelled worker is not restarted";
    services.cancelPeriodicWorker();
    ASSERT_TRUE(eventually([&] { return facade->periodicWorkerThread()->isFinished(); }));
}

}  // namespace
}  // namespace duzuraztest
