#include "platform/foundation/HTTPURLResponse.h"
#include "platform/store/JWDataProvider.h"
#include "platform/store/JWURLOperation.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <map>

namespace {

// Records what each operation is told, in order, and how many are between will-send and end.
class RecordingDelegate final : public pf::Object, public JWURLOperationDelegate {
public:
    void operationWillSendRequest(JWURLOperation& operation, pf::URLRequest&) override {
        std::lock_guard lock(mutex);
        events[&operation].push_back("send");
        maximumInFlight = std::max(maximumInFlight, ++inFlight);
    }
    void operationDidReceiveResponse(JWURLOperation& operation, const pf::Ref<pf::HTTPURLResponse>&) override {
        std::lock_guard lock(mutex);
        events[&operation].push_back("response");
    }
    void operationFinishedWithOutput(JWURLOperation& operation, const pf::Value& output) override {
        std::lock_guard lock(mutex);
        events[&operation].push_back(output.isDictionary() ? "finished" : "finished without a dictionary");
        --inFlight;
        ++ended;
    }
    void operationFailedWithError(JWURLOperation& operation, const pf::Ref<pf::Error>& error) override {
        std::lock_guard lock(mutex);
        events[&operation].push_back("failed");
        --inFlight;
        ++ended;
    }

    std::mutex mutex;
    std::map<JWURLOperation*, std::vector<std::string>> events;
    int inFlight = 0;
    int maximumInFlight = 0;
    std::atomic<int> ended{0};
};

pf::Ref<JWURLOperation> operationFor(const std::string& url, const pf::Ref<RecordingDelegate>& delegate,
                                     pf::Ref<JWURLOperation> operation = pf::make<JWURLOperation>()) {
    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
    operation->setRequestProperties(properties);
    operation->setDelegate(pf::IWeak<JWURLOperationDelegate>(delegate));
    operation->setDataProvider(pf::make<JWPropertyListDataProvider>());
    return operation;
}

TEST_F(FakeStoreTest, TheMainQueueRunsAtMostTenOperationsAndEachEndsOnce) {
    store.setScript(pf::Value::dictionary({{"slowSeconds", 0.5}}));
    auto delegate = pf::make<RecordingDelegate>();
    std::vector<pf::Ref<JWURLOperation>> operations;
    for (int i = 0; i < 12; ++i) operations.push_back(operationFor(store.url("/slow"), delegate));
    for (auto& operation : operations) JWOperationQueue::mainQueue()->addOperation(operation);
    ASSERT_TRUE(spinMainUntil([&] { return delegate->ended.load() == 12; }));

    std::lock_guard lock(delegate->mutex);
    EXPECT_LE(delegate->maximumInFlight, 10);
    for (auto& operation : operations)
        EXPECT_EQ(delegate->events[operation.get()], (std::vector<std::string>{"send", "response", "finished"}));
    EXPECT_EQ(store.requestsTo("/slow").size(), 12u);
}

TEST_F(FakeStoreTest, CancelledOrUnanswerableOperationsFailOnce) {
    auto delegate = pf::make<RecordingDelegate>();
    // Cancelled before it ran, and a body that is no property list.
    auto cancelled = operationFor(store.url("/slow"), delegate);
    cancelled->cancel();
    auto unreadable = operationFor(store.url("/nothing-here"), delegate);
    unreadable->setDataProvider(pf::make<JWJSONDataProvider>());
    auto queue = pf::make<JWOperationQueue>(1);
    queue->addOperation(cancelled);
    queue->addOperation(unreadable);
    ASSERT_TRUE(spinMainUntil([&] { return delegate->ended.load() == 2 && queue->operationCount() == 0; }));
    cancelled->cancel();  // a second end is not told

    std::lock_guard lock(delegate->mutex);
    EXPECT_EQ(delegate->events[cancelled.get()], (std::vector<std::string>{"failed"}));
    EXPECT_EQ(delegate->events[unreadable.get()], (std::vector<std::string>{"send", "response", "failed"}));
    EXPECT_TRUE(store.requestsTo("/slow").empty());
}

}  // namespace
