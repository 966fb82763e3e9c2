/*
 * Drives the network operations against a fake store and checks what they send, when they try
 * again and which outcome they report. A test scripts the store's answers, puts operations on a
 * queue and turns the main loop until their completion blocks have run there; then it reads the
 * operations and the store's request log. Routes come from a server configuration that is fetched
 * when first needed, so a test's first call usually follows a configuration request. That
 * configuration, the sign-in handler and the URL bags are shared by the whole process, and the
 * fixture clears them after each test. The last tests cover play activity, where the body is an
 * encoded envelope.
 */
#include "UniversalQueuemark/QMKNetworkRequestOperation.h"

#include "UniversalQueuemark/QMKDictionaryResponseProcessor.h"
#include "UniversalQueuemark/QMKException.h"
#include "UniversalQueuemark/QMKNetworkErrors.h"
#include "UniversalQueuemark/QMKPlayActivityNetworkRequestOperation.h"
#include "UniversalQueuemark/QMKRequest.h"
#include "UniversalQueuemark/QMKServerConfiguration.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/QMUMessageHeaders.h"
#include "UniversalQueuemark/QMUMessageWireEnvelope.h"
#include "UniversalQueuemark/QMUPlayEvent.h"
#include "platform/base/Date.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Thread.h"
#include "platform/store/QVDevice.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// Paths as the store logs them. Configuration requests go below /uts-init/ and the calls
// themselves below /uts-api/, so the prefix is enough to count one kind without the other.
constexpr const char* kConfigPath = "/uts-init/v2/uts/v2/init/config";
constexpr const char* kDecoratePath = "/uts-api/activity/playables/decorate";
constexpr const char* kPlayPath = "/uts-api/activity/play";

