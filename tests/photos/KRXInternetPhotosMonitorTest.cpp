#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"
#include "photos/KRXInternetPhotosMonitor.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/foundation/GXAsyncTaskContext.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

template <typename Predicate> bool runLoopUntil(Predicate done) { return vtest::runMainLoopUntil(done, 10); }

// A monitor whose collection loads are counted, with its own periodic task and task manager.
class CountingMonitor final : public KRXInternetPhotosMonitor {
public:
    CountingMonitor()
        : _context(pf::make<GXAsyncTaskContext>(2, "CountingMonitorContext")),
          _task(pf::make<KRXBackgroundTask>(0, 18000, 18000, false)),
          _manager(pf::make<KRXBackgroundTaskManager>()) {}

    bool loadAssetsForCollection(pf::Object* collection) override {
        loads.push_back(collection);
        return true;
    }
    void loadMediaForAccount(KRXInternetPhotosAccount* account) override { accountLoads.push_back(account); }
    pf::Ref<GXAsyncTaskContext> taskContext() const override { return _context; }
    pf::Ref<KRXBackgroundTask> backgroundTask() const override { return _task; }
    pf::Ref<KRXBackgroundTaskManager> backgroundTaskManager() const override { return _manager; }
    bool periodicTaskRegistered() const { return _manager->isRegistered(_task.get()); }

    std::vector<pf::Object*> loads;
    std::vector<pf::Object*> accountLoads;

private:
    pf::Ref<GXAsyncTaskContext> _context;
    pf::Ref<KRXBackgroundTask> _task;
    pf::Ref<KRXBackgroundTaskManager> _manager;
};

// An update delegate that records what it was handed.
class RecordingDelegate final : public pf::Object, public KRXInternetPhotosUpdateDelegate {
public:
    explicit RecordingDelegate(std::string identifier) : _identifier(std::move(identifier)) {}
    void handleDataUpdateUpdateData(pf::Object* object, const pf::Value& updateData) override {
        handled.push_back(object);
        updates.push_back(updateData);
    }
    std::string uniqueID() const override { return _identifier; }
    std::vector<pf::Object*> handled;
    std::vector<pf::Value> updates;

private:
    std::string _identifier;
};

pf::Ref<KRXInternetPhotosCollection> collectionNamed(const std::string& identifier) {
    return pf::make<KRXInternetPhotosCollection>(pf::Value::dictionary({{"photosetID", identifier}}));
}

// A gate the tasks wait at, counting how often the work ran. Tasks hold it, so that one still
// waking after its test ended finds it alive.
struct Gate : std::enable_shared_from_this<Gate> {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int runs = 0;
    GXAsyncTask::Operation operation() {
        return [self = shared_from_this()](const pf::Value&) {
            Gate* gate = self.get();
            std::unique_lock lock(gate->mutex);
            ++gate->runs;
            gate->changed.notify_all();
            gate->changed.wait(lock, [gate] { return gate->open; });
            return GXAsyncTask::voidReturnValue();
        };
    }
    bool waitForRuns(int count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return runs >= count; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

}  // namespace

TEST(KRXInternetPhotosModelTest, DisplayNamesAreStoredWithoutSurroundingBlanks) {
    struct Case {
        std::optional<std::string> given, stored;
    } cases[] = {{" Ann Lee\n", "Ann Lee"}, {"\t Bo\r\n", "Bo"}, {"Cy Doe", "Cy Doe"}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        pf::Ref<KRXInternetPhotosAccount> account = KRXInternetPhotosAccount::account();
        account->setDisplayName(c.given);
        EXPECT_EQ(account->displayName(), c.stored) << c.given.value_or("(none)");
    }
    pf::Ref<KRXInternetPhotosCollection> collection = collectionNamed("72157");
    EXPECT_FALSE(collection->isLocal());
    EXPECT_TRUE(collection->collectionDictionary().isNull());
    EXPECT_EQ(collection->numberOfPhotos(), 0u);
}

TEST(KRXInternetPhotosMonitorTest, ARequestForARunningTaskIsMergedIntoIt) {
    pf::Ref<CountingMonitor> monitor = pf::make<CountingMonitor>();
    auto gate = std::make_shared<Gate>();
    monitor->queueTaskWithIdentifierSelectorObject("0x1-CollectionAssets", "load:", gate->operation(), {});
    ASSERT_TRUE(gate->waitForRuns(1));
    monitor->queueTaskWithIdentifierSelectorObject("0x1-CollectionAssets", "load:", gate->operation(), {});
    monitor->queueTaskWithIdentifierSelectorObject("", "load:", gate->operation(), {});
    gate->release();
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier("0x1-CollectionAssets"); }));
    EXPECT_EQ(gate->runs, 1);

    // Once the first completed, the identifier is free again.
    monitor->queueTaskWithIdentifierSelectorObject("0x1-CollectionAssets", "load:", gate->operation(), {});
    ASSERT_TRUE(gate->waitForRuns(2));
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->hasTaskWithIdentifier("0x1-CollectionAssets"); }));
}

