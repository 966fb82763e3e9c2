/*
 * Runs the request operation against a fake store and compares the requests it sent, and the
 * response or error it ended with, with fixed expectations. A test calls script, which sets the
 * store's answers and bag and drops the bags already held, then run, which queues one operation
 * and blocks until its completion has been heard, and then reads the requests the store recorded.
 * The sign-in handler, build override, preferred base URL and storefront are process-wide, so they
 * are cleared after each test.
 */
#include "UniversalQueuemark/QMKServerConfigurationRequestOperation.h"

#include "UniversalQueuemark/QMKNetworkErrors.h"
#include "UniversalQueuemark/QMKServerConfigurationResponse.h"
#include "UniversalQueuemark/QMKSignInHandler.h"
#include "UniversalQueuemark/QMKUserEnvironment.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVDevice.h"
#include "tests/UniversalQueuemark/QMKTestUser.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

// The bag's base "/uts-init/", a version step "v2/" and the bag's route "uts/v2/init/config"
// joined together. A preferred base that already ends in "v2/" must come to the same path.
constexpr const char* kConfigPath = "/uts-init/v2/uts/v2/init/config";
// Compared as text, so the order of the parameters counts as well as their values. The comma of
// the storefront has to go out as %2C.
constexpr const char* kBody = "v=40&caller=qmk&sfh=143441-1%2C29&locale=en-US&pfm=krx3";

// Gives a fixed answer and notes how it was asked. The fields have no lock, so they are read once
// run has returned.
class SignInDouble final : public QMKSignInHandler {
public:
    explicit SignInDouble(bool answer) : _answer(answer) {}
    bool signInActiveAccount(double timeout) override {
        ++calls;
        lastTimeout = timeout;
        return _answer;
    }
    int calls = 0;
    double lastTimeout = 0;

private:
    bool _answer;
};

class QMKServerConfigurationRequestOperationTest : public FakeStoreTest {
protected:
    void SetUp() override {
        FakeStoreTest::SetUp();
        QMKSignInTestUser();
        queue->setMaxConcurrentOperationCount(1);
    }
    // Runs even when a failed ASSERT has left a test early. A handler still set at that point
    // would be a pointer to a double on the stack of a test that has ended.
    void TearDown() override {
        QMKSignInHandler::setShared(nullptr);
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        KRXPreferences::preferencesForDomain("com.zelto.Queuemark")->setObjectForKey(pf::Value(), "APIBaseURL");
        QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
        QVURLBag::resetAllForTesting();
    }
    // The watchlist part says how the config path answers; the uvSearch part tells the operation
    // where to send. The extra entries are written after the defaults, so one with the same key
    // replaces the default, which is how a test swaps the base URL. Without the bag reset, the
    // next run could still work from the bag of the earlier script.
    void script(pf::Value watchlist, pf::Value uvSearchExtra = pf::Value::dictionary()) {
        pf::Value uvSearch = pf::Value::dictionary(
            {{"uts-api-base-url", store.url("/uts-init/")},
             {"routes", pf::Value::dictionary({{"init-config-path", "uts/v2/init/config"}})}});
        for (const auto& [key, value] : uvSearchExtra.dictionaryValue()) uvSearch.setObjectForKey(value, key);
        store.setScript(pf::Value::dictionary({{"watchlist", watchlist}, {"bag", pf::Value::dictionary({{"uvSearch", uvSearch}})}}));
        QVURLBag::resetAllForTesting();
    }
    // Runs one operation to its completion.
    pf::Ref<QMKServerConfigurationRequestOperation> run(std::optional<std::string> utsk = std::nullopt) {
        auto operation = pf::make<QMKServerConfigurationRequestOperation>();
        operation->setUTSK(std::move(utsk));
        std::mutex mutex;
        std::condition_variable changed;
        int completions = 0;
        operation->setRequestCompletionBlock([&](QMKServerConfigurationRequestOperation*) {
            std::lock_guard lock(mutex);
            ++completions;
            changed.notify_all();
        });
        queue->addOperation(operation);
        // An empty queue does not by itself show that the completion block has run, so its count
        // is waited for as well. The block refers to locals of this function, which must not go
        // away before it has fired.
        queue->waitUntilAllOperationsAreFinished();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return completions > 0; });
        EXPECT_EQ(completions, 1);
        return operation;
    }
    pf::Ref<pf::OperationQueue> queue = pf::make<pf::OperationQueue>();
};