class SignInDouble final : public QMKSignInHandler {
public:
    // `answer` is what a sign-in reports. With `answers` false a call blocks until release() or
    // the destructor, like a handler whose prompt is never answered.
    explicit SignInDouble(bool answer, bool answers = true) : _answer(answer), _answers(answers) {}
    // The operation asks from a pool thread and may give up waiting before that thread is done;
    // the double outlives every call that has begun.
    ~SignInDouble() override {
        std::unique_lock lock(_mutex);
        // Releasing comes before the wait: a caller still blocked would keep _inside above zero,
        // and the destructor would never end.
        _released = true;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _inside == 0; });
    }
    // The call is counted before it blocks, so waitForCalls also sees a caller that is being held.
    // The wait gives up the mutex meanwhile, which lets release() and further callers in. The
    // time-out argument is ignored; giving up is left to the operation.
    bool signInActiveAccount(double) override {
        std::unique_lock lock(_mutex);
        ++calls;
        ++_inside;
        _changed.notify_all();
        _changed.wait(lock, [&] { return _answers || _released; });
        --_inside;
        // Tells the destructor that _inside has dropped. The lock is still held here and while
        // _answer is read, so the destructor cannot go on before this call has finished with the
        // members.
        _changed.notify_all();
        return _answer;
    }
    void release() {
        std::lock_guard lock(_mutex);
        _released = true;
        _changed.notify_all();
    }
    int callCount() {
        std::lock_guard lock(_mutex);
        return calls;
    }
    // A caller that timed out may not have reached the handler yet.
    void waitForCalls(int count) {
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [&] { return calls >= count; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    // Calls ever begun, while _inside counts those that have not returned yet. Both are guarded by
    // _mutex, since sign-ins arrive on pool threads.
    int calls = 0;
    int _inside = 0;
    bool _answer, _answers, _released = false;
};

// DecodingOperation objects hand out a pointer to this one processor, so it has to outlive them
// all. The key path picks the inner object out of {"data":{"playables":{...}}}.
QMKDictionaryResponseProcessor kPlayablesProcessor("data.playables");

// A route operation that decodes its reply as JSON, as the decoration requests do.
class DecodingOperation final : public QMKNetworkRequestOperation {
public:
    using QMKNetworkRequestOperation::QMKNetworkRequestOperation;
    const QMKResponseProcessor* responseProcessor() const override { return &kPlayablesProcessor; }
    void didFinish() override { ++finished; }
    void didFail() override { ++failed; }
    int finished = 0, failed = 0;
};

// Counts the two delegate callbacks, so that a test can see both a callback that came twice and
// one that should not have come at all.
class DelegateDouble final : public pf::Object, public QMKNetworkRequestOperationDelegate {
public:
    void networkRequestOperationDidFinish(QMKNetworkRequestOperation*) override { ++finished; }
    void networkRequestOperationDidFail(QMKNetworkRequestOperation*) override { ++failed; }
    int finished = 0, failed = 0;
};

// Scripts one path with statuses served in turn: {498, 200} answers the first request with 498 and
// the next with 200. The last entry repeats once the list is used up, so {498} rejects each
// request.
pf::Value answers(const char* path, std::initializer_list<int> statuses) {
    pf::Value list = pf::Value::array();
    for (int status : statuses) list.append(pf::Value::dictionary({{"status", status}}));
    return pf::Value::dictionary({{"answers", pf::Value::dictionary({{path, list}})}});
}

class QMKNetworkRequestOperationTest : public FakeStoreTest {
protected:
    // The base class goes first because directory() needs its file root. The configuration object
    // made here is empty; the first operation that needs a route fetches it.
    void SetUp() override {
        FakeStoreTest::SetUp();
        QMKSignInTestUser();
        script(pf::Value::dictionary());
        configuration = QMKServerConfiguration::makeForTesting(directory());
        QMKNetworkRequestOperation::setServerConfigurationForTesting(configuration);
    }
    void TearDown() override {
        // Tests share a handler that lives on their own stack, so the pointer must not be left
        // behind for the next test.
        QMKSignInHandler::setShared(nullptr);
        QMKNetworkRequestOperation::setServerConfigurationForTesting(nullptr);
        // The store front is set on the one shared device object, which outlives the fixture.
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
        QVURLBag::resetAllForTesting();
    }
    // Replaces the whole script and drops the cached URL bags, so that the next request is built
    // from the new one. It can be called again in the middle of a test and leaves the
    // configuration object as it is.
    void script(pf::Value watchlist) {
        store.setScript(pf::Value::dictionary({{"watchlist", watchlist}}));
        QVURLBag::resetAllForTesting();
    }
    std::string directory() const { return root.pathFor("var/mobile/Library/com.zelto.QueuemarkKit"); }

    // Queues the operations and waits for each completion, checking it ran once, on the main thread.
    template <typename Op>
    void run(std::vector<pf::Ref<Op>> operations, pf::Ref<pf::OperationQueue> queue = nullptr) {
        if (!queue) queue = localQueue;
        // Shared with the blocks because one of them may still run after this function has given
        // up waiting and returned.
        auto completions = std::make_shared<int>(0);
        for (auto& operation : operations) {
            operation->setRequestCompletionBlock([this, completions](QMKNetworkRequestOperation* finished) {
                EXPECT_TRUE(pf::Thread::isMainThread());
                // The blocks run on the main thread, one after another, so `order` and the counter
                // need no lock. The order is that of completion, which may differ from the order
                // of queueing.
                order.push_back(finished->identifier());
                ++*completions;
            });
            queue->addOperation(operation);
        }
        // Turns the main loop instead of blocking: the completion blocks run on this same thread,
        // and a plain wait would keep them from ever being called. A failed ASSERT leaves just
        // run(), so the calling test goes on.
        ASSERT_TRUE(spinMainUntil([&] { return *completions >= int(operations.size()); }));
    }
    template <typename Op> pf::Ref<Op> run(pf::Ref<Op> operation, pf::Ref<pf::OperationQueue> queue = nullptr) {
        run(std::vector<pf::Ref<Op>>{operation}, queue);
        return operation;
    }
    // The argument order differs from the constructor's: parameters come first here, replacements
    // come first there.
    static pf::Ref<QMKNetworkRequestOperation> route(std::string key, pf::Value parameters = {},
                                                     pf::Value replacements = {}) {
        return pf::make<QMKNetworkRequestOperation>(std::move(key), std::move(replacements), std::move(parameters));
    }
    std::vector<vtest::FakeStore::Request> apiRequests() { return store.requestsTo("/uts-api/"); }

    pf::Ref<QMKServerConfiguration> configuration;
    pf::Ref<pf::OperationQueue> localQueue = pf::make<pf::OperationQueue>();
    std::vector<std::string> order;
};

// Puts "&" around both texts so that a pair matches just as a whole: "n=7" is found neither in
// "n=70" nor in "min=7".
bool hasParameter(const std::string& query, const std::string& pair) {
    return ("&" + query + "&").find("&" + pair + "&") != std::string::npos;
}

// A path without a query gives an empty text, not the whole path.
std::string afterQuestionMark(const std::string& path) {
    size_t mark = path.find('?');
    return mark == std::string::npos ? "" : path.substr(mark + 1);
}

}  // namespace