TEST(KRXInternetPhotosMonitorTest, ACancelledTaskFreesItsIdentifierAtOnce) {
    pf::Ref<CountingMonitor> monitor = pf::make<CountingMonitor>();
    auto gate = std::make_shared<Gate>();
    monitor->queueTaskWithIdentifierSelectorObject("term", "search:", gate->operation(), {});
    ASSERT_TRUE(gate->waitForRuns(1));
    monitor->cancelTaskWithIdentifier("term");
    EXPECT_FALSE(monitor->hasTaskWithIdentifier("term"));
    monitor->cancelTaskWithIdentifier("never-queued");
    gate->release();
}

TEST(KRXInternetPhotosMonitorTest, ThePeriodicTaskIsRegisteredWhileSomethingIsMonitored) {
    pf::Ref<CountingMonitor> monitor = pf::make<CountingMonitor>();
    pf::Ref<KRXInternetPhotosCollection> collection = collectionNamed("set-1");
    pf::Ref<KRXInternetPhotosAccount> account = KRXInternetPhotosAccount::account();

    monitor->registerCollectionForDataMonitoring(collection.get());
    monitor->registerCollectionForDataMonitoring(collection.get());
    ASSERT_TRUE(runLoopUntil([&] { return monitor->periodicTaskRegistered(); }));
    EXPECT_EQ(monitor->dataMonitoredObjects().size(), 1u);

    // One cancellation is enough however often it was registered.
    monitor->cancelDataMonitoringForCollection(collection.get());
    ASSERT_TRUE(runLoopUntil([&] { return !monitor->periodicTaskRegistered(); }));
    EXPECT_TRUE(monitor->dataMonitoredObjects().empty());
    monitor->cancelDataMonitoringForAccount(account.get());

    monitor->registerAccountForDataMonitoring(account.get());
    monitor->registerCollectionForDataMonitoring(collection.get());
    monitor->performDataMonitoring();
    EXPECT_EQ(monitor->accountLoads, std::vector<pf::Object*>{account.get()});
    EXPECT_EQ(monitor->loads, std::vector<pf::Object*>{collection.get()});
}

TEST(KRXInternetPhotosMonitorTest, OneTimeObjectsAreRefreshedAHundredAPass) {
    pf::Ref<CountingMonitor> monitor = pf::make<CountingMonitor>();
    std::vector<pf::Ref<KRXInternetPhotosCollection>> collections;
    for (int i = 0; i < 150; ++i) {
        collections.push_back(collectionNamed("set-" + std::to_string(i)));
        monitor->addOneTimeDataMonitoredObject(collections.back().get());
    }
    // Already queued, or monitored for good: not queued again.
    monitor->addOneTimeDataMonitoredObject(collections[0].get());
    pf::Ref<KRXInternetPhotosCollection> monitored = collectionNamed("monitored");
    monitor->registerCollectionForDataMonitoring(monitored.get());
    monitor->addOneTimeDataMonitoredObject(monitored.get());
    // An object of another kind is dropped without a load.
    pf::Ref<KRXInternetPhotosAccount> account = KRXInternetPhotosAccount::account();
    monitor->addOneTimeDataMonitoredObject(account.get());

    const struct {
        size_t oneTimeLoads;
        size_t left;
    } passes[] = {{100, 51}, {50, 0}, {0, 0}};
    for (const auto& pass : passes) {
        monitor->loads.clear();
        monitor->performDataMonitoring();
        // The monitored collection is loaded on every pass.
        EXPECT_EQ(monitor->loads.size(), pass.oneTimeLoads + 1);
        EXPECT_EQ(monitor->oneTimeDataMonitoredObjects().size(), pass.left);
    }
    monitor->cancelDataMonitoringForCollection(monitored.get());
}

