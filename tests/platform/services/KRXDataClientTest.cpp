/*
 * Exercises data clients, queries, items and servers, with small client subclasses that decide
 * when and on which thread a query is answered. A submitted query reaches the subclass's execute
 * method, which must complete it; the outcome then goes to the query's completion function and to
 * the handler on the queue given at submit. Work bound for the main thread waits until a test runs
 * the main loop, so the tests check state before and after doing so. The server tests share one
 * static server list and remove what they add.
 */
#include "platform/services/KRXDataClient.h"

#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataServer.h"
#include "tests/platform/services/DataClientTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

using namespace krxtest;

namespace {

// Answers every query later, from a thread of its own, holding it open for a while, and counts
// how many are open at once.
class SlowClient final : public KRXDataClient {
public:
    // Counters are atomic because the work thread, the answering threads and the test all touch
    // them.
    SlowClient() : KRXDataClient("Slow", 2) {}
    std::atomic<int> open{0};
    std::atomic<int> mostOpen{0};
    std::atomic<int> executed{0};

protected:
    void executeQueryWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
        const CompletionHandler& handler) override {
        ++executed;
        int now = ++open;
        int seen = mostOpen.load();
        // Raises the maximum without a lock. A failed exchange reloads seen, so the loop ends once
        // the value is stored or another thread has stored one at least as high: with now 2 and
        // seen 1 it stores 2, but if 3 got in first it stops.
        while (now > seen && !mostOpen.compare_exchange_weak(seen, now)) {}
        // The thread is detached and uses this, so it holds its own reference to keep the client
        // alive until the answer is given.
        pf::Ref<KRXDataClient> self(this);
        // Query, queue and handler are captured by value, since the method returns long before the
        // thread needs them.
        std::thread([self, query, queue, handler, this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Lowered before completing, because completion can let the next query start, and that
            // one must not be counted as overlapping this one.
            --open;
            completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
        }).detach();
    }
};

// Runs each query on the submitting thread and holds it open until the test answers it.
class HeldClient final : public KRXDataClient {
public:
    HeldClient() : KRXDataClient("Held", 2) {}
    // Completes the query kept by the last execute call, with the queue and handler that came with
    // it, so a query must have arrived first. Nothing is cleared, and holds() stays true
    // afterwards.
    void answer(int32_t status) { completeQuery(_held.get(), status, _queue, _handler); }
    bool holds() const { return bool(_held); }

protected:
    // Keeps execution inside the submit call, so a test can check holds() as soon as submit
    // returns.
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    void executeQueryWithCompletionQueueCompletionHandler(const pf::Ref<KRXDataQuery>& query,
                                                          const pf::Ref<pf::DispatchQueue>& queue,
                                                          const CompletionHandler& handler) override {
        _held = query;
        _queue = queue;
        _handler = handler;
    }

private:
    pf::Ref<KRXDataQuery> _held;
    pf::Ref<pf::DispatchQueue> _queue;
    CompletionHandler _handler;
};

// Connects to whatever status it was told, and answers queries on the submitting thread.
class ScriptedClient final : public KRXDataClient {
public:
    explicit ScriptedClient(int32_t connectResult) : KRXDataClient("Scripted", 4),
                                                     _connectResult(connectResult) {}
    bool processQueryAsync(KRXDataQuery*) const override { return false; }
    int handlerRuns = 0;

protected:
    // Reports the outcome from within connect(), so the final status is already set when connect()
    // returns.
    void concreteDataClientConnect() override { connectionCompletedWithStatus(_connectResult); }
    void executeQueryWithCompletionQueueCompletionHandler(
        const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
        const CompletionHandler& handler) override {
        // Completes twice on purpose: only the first one counts.
        queryCompletedWithStatus(query.get(), kKRXDataQueryStatusFinished);
        queryCompletedWithStatus(query.get(), kKRXDataQueryStatusFailed);
        // Tests may submit with neither queue nor handler; then there is nothing to schedule.
        if (queue && handler) queue->async(handler);
    }

private:
    const int32_t _connectResult;
};