TEST_F(QMKNetworkRequestOperationTest, TheRouteFormBuildsItsQueryOrFormBody) {
    // "sf" is passed as 999 but has to go out as 143441, because the value the operation adds
    // itself replaces the caller's. The date "d" has no form in a query and is left out. The list
    // is sent as JSON text, so ["x","y"] becomes %5B%22x%22,%22y%22%5D.
    const pf::Value parameters = pf::Value::dictionary(
        {{"ids", "a,b"}, {"n", 7}, {"l", pf::Value::array({"x", "y"})}, {"d", pf::Date(1000)}, {"sf", "999"},
         {"p", "k:1/2?!$'()*;"}, {"q", "x&y=z+1 w"}});
    // What a query allows stays as it is; "&", "=", "+" and the space are encoded.
    const std::vector<std::string> sent = {"ids=a,b", "n=7", "l=%5B%22x%22,%22y%22%5D", "sf=143441",
                                           "p=k:1/2?!$'()*;", "q=x%26y%3Dz%2B1%20w"};

    auto get = run(route("activityPlayablesDecorate", parameters));
    // The text after << is built just when the check fails, and an error exists then; on success
    // the null error is not touched.
    ASSERT_FALSE(get->error()) << get->error()->localizedDescription();
    ASSERT_EQ(apiRequests().size(), 1u);
    auto request = apiRequests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path.substr(0, request.path.find('?')), kDecoratePath);
    const std::string query = afterQuestionMark(request.path);
    for (const auto& pair : sent) EXPECT_TRUE(hasParameter(query, pair)) << pair << " in " << query;
    EXPECT_EQ(query.find("d="), std::string::npos);
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.header("Content-Type"), "");
    // Without a processor the body is the response.
    EXPECT_TRUE(get->response().isData());
    EXPECT_EQ(get->fullResponse().response->statusCode(), 200);

    // The same parameters on a POST route: the path stays bare, and the pairs, encoded alike, form
    // the body.
    run(route("activityPlay", parameters));
    request = apiRequests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kPlayPath);
    for (const auto& pair : sent) EXPECT_TRUE(hasParameter(request.body, pair)) << pair << " in " << request.body;
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");

    // The replacement is encoded as a single path step: "a/b c" becomes a%2Fb%20c, since a raw
    // slash would lead to another route. No parameters are given, so the query holds "sf" alone.
    auto live = run(route("activityDecorateLive", {}, pf::Value::dictionary({{"{channelId}", "a/b c"}})));
    EXPECT_EQ(apiRequests().back().path, "/uts-api/live/a%2Fb%20c/decorate?sf=143441");

    QMKRequest request2;
    request2.setCaller("tv");
    auto override = route("activityPlayablesDecorate", pf::Value::dictionary({{"caller", "me"}}));
    // The request's settings have to reach the operation before it is queued. Its caller "tv" then
    // replaces the "me" given as a parameter, and just one of the two may be sent.
    request2._configureOperation(*override);
    run(override);
    EXPECT_TRUE(hasParameter(afterQuestionMark(apiRequests().back().path), "caller=tv"));
    EXPECT_FALSE(hasParameter(afterQuestionMark(apiRequests().back().path), "caller=me"));

    // One configuration served every route.
    EXPECT_EQ(store.requestsTo(kConfigPath).size(), 1u);
}

TEST_F(QMKNetworkRequestOperationTest, WithoutRequiredPairsAPostSendsNoBodyAndTheRequestStillGoes) {
    // This configuration leaves the operation without required pairs. It logs that and goes on
    // instead of failing, and as the caller gave no parameters either, the body stays empty.
    script(pf::Value::dictionary({{"config", "config-badpair.json"}}));
    auto operation = run(route("activityPlay"));
    ASSERT_FALSE(operation->error());
    auto request = apiRequests().back();
    EXPECT_EQ(request.path, kPlayPath);
    EXPECT_EQ(request.body, "");
    EXPECT_NE(allLogText().find("QMKNetworkRequestOperation - no required UTS params. Continuing"), std::string::npos);
}