// Lists one answer for each request to the config path, in order: {401, 200} refuses the first
// request and accepts the second, so a resend shows up as a success.
pf::Value answers(std::initializer_list<int> statuses) {
    pf::Value list = pf::Value::array();
    for (int status : statuses) list.append(pf::Value::dictionary({{"status", status}}));
    return pf::Value::dictionary({{"answers", pf::Value::dictionary({{kConfigPath, list}})}});
}

}  // namespace

TEST_F(QMKServerConfigurationRequestOperationTest, TheFirstFetchPostsTheEnvironmentAndReadsTheConfiguration) {
    script(pf::Value::dictionary());
    // The expiration is counted from a moment somewhere within the run, so the times before and
    // after bound it. With a start at 1000 and an end at 1002, a lifetime of 3600 must give a date
    // from 4600 to 4602.
    const pf::Date before = pf::Clock::currentDate();
    auto operation = run();
    ASSERT_TRUE(operation->response()) << (operation->error() ? operation->error()->localizedDescription() : "");
    EXPECT_FALSE(operation->error());
    auto requests = store.requestsTo("/uts-init/");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kConfigPath);
    EXPECT_EQ(requests[0].body, kBody);

    auto response = operation->response();
    EXPECT_EQ(response->environmentHash(), 424896486u);
    EXPECT_EQ(response->endpointsDictionary()["uts-api-base"].stringValue(), store.url("/uts-api/"));
    ASSERT_TRUE(response->expirationDate());
    EXPECT_GE(response->expirationDate()->timeIntervalSince1970(), before.timeIntervalSince1970() + 3600);
    EXPECT_LE(response->expirationDate()->timeIntervalSince1970(), pf::Clock::currentDate().timeIntervalSince1970() + 3600);
    EXPECT_TRUE(response->isValid());
}

// Without a limit in the bag the query goes as a POST body. With one, it goes in the URL when the
// query and its question mark fit: 56 characters pass a limit of 56 and fail one of 55. The path
// alone adds 31 more, so the limit cannot be meant for the whole URL.
TEST_F(QMKServerConfigurationRequestOperationTest, TheQueryFollowsBuildKeyAndLengthLimit) {
    struct Case {
        const char* what;
        bool internal;
        std::optional<std::string> utsk;
        pf::Value limit;
        std::string method, path, body;
    };
    const std::string query = std::string("?") + kBody;
    // The limit cases stand on either side of this length, so a change to kBody has to move them
    // too.
    ASSERT_EQ(query.size(), 56u);
    // A key is percent-encoded: "1&v=9" goes out as 1%26v%3D9 and stays one value instead of
    // adding a second v. A limit given as the text "56" counts like the number.
    const Case cases[] = {
        {"internal build", true, std::nullopt, pf::Value(), "POST", kConfigPath, std::string(kBody) + "&ib=true"},
        {"a key", false, "k2", pf::Value(), "POST", kConfigPath, std::string(kBody) + "&utsk=k2"},
        {"a key that would add a parameter", false, "1&v=9", pf::Value(), "POST", kConfigPath,
         std::string(kBody) + "&utsk=1%26v%3D9"},
        {"limit 56", false, std::nullopt, 56, "GET", kConfigPath + query, ""},
        {"limit as text", false, std::nullopt, "56", "GET", kConfigPath + query, ""},
        {"limit 55", false, std::nullopt, 55, "POST", kConfigPath, kBody},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Value extra = pf::Value::dictionary();
        if (!c.limit.isNull()) extra.setObjectForKey(c.limit, "init-config-get-url-length-limit");
        script(pf::Value::dictionary(), extra);
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        // The store's record grows from case to case, so each case is judged by what it adds.
        size_t sent = store.requestsTo("/uts-init/").size();
        EXPECT_TRUE(run(c.utsk)->response());
        auto requests = store.requestsTo("/uts-init/");
        ASSERT_EQ(requests.size(), sent + 1);
        EXPECT_EQ(requests.back().method, c.method);
        EXPECT_EQ(requests.back().path, c.path);
        EXPECT_EQ(requests.back().body, c.body);
    }
    // The key stays out of the log.
    EXPECT_EQ(allLogText().find("k2"), std::string::npos);
}