// The context must point to a vector of int32_t that outlives the main loop runs, since the call
// comes after submit has returned. Recording the status of each call shows both how often it ran
// and with what outcome.
void countCompletion(KRXDataQuery* query, void* context) {
    auto* calls = static_cast<std::vector<int32_t>*>(context);
    EXPECT_TRUE(pf::RunLoop::main()->isCurrent());
    calls->push_back(query->status());
}

}  // namespace

TEST(KRXDataClient, ConnectAnnouncesConnectingThenTheOutcomeAndIgnoresASecondConnect) {
    struct Case { int32_t answer; std::vector<int64_t> statuses; };
    // Each case gives the client's answer and the statuses announced in order: connecting (1),
    // then the answer itself, 2 for connected or 3 for failed.
    const Case cases[] = {{2, {1, 2}}, {3, {1, 3}}};
    for (const auto& c : cases) {
        auto client = pf::make<ScriptedClient>(c.answer);
        NotificationRecorder recorder(kKRXDataClientStatusDidChangeNotification, client.get());
        client->connect();
        // Only a connected client is asked again. A second attempt that went through would add
        // another 1 and 2 to the recorded statuses.
        if (c.answer == 2) client->connect();
        EXPECT_EQ(client->status(), c.answer);
        EXPECT_EQ(recorder.values(kKRXDataClientStatusChangeToInfo), c.statuses) << c.answer;
    }
}

TEST(KRXDataClient, ConnectWhileUnavailableFailsWithoutConnecting) {
    // Starts out unavailable and counts connection attempts, so the test can tell a refusal from
    // an attempt that failed.
    class Unavailable final : public KRXDataClient {
    public:
        Unavailable() : KRXDataClient("Gone", 2) { setStatus(kKRXDataClientStatusUnavailable); }
        int connects = 0;
    protected:
        void concreteDataClientConnect() override { ++connects; }
    };
    auto client = pf::make<Unavailable>();
    // The status moves from unavailable to failed without the subclass being asked to connect.
    client->connect();
    EXPECT_EQ(client->status(), kKRXDataClientStatusFailed);
    EXPECT_EQ(client->connects, 0);
}

TEST(KRXDataClient, CompletionFunctionRunsOnceOnTheMainLoop) {
    auto client = pf::make<ScriptedClient>(2);
    std::vector<int32_t> calls;
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    query->setCompletionFnContext(countCompletion, &calls);
    // Without a queue and handler, the completion function is the only way this outcome is
    // reported.
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, nullptr, nullptr);
    // Done before submit returned, reported on the main loop only.
    EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
    EXPECT_TRUE(calls.empty());
    runMainLoopUntil([&] { return !calls.empty(); });
    // Runs the loop a little longer after the first call, so that a second one, caused by the
    // client's second completion, would be seen.
    runMainLoopFor(0.02);
    EXPECT_EQ(calls, std::vector<int32_t>{kKRXDataQueryStatusFinished});
}

TEST(KRXDataClient, CancelledQueryCompletesOnceWithStatus3AndItsHandlerRunsOnce) {
    auto client = pf::make<SlowClient>();
    // With one slot, the first query fills it for about 20 ms and the other has to wait, which is
    // the state in which it gets cancelled.
    client->setMaxConcurrentQueryCount(1);
    std::vector<int32_t> calls;
    int handlerRuns = 0;
    auto first = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    auto waiting = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    waiting->setCompletionFnContext(countCompletion, &calls);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(first, 1, nullptr, nullptr);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        waiting, 1, pf::DispatchQueue::main(), [&] { ++handlerRuns; });
    waiting->cancelProcessing();
    // The repeated cancel must add neither a second completion nor a second handler run.
    waiting->cancelProcessing();
    runMainLoopUntil([&] { return first->isCompleted(); });
    // Gives a wrongly started query or a repeated callback time to show up before the counts are
    // checked.
    runMainLoopFor(0.05);
    EXPECT_EQ(calls, std::vector<int32_t>{kKRXDataQueryStatusCancelled});
    // Cancelling does not drop the handler: whoever submitted the query still hears that it is
    // over.
    EXPECT_EQ(handlerRuns, 1);
    EXPECT_EQ(client->executed, 1) << "a query cancelled while waiting never runs";
}