TEST_F(QMKNetworkRequestOperationTest, RequestsThatCannotBeMadeFailWithoutSending) {
    struct Case {
        const char* what;
        pf::Ref<QMKNetworkRequestOperation> operation;
    };
    auto unencoded = route("activityPlayablesDecorate", pf::Value::dictionary({{"q", "a b\"<>"}}));
    // Turned off, the value goes into the URL as it is. Quotes and angle brackets cannot stand
    // there, so no URL can be made from it.
    unencoded->setEncodeQueryParams(false);
    auto foreign = pf::make<QMKNetworkRequestOperation>(QMKNetworkRequestOperation::Endpoint("decorate"));
    foreign->setBaseURL(pf::URL::URLWithString("https://elsewhere.test/uts/v2/"));
    auto plain = pf::make<QMKNetworkRequestOperation>(QMKNetworkRequestOperation::Endpoint("decorate"));
    // This is the store's own host, reached without TLS, so the scheme alone has to be enough for
    // a refusal.
    plain->setBaseURL(pf::URL::URLWithString(store.plainURL("/uts-api/")));
    // The reasons differ, but each row ends in the same error, code 80 in the internal domain. A
    // caller cannot tell from the code which one it was.
    const Case cases[] = {
        {"an unknown route key", route("noSuchRoute")},
        {"an unencoded value no URL can hold", unencoded},
        {"a host the store does not vouch for", foreign},
        {"plain http", plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t before = store.requests().size();
        run(c.operation);
        ASSERT_TRUE(c.operation->error());
        EXPECT_EQ(c.operation->error()->domain(), QMKNetworkRequestInternalErrorDomain);
        EXPECT_EQ(c.operation->error()->code(), 80);
        // The log may grow by configuration fetches, which are allowed. What must not show up
        // among the new entries is a call below /uts-api/.
        for (size_t i = before; i < store.requests().size(); ++i)
            EXPECT_EQ(store.requests()[i].path.rfind("/uts-api/", 0), std::string::npos);
    }
}

TEST_F(QMKNetworkRequestOperationTest, TheEndpointFormResolvesAgainstTheConfiguredBase) {
    // An endpoint is a path relative to a base URL. No base is set here, so the configured default
    // applies and the request ends up below /uts-api/uts/v2/.
    auto operation = pf::make<QMKNetworkRequestOperation>(
        QMKNetworkRequestOperation::Endpoint("activity/playables/decorate", pf::Value::dictionary({{"ids", "a"}})));
    run(operation);
    ASSERT_FALSE(operation->error()) << operation->error()->localizedDescription();
    auto request = store.requestsTo("/uts-api/uts/v2/").back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_TRUE(hasParameter(afterQuestionMark(request.path), "ids=a"));
    EXPECT_EQ(operation->defaultBaseURL().absoluteString(), store.url("/uts-api/uts/v2/"));
}

TEST_F(QMKNetworkRequestOperationTest, StatusesAndBodiesGiveTheirOutcomes) {
    struct Case {
        const char* what;
        pf::Value watchlist;
        // Whether a sign-in handler is installed; handlerAnswer matters just in that case.
        bool handler;
        bool handlerAnswer;
        const char* domain;  // null: success
        int64_t code;
        // Requests expected on the route, counting the first, so the number of retries is one
        // less.
        size_t sends;
        size_t configFetches;
    };
    const pf::Value notJSON = pf::Value::dictionary(
        {{"answers", pf::Value::dictionary({{kDecoratePath, pf::Value::array({pf::Value::dictionary({{"body", "{x"}})})}})}});
    const pf::Value array = pf::Value::dictionary(
        {{"answers", pf::Value::dictionary({{kDecoratePath, pf::Value::array({pf::Value::dictionary({{"body", "[1]"}})})}})}});
    // A 498 rejects the configuration: it is fetched again and the call repeated, at most twice,
    // so a lasting 498 gives three sends and three fetches. A 401 repeats the call after a
    // successful sign-in and keeps the configuration: two sends, one fetch. The remaining failures
    // are not tried again. The code -1 means that the code is not compared.
    const Case cases[] = {
        {"200", pf::Value::dictionary(), false, false, nullptr, 0, 1, 1},
        {"498 then 200", answers(kDecoratePath, {498, 200}), false, false, nullptr, 0, 2, 2},
        {"498 three times", answers(kDecoratePath, {498}), false, false, QMKNetworkErrorDomain, 498, 3, 3},
        {"401 without a handler", answers(kDecoratePath, {401, 200}), false, false, QMKNetworkErrorDomain, 401, 1, 1},
        {"401, the handler signs in", answers(kDecoratePath, {401, 200}), true, true, nullptr, 0, 2, 1},
        {"401, the handler declines", answers(kDecoratePath, {401, 200}), true, false, QMKNetworkErrorDomain, 401, 1, 1},
        {"500", answers(kDecoratePath, {500}), false, false, QMKNetworkErrorDomain, 500, 1, 1},
        {"not JSON", notJSON, false, false, "PFFoundationErrorDomain", -1, 1, 1},
        {"a JSON array", array, false, false, QMKNetworkRequestInternalErrorDomain, 81, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.watchlist);
        // Each case starts without a configuration.
        (void)pf::removeItem(directory() + "/serverConfig.plist");
        (void)pf::removeItem(directory() + "/serverConfig_prev.plist");
        // Removing the files is not enough, since the object from the previous round may still
        // hold its configuration in memory.
        configuration = QMKServerConfiguration::makeForTesting(directory());
        QMKNetworkRequestOperation::setServerConfigurationForTesting(configuration);
        SignInDouble handler(c.handlerAnswer);
        if (c.handler) QMKSignInHandler::setShared(&handler);
        // The store's log runs through all rows, so each row counts from where it began.
        const size_t sends = store.requestsTo(kDecoratePath).size();
        const size_t fetches = store.requestsTo(kConfigPath).size();
        auto delegate = pf::make<DelegateDouble>();
        auto operation = pf::make<DecodingOperation>("activityPlayablesDecorate");
        operation->setDelegate(delegate);
        run(operation);
        // The handler ends with this round of the loop, so it is unset before that.
        QMKSignInHandler::setShared(nullptr);
        EXPECT_EQ(store.requestsTo(kDecoratePath).size(), sends + c.sends);
        EXPECT_EQ(store.requestsTo(kConfigPath).size(), fetches + c.configFetches);
        EXPECT_EQ(operation->retries(), c.sends - 1);
        if (!c.domain) {
            ASSERT_FALSE(operation->error()) << operation->error()->localizedDescription();
            // The processor has already taken the object under "data.playables", so the playable
            // "a" is found at the top level.
            EXPECT_EQ(operation->response()["a"]["id"].stringValue(), "a");
            // One call to the operation's own hook and one to the delegate. A failure below is
            // counted in the same way.
            EXPECT_EQ(operation->finished + delegate->finished, 2);
        } else {
            ASSERT_TRUE(operation->error());
            EXPECT_EQ(operation->error()->domain(), c.domain);
            if (c.code >= 0) {
                EXPECT_EQ(operation->error()->code(), c.code);
            }
            EXPECT_TRUE(operation->response().isNull());
            EXPECT_EQ(operation->failed + delegate->failed, 2);
        }
    }
    // A rejected configuration is gone with its fallback.
    EXPECT_FALSE(pf::fileExists(directory() + "/serverConfig_prev.plist"));
    // The description of a status error is the number, a colon and the platform's text for that
    // status.
    script(answers(kDecoratePath, {500}));
    EXPECT_EQ(run(route("activityPlayablesDecorate"))->error()->localizedDescription(),
              "500: " + pf::HTTPURLResponse::localizedStringForStatusCode(500));
}

TEST_F(QMKNetworkRequestOperationTest, ARejectedConfigurationIsDeletedWithItsFallback) {
    run(route("activityPlayablesDecorate"));
    ASSERT_TRUE(pf::fileExists(configuration->_cachePath()));
    // Invalidating leaves a previous copy on disk. That copy is the fallback which the rejection
    // further down has to remove as well.
    configuration->_invalidateCache();
    ASSERT_TRUE(pf::fileExists(configuration->_prevCachePath()));
    run(route("activityPlayablesDecorate"));  // fetched and written again
    // The 498 deletes both files. The retry then fetches and writes a new main file, so at the end
    // just the fallback is missing.
    script(answers(kDecoratePath, {498, 200}));
    ASSERT_FALSE(run(route("activityPlayablesDecorate"))->error());
    EXPECT_FALSE(pf::fileExists(configuration->_prevCachePath()));
    EXPECT_TRUE(pf::fileExists(configuration->_cachePath()));  // the new one
}

TEST_F(QMKNetworkRequestOperationTest, OneSignInPromptPerBurstOnTheConcurrentQueue) {
    // An operation that holds the burst open until the test lets it go.
    std::mutex mutex;
    std::condition_variable changed;
    bool open = true;
    // Occupies one of the queue's 20 places. While this block runs the queue never becomes empty,
    // so the two operations that follow belong to the same burst.
    qmkDefaultConcurrentQueue()->addOperationWithBlock([&] {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return !open; });
    });
    SignInDouble handler(true);
    QMKSignInHandler::setShared(&handler);
    // Each run waits for its completion, so the answers pair up: the first operation gets 401 and
    // then 200, and the second gets the same.
    script(answers(kDecoratePath, {401, 200, 401, 200}));
    EXPECT_FALSE(run(route("activityPlayablesDecorate"), qmkDefaultConcurrentQueue())->error());
    EXPECT_FALSE(run(route("activityPlayablesDecorate"), qmkDefaultConcurrentQueue())->error());
    // The second 401 reuses the answer to the first prompt. Both calls are still sent again, which
    // makes four requests for one sign-in.
    EXPECT_EQ(handler.callCount(), 1);
    EXPECT_EQ(store.requestsTo(kDecoratePath).size(), 4u);
    EXPECT_TRUE(QMKNetworkRequestReauthCoordinator::coordinator().sessionPrompt());
    {
        // The block uses the mutex, the condition and the flag on this stack, so it has to be let
        // go before the test ends. The checks before this point are EXPECTs, so a failure does not
        // skip it.
        std::lock_guard lock(mutex);
        open = false;
        changed.notify_all();
    }
    // The kept answer is dropped once the queue has drained, which happens a moment after the
    // block is let go, so the test waits for it instead of checking at once.
    ASSERT_TRUE(spinMainUntil([] { return !QMKNetworkRequestReauthCoordinator::coordinator().sessionPrompt(); }));

    // Elsewhere every 401 asks.
    script(answers(kDecoratePath, {401, 200, 401, 200}));
    run(route("activityPlayablesDecorate"));
    run(route("activityPlayablesDecorate"));
    // One call from the burst and one for each of the two runs on the local queue.
    EXPECT_EQ(handler.callCount(), 3);
}