// The answer's timing and correlation headers go to the log beside the other requests' (in
// internal builds only); no other header does.
TEST_F(QMKServerConfigurationRequestOperationTest, TheAnswersTimingHeadersAreLoggedInInternalBuilds) {
    pf::Value headers = pf::Value::dictionary({{"X-Zelto-Response-Time", "17ms"},
                                               {"X-Zelto-Tamber-Correlation-Key", "ck-41"},
                                               {"Set-Cookie", "session=s3cret"}});
    pf::Value answer = pf::Value::dictionary({{"headers", headers}});
    script(pf::Value::dictionary({{"answers", pf::Value::dictionary({{kConfigPath, pf::Value::array({answer})}})}}));
    // One answer is listed for two runs, and the internal build comes second, so the last answer
    // in the list has to serve later requests too.
    for (bool internal : {false, true}) {
        SCOPED_TRACE(internal);
        KRXDevice::setInternalBuildOverrideForTesting(internal);
        {
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        EXPECT_TRUE(run()->response());
        std::vector<std::string> lines;
        {
            std::lock_guard lock(logMutex);
            lines = logLines;
        }
        // Stays empty when no line matches, which is what the first round requires.
        std::string headerLine;
        for (const std::string& line : lines)
            if (line.find("QMKServerConfigurationRequestOperation - response headers:") != std::string::npos)
                headerLine = line;
        if (!internal) {
            EXPECT_TRUE(headerLine.empty()) << headerLine;
            continue;
        }
        EXPECT_NE(headerLine.find("17ms"), std::string::npos) << headerLine;
        EXPECT_NE(headerLine.find("ck-41"), std::string::npos) << headerLine;
        // Searches the whole log, since a cookie on some other line would be just as wrong.
        EXPECT_EQ(allLogText().find("s3cret"), std::string::npos);
    }
}

// A refused status gives the network domain with the status itself as code; a missing or
// unreadable body gives the internal domain with code 81. In neither case is there a response, and
// none of these failures is sent again.
TEST_F(QMKServerConfigurationRequestOperationTest, StatusesAndBodiesGiveTheirFailures) {
    struct Case {
        const char* what;
        pf::Value watchlist;
        const char* domain;
        int64_t code;
        size_t sends;
    };
    // The 200 listed after the 401 must stay unused: a resend without a handler would turn that
    // case into a success with two requests.
    const Case cases[] = {
        {"401 without a handler", answers({401, 200}), QMKNetworkErrorDomain, 401, 1},
        {"500", answers({500}), QMKNetworkErrorDomain, 500, 1},
        {"no data", pf::Value::dictionary({{"config", "config-nodata.json"}}), QMKNetworkRequestInternalErrorDomain, 81, 1},
        {"not JSON",
         pf::Value::dictionary({{"answers", pf::Value::dictionary({{kConfigPath, pf::Value::array({pf::Value::dictionary({{"body", "{x"}})})}})}}),
         QMKNetworkRequestInternalErrorDomain, 81, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.watchlist);
        size_t sent = store.requestsTo("/uts-init/").size();
        auto operation = run();
        EXPECT_FALSE(operation->response());
        ASSERT_TRUE(operation->error());
        EXPECT_EQ(operation->error()->domain(), c.domain);
        EXPECT_EQ(operation->error()->code(), c.code);
        EXPECT_EQ(store.requestsTo("/uts-init/").size(), sent + c.sends);
    }
    script(answers({500}));
    EXPECT_EQ(run()->error()->localizedDescription(),
              "500: " + pf::HTTPURLResponse::localizedStringForStatusCode(500));
}

// The first row signs in and succeeds on the second request. The second row signs in, is refused
// again and ends with that 401: two requests but a single call to the handler, so there is no
// loop. In the third row the handler declines, and the waiting 200 is never asked for.
TEST_F(QMKServerConfigurationRequestOperationTest, A401IsSentOnceMoreOnlyWhenTheHandlerSignsIn) {
    struct Case {
        bool answer;
        std::initializer_list<int> statuses;
        bool succeeds;
        size_t sends;
    };
    const Case cases[] = {{true, {401, 200}, true, 2}, {true, {401, 401}, false, 2}, {false, {401, 200}, false, 1}};
    for (const auto& c : cases) {
        SignInDouble handler(c.answer);
        QMKSignInHandler::setShared(&handler);
        script(answers(c.statuses));
        size_t sent = store.requestsTo("/uts-init/").size();
        auto operation = run();
        // Taken back before the double goes out of scope at the end of this round.
        QMKSignInHandler::setShared(nullptr);
        EXPECT_EQ(bool(operation->response()), c.succeeds);
        EXPECT_EQ(store.requestsTo("/uts-init/").size(), sent + c.sends);
        EXPECT_EQ(handler.calls, 1);
        EXPECT_EQ(handler.lastTimeout, 5);
        if (!c.succeeds) {
            EXPECT_EQ(operation->error()->code(), 401);
        }
    }
}

TEST_F(QMKServerConfigurationRequestOperationTest, NothingGoesToAHostTheStoreDoesNotVouchFor) {
    // A preferred base on a foreign host is ignored: the bag's goes instead.
    KRXPreferences::preferencesForDomain("com.zelto.Queuemark")->setObjectForKey("https://elsewhere.test/", "APIBaseURL");
    script(pf::Value::dictionary());
    EXPECT_TRUE(run()->response());
    EXPECT_EQ(store.requestsTo("/uts-init/").size(), 1u);
    // Shows that the preference was read and turned down, not merely overlooked.
    EXPECT_NE(allLogText().find("ignoring APIBaseURL"), std::string::npos);

    // A preferred base on a store host is used as it stands, without the version step.
    KRXPreferences::preferencesForDomain("com.zelto.Queuemark")->setObjectForKey(store.url("/uts-init/v2/"), "APIBaseURL");
    EXPECT_TRUE(run()->response());
    EXPECT_EQ(store.requestsTo("/uts-init/").back().path, kConfigPath);
    // Cleared so that the last part tests the bag's own base and not the preferred one.
    KRXPreferences::preferencesForDomain("com.zelto.Queuemark")->setObjectForKey(pf::Value(), "APIBaseURL");

    // The bag names every host it lists, so only its scheme can make its own base untrusted.
    {
        // This entry replaces the default base in script, so host and path stay familiar and the
        // scheme alone is at fault.
        script(pf::Value::dictionary(), pf::Value::dictionary({{"uts-api-base-url", store.plainURL("/uts-init/")}}));
        size_t sent = store.requests().size();
        auto operation = run();
        EXPECT_FALSE(operation->response());
        ASSERT_TRUE(operation->error());
        EXPECT_EQ(operation->error()->domain(), QMKNetworkRequestInternalErrorDomain);
        EXPECT_EQ(operation->error()->code(), 80);
        // The bag has to be loaded before its base can be judged, so requests for it are allowed;
        // one to any other path would mean the configuration request went out after all.
        for (size_t i = sent; i < store.requests().size(); ++i) EXPECT_EQ(store.requests()[i].path, "/bag");
    }
}