// SlowClient returns from its execute method at once and answers later, so the limit has to count
// a query as open until it is completed, not just while that method runs.
TEST(KRXDataClient, NeverMoreOpenQueriesThanTheMaximum) {
    auto client = pf::make<SlowClient>();
    client->setMaxConcurrentQueryCount(2);
    std::vector<pf::Ref<KRXDataQuery>> queries;
    // Atomic because the global queue may run handlers on several threads at once.
    std::atomic<int> handled{0};
    for (int i = 0; i < 5; ++i) {
        queries.push_back(pf::make<KRXDataQuery>(kKRXDataQueryTypeItems));
        client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
            queries.back(), 1, pf::DispatchQueue::global(), [&] { ++handled; });
    }
    runMainLoopUntil([&] { return handled == 5; });
    EXPECT_EQ(handled, 5);
    // Exactly 2, not just at most 2: a client that ran the five queries one by one would fail too.
    EXPECT_EQ(client->mostOpen, 2);
    for (auto& query : queries) EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
}

TEST(KRXDataClient, OnlyQueriesThatMayRunConcurrentlyLeaveTheSerialQueue) {
    // Answers on the work thread itself, taking its time.
    class BlockingClient final : public KRXDataClient {
    public:
        explicit BlockingClient(bool concurrent) : KRXDataClient("Blocking", 16), _concurrent(concurrent) {}
        // The one difference between the two rounds: it tells the base whether a query may leave
        // the serial queue.
        bool canProcessQueryConcurrently(KRXDataQuery*) const override { return _concurrent; }
        std::atomic<int> open{0}, mostOpen{0};
    protected:
        void executeQueryWithCompletionQueueCompletionHandler(
            const pf::Ref<KRXDataQuery>& query, const pf::Ref<pf::DispatchQueue>& queue,
            const CompletionHandler& handler) override {
            int now = ++open;
            int seen = mostOpen.load();
            while (now > seen && !mostOpen.compare_exchange_weak(seen, now)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            // As in SlowClient, the count drops before completion so that the next query is not
            // taken for an overlap.
            --open;
            completeQuery(query.get(), kKRXDataQueryStatusFinished, queue, handler);
        }
    private:
        const bool _concurrent;
    };
    for (bool concurrent : {false, true}) {
        auto client = pf::make<BlockingClient>(concurrent);
        client->setMaxConcurrentQueryCount(2);
        std::atomic<int> handled{0};
        for (int i = 0; i < 4; ++i) {
            client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
                pf::make<KRXDataQuery>(16), 1, pf::DispatchQueue::global(), [&] { ++handled; });
        }
        runMainLoopUntil([&] { return handled == 4; });
        // The limit is 2 in both rounds, but without permission to run concurrently the four
        // queries go one at a time and the peak stays at 1.
        EXPECT_EQ(client->mostOpen, concurrent ? 2 : 1) << concurrent;
    }
}

TEST(KRXDataClient, DisconnectFailsOpenQueries) {
    auto client = pf::make<SlowClient>();
    // One slot gives disconnect both kinds of open query to deal with: one already executing and
    // one still waiting for its turn.
    client->setMaxConcurrentQueryCount(1);
    client->connect();
    auto running = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    auto waiting = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    int waitingHandler = 0;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(running, 1, nullptr, nullptr);
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        waiting, 1, pf::DispatchQueue::main(), [&] { ++waitingHandler; });
    client->disconnect();
    EXPECT_EQ(client->status(), kKRXDataClientStatusNotConnected);
    // The waiting query has failed by the time disconnect returns, before the main loop has run.
    EXPECT_EQ(waiting->status(), kKRXDataQueryStatusFailed);
    runMainLoopUntil([&] { return client->open == 0 && running->isCompleted(); });
    // SlowClient's thread cannot be stopped and still completes the query as finished; the failure
    // set by disconnect came first and stands.
    EXPECT_EQ(running->status(), kKRXDataQueryStatusFailed) << "the late answer changes nothing";
    runMainLoopFor(0.05);
    // The handler of a query that never started runs as well, and just once.
    EXPECT_EQ(waitingHandler, 1);
}