TEST_F(QMKNetworkRequestOperationTest, AHandlerThatNeverAnswersCountsAsDeclinedAfterTheTimeOut) {
    SignInDouble handler(true, /*answers=*/false);
    QMKSignInHandler::setShared(&handler);
    script(answers(kDecoratePath, {401, 200}));
    // The operation's time-out also limits how long it waits for the handler. With 0.5 seconds the
    // test does not have to sit through the default of 30.
    auto operation = pf::make<QMKNetworkRequestOperation>("activityPlayablesDecorate", pf::Value(), pf::Value(), 0.5);
    run(operation);
    ASSERT_TRUE(operation->error());
    // The handler would have answered true, but that answer never arrives in time. The operation
    // reports the original 401 and does not send the call again.
    EXPECT_EQ(operation->error()->code(), 401);
    EXPECT_EQ(store.requestsTo(kDecoratePath).size(), 1u);
    QMKSignInHandler::setShared(nullptr);
    // The handler is unset first, so no new caller can get it. Waiting until the pending call is
    // inside makes sure that it is there to be released and that it does not begin on a destroyed
    // object.
    handler.waitForCalls(1);
    handler.release();
}

TEST_F(QMKNetworkRequestOperationTest, ACancelledOperationCallsNothing) {
    // Cancelled while its reply is on the way, and before it started.
    pf::Value slow = pf::Value::dictionary(
        {{"answers", pf::Value::dictionary({{kDecoratePath, pf::Value::array({pf::Value::dictionary({{"delay", 0.3}})})}})}});
    script(slow);
    for (bool beforeStart : {false, true}) {
        SCOPED_TRACE(beforeStart ? "before it started" : "in flight");
        auto delegate = pf::make<DelegateDouble>();
        auto operation = pf::make<DecodingOperation>("activityPlayablesDecorate");
        operation->setDelegate(delegate);
        bool completed = false;
        operation->setRequestCompletionBlock([&](QMKNetworkRequestOperation*) { completed = true; });
        const size_t sent = store.requestsTo(kDecoratePath).size();
        // Cancelled before it is queued, the operation still goes through the queue and has to
        // finish without a callback.
        if (beforeStart) operation->cancel();
        localQueue->addOperation(operation);
        if (!beforeStart) {
            // Waits until the store has logged the request. The reply is held back for 0.3
            // seconds, so the cancel falls between sending and answer.
            ASSERT_TRUE(spinMainUntil([&] { return store.requestsTo(kDecoratePath).size() > sent; }));
            operation->cancel();
        }
        localQueue->waitUntilAllOperationsAreFinished();
        // Completion blocks are delivered through the main loop, so one turn is needed after the
        // queue has finished. Without it `completed` would still be false even if a block were
        // waiting to run.
        pf::RunLoop::main()->runOnce(0);
        EXPECT_FALSE(completed);
        EXPECT_EQ(operation->finished + operation->failed + delegate->finished + delegate->failed, 0);
    }
}