TEST(KRXInternetPhotosMonitorTest, TheFirstDelegateStaysAndTheNextTakesOverWhenItGoes) {
    pf::Ref<CountingMonitor> monitor = pf::make<CountingMonitor>();
    pf::Ref<KRXInternetPhotosAccount> account = KRXInternetPhotosAccount::account();
    // Nobody to tell: nothing happens.
    monitor->invokeUpdateDelegateForObjectUpdateData(account.get(), {});
    EXPECT_FALSE(monitor->currentUpdateDelegate());

    pf::Ref<RecordingDelegate> first = pf::make<RecordingDelegate>("first");
    pf::Ref<RecordingDelegate> second = pf::make<RecordingDelegate>("second");
    pf::Ref<RecordingDelegate> temporary = pf::make<RecordingDelegate>("temporary");
    monitor->registerTemporaryUpdateDelegate(temporary.get());
    EXPECT_EQ(monitor->currentUpdateDelegate().get(), temporary.get());
    monitor->unregisterTemporaryUpdateDelegate(temporary.get());

    monitor->registerUpdateDelegate(first.get());
    monitor->registerUpdateDelegate(second.get());
    monitor->unregisterUpdateDelegate(temporary.get());
    EXPECT_EQ(monitor->currentUpdateDelegate().get(), first.get());
    monitor->invokeUpdateDelegateForObjectUpdateData(account.get(), pf::Value::dictionary({{"k", 1}}));
    EXPECT_EQ(first->handled.size(), 1u);
    EXPECT_TRUE(second->handled.empty());

    first = nullptr;
    EXPECT_EQ(monitor->currentUpdateDelegate().get(), second.get());
    monitor->invokeUpdateDelegateForObjectUpdateData(account.get(), {});
    EXPECT_EQ(second->handled.size(), 1u);

    // A released candidate is no candidate any more.
    pf::Ref<RecordingDelegate> third = pf::make<RecordingDelegate>("third");
    monitor->registerUpdateDelegate(third.get());
    third = nullptr;
    monitor->unregisterUpdateDelegate(second.get());
    EXPECT_FALSE(monitor->currentUpdateDelegate());
}

TEST(KRXInternetPhotosMonitorTest, ListenersOtherThanTheDelegateAreToldLastRegisteredFirst) {
    pf::Ref<CountingMonitor> monitor = pf::make<CountingMonitor>();
    pf::Ref<RecordingDelegate> delegate = pf::make<RecordingDelegate>("delegate-id");
    monitor->registerUpdateDelegate(delegate.get());
    for (const char* listener : {"a", "delegate-id", "b"}) {
        monitor->registerAccountListenerWithID(listener);
        monitor->registerCollectionListenerWithID(listener);
    }
    monitor->unregisterCollectionListenerWithID("b");

    struct Heard {
        std::string name, listener;
        pf::Object* object;
    };
    std::vector<Heard> heard;
    pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "", monitor.get(), nullptr, [&](pf::Notification* n) {
            heard.push_back({n->name(), n->userInfo()[KRXInternetPhotosMonitorListenerID].stringValue(),
                             n->userInfo()[KRXInternetPhotosMonitorListenerModifiedObject].objectValue().get()});
        });
    pf::Ref<KRXInternetPhotosCollection> collection = collectionNamed("set");
    // From a worker thread the post waits until the main thread delivered it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        monitor->notifyAccountListenersOfChangeToObject(collection.get());
        done = true;
    });
    ASSERT_TRUE(runLoopUntil([&] { return done.load(); }));
    worker.join();
    monitor->notifyCollectionListenersOfChangeToObject(collection.get());
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());

    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].name, KRXInternetPhotosMonitorAccountListenerNotification);
    EXPECT_EQ(heard[0].listener, "b");
    EXPECT_EQ(heard[1].listener, "a");
    EXPECT_EQ(heard[2].name, KRXInternetPhotosMonitorCollectionListenerNotification);
    EXPECT_EQ(heard[2].listener, "a");
    for (const Heard& h : heard) EXPECT_EQ(h.object, collection.get());
}