TEST(KRXDataClient, TheBaseClientFailsQueriesItCannotAnswer) {
    // Uses the base class itself, with no execute method of its own. The query must still be
    // completed and its handler run, or a submitter would wait forever.
    auto client = pf::make<KRXDataClient>("Plain", 1);
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    bool handled = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        query, 1, pf::DispatchQueue::main(), [&] { handled = true; });
    runMainLoopUntil([&] { return handled; });
    EXPECT_EQ(query->status(), kKRXDataQueryStatusFailed);
    // Image requests are turned down through the return value.
    EXPECT_FALSE(client->imageRequestWithAssetImageIDSizeCropContext(nullptr, "id", {}, false, nullptr));
}

// Submits one query at three moments: when new, while it runs and after it has ended. Only the
// first starts work; the other two just attach a handler to that run's outcome.
TEST(KRXDataClient, AQuerySubmittedAgainRunsOnceAndEveryHandlerHearsItsOutcome) {
    auto slow = pf::make<SlowClient>();
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    std::atomic<int> first{0}, whileRunning{0}, afterwards{0};
    slow->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(), [&] { ++first; });
    // Again while it runs: answered when the one run ends, not before.
    slow->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(), [&] {
        EXPECT_EQ(query->status(), kKRXDataQueryStatusFinished);
        ++whileRunning;
    });
    EXPECT_EQ(whileRunning, 0);
    runMainLoopUntil([&] { return first == 1 && whileRunning == 1; });
    EXPECT_EQ(whileRunning, 1);
    // Again once it has ended: answered at once with that outcome.
    slow->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(), [&] { ++afterwards; });
    runMainLoopUntil([&] { return afterwards == 1; });
    EXPECT_EQ(afterwards, 1);
    // Three submits, one execution: the client neither restarts a running query nor repeats a
    // finished one.
    EXPECT_EQ(slow->executed, 1);
    EXPECT_EQ(first, 1);

    // A failed query answers its later submitters with its failure.
    auto plain = pf::make<KRXDataClient>("Plain", 1);
    auto failing = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    int answers = 0;
    // Both submits are made before the main loop runs. Whether the second finds the query pending
    // or already failed, its handler must see the failure.
    for (int i = 0; i < 2; ++i)
        plain->submitDataQueryPriorityWithCompletionQueueCompletionHandler(failing, 1, pf::DispatchQueue::main(), [&] {
            EXPECT_EQ(failing->status(), kKRXDataQueryStatusFailed);
            ++answers;
        });
    runMainLoopUntil([&] { return answers == 2; });
    EXPECT_EQ(answers, 2);
}

// Given to a second client while the first still runs it, a query is answered when that run
// ends, not at once with a status that is no outcome.
TEST(KRXDataClient, AQueryRunningOnAnotherClientAnswersItsLaterSubmitterWhenItEnds) {
    auto running = pf::make<HeldClient>();
    // A plain client fails whatever it executes, so if it ran the query itself, seen would hold a
    // failure instead of the finished status.
    auto other = pf::make<KRXDataClient>("Other", 1);
    auto query = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    running->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(), [] {});
    // The query is now executing and stays that way until answer() is called, so the second submit
    // surely meets a running query.
    ASSERT_TRUE(running->holds());
    std::vector<int32_t> seen;
    other->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(),
                                                                       [&] { seen.push_back(query->status()); });
    bool drained = false;
    // The main queue runs its blocks in order, so once this marker has run, a handler queued by
    // the submit above would have run before it.
    pf::DispatchQueue::main()->async([&] { drained = true; });
    runMainLoopUntil([&] { return drained; });
    EXPECT_TRUE(seen.empty()) << "answered while the query still runs";
    running->answer(kKRXDataQueryStatusFinished);
    runMainLoopUntil([&] { return !seen.empty(); });
    EXPECT_EQ(seen, std::vector<int32_t>{kKRXDataQueryStatusFinished});
}