TEST_F(QMKNetworkRequestOperationTest, OperationsThatNeedTheConfigurationTogetherShareOneFetch) {
    std::vector<pf::Ref<QMKNetworkRequestOperation>> operations;
    for (int i = 0; i < 10; ++i) operations.push_back(route("activityPlayablesDecorate"));
    // The queue is 20 wide, so the ten operations can start together while no configuration exists
    // yet. Each needs one, but they have to share a single fetch and then send their ten calls.
    run(operations, qmkDefaultConcurrentQueue());
    EXPECT_EQ(store.requestsTo(kConfigPath).size(), 1u);
    EXPECT_EQ(store.requestsTo(kDecoratePath).size(), 10u);
    for (const auto& operation : operations) EXPECT_FALSE(operation->error());
}

TEST(QMKNetworkRequestOperationQueues, TheDefaultQueuesAreSharedWithTheirNamesAndWidths) {
    EXPECT_EQ(qmkDefaultQueue().get(), qmkDefaultQueue().get());
    EXPECT_EQ(qmkDefaultQueue()->name(), "com.zelto.QueuemarkKit.defaultqueue");
    // A width of 1 makes this queue run its operations one at a time, whereas the concurrent queue
    // allows 20 at once.
    EXPECT_EQ(qmkDefaultQueue()->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(qmkDefaultConcurrentQueue()->name(), "com.zelto.QueuemarkKit.defaultconcurrentqueue");
    EXPECT_EQ(qmkDefaultConcurrentQueue()->maxConcurrentOperationCount(), 20);
    auto first = pf::make<QMKNetworkRequestOperation>("k");
    // Two operations with the same route key get different identifiers: an identifier stands for
    // one operation, not for its route.
    EXPECT_NE(first->identifier(), pf::make<QMKNetworkRequestOperation>("k")->identifier());
    EXPECT_EQ(first->timeout(), 30);
    EXPECT_TRUE(first->allowAuthentication());
}

TEST(QMKDictionaryResponseProcessorTest, KeyPathsAndClassesPickTheirObject) {
    struct Case {
        const char* what;
        std::string body;
        std::optional<std::string> keyPath;
        bool withClass;
        std::string expected;  // the result as JSON, "" for none
        bool parseError;
    };
    // Getting nothing is not an error by itself. A missing key, an array where an object is
    // needed, an empty body and a class that gives null all return null without an error; just a
    // body that cannot be parsed sets one. A caller therefore has to look at both the result and
    // the error.
    const Case cases[] = {
        {"two levels of objects", R"({"data":{"playables":{"a":1}}})", "data.playables", false, R"({"a":1})", false},
        {"an array on the way", R"({"data":[{"playables":{}}]})", "data.playables", false, "", false},
        {"a missing key", R"({"data":{}})", "data.playables", false, "", false},
        {"no key path", R"({"a":1})", std::nullopt, false, R"({"a":1})", false},
        {"a top-level array", "[1]", std::nullopt, false, "", false},
        {"no body", "", std::nullopt, false, "", false},
        {"not JSON", "{x", std::nullopt, false, "", true},
        {"a class", R"({"data":{"id":"a"}})", "data", true, R"("a")", false},
        {"a class that refuses", R"({"data":{}})", "data", true, "", false},
    };
    // Plays the part of a model class by building its object from the dictionary's "id". Without
    // an "id" the result is null, which is the refusal in the last row.
    auto idClass = [](const pf::Value& dictionary) { return dictionary["id"]; };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null function means that no class was given, and the dictionary found at the key path
        // is returned as it is.
        QMKDictionaryResponseProcessor processor(c.keyPath, c.withClass ? QMKDictionaryResponseProcessor::ObjectClass(idClass) : nullptr);
        pf::Ref<pf::Error> error;
        pf::Value result = processor.processResponseData(pf::Bytes(c.body.begin(), c.body.end()), &error);
        // Compared as JSON text so that one column can hold both dictionaries and a plain text. A
        // "?" would show a result that cannot be written as JSON.
        EXPECT_EQ(result.isNull() ? "" : pf::JSONStringWithObject(result).value_or("?"), c.expected);
        EXPECT_EQ(bool(error), c.parseError);
    }
}