// An item change is announced twice: the property-set notification comes from the item, the
// updated one from its client. Each recorder listens to just one of those senders.
TEST(KRXDataItem, ATransactionAnnouncesEveryChangedPropertyOnce) {
    auto client = pf::make<KRXDataClient>("Library", 2);
    auto item = pf::make<KRXDataItem>(client);
    NotificationRecorder propertySet(kKRXDataItemPropertySetNotification, item.get());
    NotificationRecorder updated(kKRXDataItemUpdatedNotification, client.get());

    item->beginUpdateTransaction();
    item->setValueForProperty("Lost", kKRXDataPropertyName);
    item->setValueForProperty(3, kKRXDataPropertyUserPlayCount);
    item->commitUpdateTransactionWithOptions();
    // Checked without running the main loop: on the main thread, commit posts both notifications
    // before it returns.
    ASSERT_EQ(propertySet.count(), 1u);
    ASSERT_EQ(updated.count(), 1u);
    // The dictionary maps each changed property to its new value, so listeners need not ask the
    // item again.
    pf::Value changes = updated.userInfo(0)[kKRXPropertiesUpdated];
    EXPECT_EQ(changes[kKRXDataPropertyName], pf::Value("Lost"));
    EXPECT_EQ(changes[kKRXDataPropertyUserPlayCount], pf::Value(3));
    EXPECT_EQ(updated.userInfo(0)[kKRXDataItemKey].objectValue().get(), item.get());
    EXPECT_EQ(propertySet.userInfo(0)[kKRXPropertiesUpdated], changes);

    item->beginUpdateTransaction();
    item->setValueForProperty(4, kKRXDataPropertyUserPlayCount);
    item->setValueForProperty(true, kKRXDataPropertyLiked);
    // The options silence one notification each, so both are needed for a fully quiet commit. The
    // values are stored all the same.
    item->commitUpdateTransactionWithOptions(
        pf::Value::dictionary({{kKRXDataItemSuppressPropertySetNotification, true},
                               {kKRXDataItemSuppressItemUpdatedNotification, true}}));
    // This setter stores the value but announces nothing, so both counts stay at 1 while the play
    // count becomes 5.
    item->setValueWithoutTransactionForProperty(5, kKRXDataPropertyUserPlayCount);
    EXPECT_EQ(propertySet.count(), 1u);
    EXPECT_EQ(updated.count(), 1u);
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyUserPlayCount), pf::Value(5));

    // A change made on another thread is still announced on the main thread.
    std::thread([&] { item->setValueForProperty(6, kKRXDataPropertyUserPlayCount); }).join();
    EXPECT_EQ(propertySet.count(), 1u) << "not before the main loop runs";
    // The change was made outside a transaction, so it is announced by itself, once on each
    // channel.
    runMainLoopUntil([&] { return updated.count() == 2; });
    EXPECT_EQ(propertySet.count(), 2u);
    EXPECT_TRUE(propertySet.allOnMainThread());
    EXPECT_TRUE(updated.allOnMainThread());
}

// Lookup order for a property: the stored value first, then concreteValueForProperty.
TEST(KRXDataItem, StoredValuesWinOverWhatTheSubclassKnows) {
    class Computed final : public KRXDataCollection {
    public:
        Computed() : KRXDataCollection(nullptr) {}
    protected:
        pf::Value concreteValueForProperty(const std::string& property) const override {
            // An empty value means the subclass knows nothing about the property.
            return property == kKRXDataPropertyName ? pf::Value("computed") : pf::Value();
        }
    };
    auto collection = pf::make<Computed>();
    EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyName), pf::Value("computed"));
    collection->setValueWithoutTransactionForProperty("stored", kKRXDataPropertyName);
    EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyName), pf::Value("stored"));
    // Storing an empty value takes the stored one away, so the computed name shows through again.
    collection->setValueWithoutTransactionForProperty({}, kKRXDataPropertyName);
    EXPECT_EQ(collection->valueForProperty(kKRXDataPropertyName), pf::Value("computed"));
}

TEST(KRXDataServer, FindsServersByTypeAndIDAndHandsOutItsClients) {
    auto server = pf::make<KRXDataServer>("Den", pf::Value("den-id"), kKRXDataServerTypePhotoApp);
    // With no sender given, the recorder hears the notification whoever posts it.
    NotificationRecorder changed(kKRXDataServersChangedNotification, nullptr);
    KRXDataServer::addServer(server);
    auto library = pf::make<KRXDataClient>("Den library", 6);
    server->registerDataClient(library);

    EXPECT_EQ(KRXDataServer::findServerWithServerIDComparator(pf::Value("den-id")), server);
    // Without a comparator the ID must match exactly, including case; the comparator below lets
    // DEN-ID find den-id.
    EXPECT_FALSE(KRXDataServer::findServerWithServerIDComparator(pf::Value("DEN-ID")));
    auto byComparator = KRXDataServer::findServerWithServerIDComparator(
        pf::Value("DEN-ID"), [](const pf::Value& a, const pf::Value& b) {
            return pf::compareCaseInsensitive(a.stringValue(), b.stringValue());
        });
    EXPECT_EQ(byComparator, server);
    EXPECT_EQ(KRXDataServer::serversOfTypes(kKRXDataServerTypePhotoApp).size(), 1u);
    EXPECT_EQ(KRXDataServer::serversOfTypes(1).front(), KRXDataServer::defaultServer());
    EXPECT_EQ(server->dataClientOfType(2), library) << "a newer library answers for type 2";
    // Registering also links the client back to its server.
    EXPECT_EQ(library->dataServer(), server);
    EXPECT_TRUE(KRXDataClientIsDPAPClient(library.get()));

    KRXDataServer::removeServer(server);
    EXPECT_TRUE(KRXDataServer::serversOfTypes(kKRXDataServerTypePhotoApp).empty());
    // One change for adding and one for removing; registering the client announced none.
    ASSERT_EQ(changed.count(), 2u);
    EXPECT_EQ(changed.userInfo(1)[kKRXDataServersChangedServer].objectValue().get(), server.get());
}

// Two things decide the active server: the last one entered, which is remembered, and whether it
// is in the list at the moment of asking. If either is missing, the default server is the answer.
TEST(KRXDataServer, TheActiveServerIsTheLastEnteredWhileItIsListed) {
    const pf::Ref<KRXDataServer> own = KRXDataServer::defaultServer();
    EXPECT_EQ(KRXDataServer::activeServer(), own);
    auto den = pf::make<KRXDataServer>("Den", pf::Value("den-active"), kKRXDataServerTypeLibrary);
    KRXDataServer::addServer(den);
    KRXDataServer::setActiveServer(den);
    EXPECT_EQ(KRXDataServer::activeServer(), den);
    // Null means no other server is entered, although den is still listed.
    KRXDataServer::setActiveServer(nullptr);
    EXPECT_EQ(KRXDataServer::activeServer(), own);
    // A server that left the list is no longer the one the user is in.
    KRXDataServer::setActiveServer(den);
    KRXDataServer::removeServer(den);
    EXPECT_EQ(KRXDataServer::activeServer(), own);
    KRXDataServer::addServer(den);
    EXPECT_EQ(KRXDataServer::activeServer(), den) << "listed again, it is still the last one entered";
    // Takes den off the shared list again, then drops the test's own reference; asking for the
    // active server must still work and give the default one.
    KRXDataServer::removeServer(den);
    den = nullptr;
    EXPECT_EQ(KRXDataServer::activeServer(), own);
}