namespace {

class QMKPlayActivityNetworkRequestOperationTest : public QMKNetworkRequestOperationTest {
protected:
    // A small message with headers and one play event. The expected body is taken from data() of
    // the same envelope, so the tests do not depend on how these fields are encoded.
    static pf::Ref<QMUMessageWireEnvelope> envelope() {
        auto headers = pf::make<QMUMessageHeaders>();
        headers->setUserAgent("ua");
        headers->setXDsid("1234567890");
        headers->setXZeltoStorefront("143441-1,29");
        auto event = pf::make<QMUPlayEvent>();
        event->setBundleId("b");
        event->setExternalPlayableId("p");
        event->setPlayHeadInMilliseconds(1500);
        event->setMillisecondsSinceEvent(0);
        auto result = pf::make<QMUMessageWireEnvelope>();
        result->setVersion(1);
        result->setHeaders(headers);
        result->addPlayEvents(event);
        return result;
    }
    // Takes its length from the range, so zero bytes inside an encoded message do not cut the text
    // short.
    static std::string bytesText(const pf::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
};

TEST_F(QMKPlayActivityNetworkRequestOperationTest, PostsTheEnvelopeAloneAsItsBody) {
    auto message = envelope();
    auto operation = run(QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(message));
    ASSERT_FALSE(operation->error()) << operation->error()->localizedDescription();
    auto request = apiRequests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kPlayPath);
    EXPECT_EQ(request.header("Content-Type"), "application/x-protobuf");
    // The required pairs travel nowhere on a POST: the body is the envelope's bytes.
    EXPECT_EQ(request.body, bytesText(message->data()));
}

TEST_F(QMKPlayActivityNetworkRequestOperationTest, OnAGetRouteThePairsGoInTheQuery) {
    // This configuration gives the play route the method GET, so the pair "sf" moves to the query.
    // The content type is still that of the envelope.
    script(pf::Value::dictionary({{"config", "config-playget.json"}}));
    auto message = envelope();
    auto operation = run(QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(message));
    ASSERT_FALSE(operation->error()) << operation->error()->localizedDescription();
    auto request = apiRequests().back();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, std::string(kPlayPath) + "?sf=143441");
    EXPECT_EQ(request.header("Content-Type"), "application/x-protobuf");
    // The platform's loader sends no body with a GET, whatever the request holds.
    EXPECT_EQ(request.body, "");
}

TEST_F(QMKPlayActivityNetworkRequestOperationTest, OutcomeFollowsTheStatus) {
    struct Case {
        int status;
        bool delivered;
    };
    // A 204 or a 200 counts as delivered although the body is empty, so the operation must not
    // insist on an answer to read. The two failing statuses set an error.
    const Case cases[] = {{204, true}, {200, true}, {500, false}, {404, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        auto answer = pf::Value::array({pf::Value::dictionary({{"status", c.status}, {"body", ""}})});
        script(pf::Value::dictionary({{"answers", pf::Value::dictionary({{kPlayPath, answer}})}}));
        auto operation = run(QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(envelope()));
        EXPECT_EQ(!operation->error(), c.delivered);
    }
}

TEST_F(QMKPlayActivityNetworkRequestOperationTest, PlayActivityURLIsTheRoutesEndpoint) {
    // Nothing fetched yet: no route.
    EXPECT_FALSE(QMKPlayActivityNetworkRequestOperation::playActivityURL());
    // This run uses another route, but the configuration it fetches brings the play route with it,
    // and the URL can be read from then on.
    run(route("activityPlayablesDecorate"));
    auto url = QMKPlayActivityNetworkRequestOperation::playActivityURL();
    ASSERT_TRUE(url);
    EXPECT_EQ(url.absoluteString(), store.url(kPlayPath));
}

TEST(QMKPlayActivityNetworkRequestOperationMaking, RefusedForms) {
    try {
        (void)QMKPlayActivityNetworkRequestOperation::initWithMessageEnvelope(nullptr);
        // Reached just when nothing was thrown. Without this line the test would pass in silence
        // if a null envelope were accepted.
        ADD_FAILURE() << "a null envelope made an operation";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "playMessageEnvelope must be non-nil");
    }
    // The inherited route form is refused even with the play route's own key. It has no place for
    // an envelope, which makes up the whole body of such a request.
    try {
        (void)QMKPlayActivityNetworkRequestOperation::initWithServerRouteKeyServerRouteReplacementsQueryParameters(
            "activityPlay", {}, {});
        ADD_FAILURE() << "the route form made an operation";
    } catch (const QMKException& error) {
        EXPECT_EQ(error.name(), "QMKPlayActivityNetworkRequestOperationInitException");
    }
}

}  // namespace
