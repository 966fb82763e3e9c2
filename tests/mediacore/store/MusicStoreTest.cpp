/*
 * Runs the store client against the fixture's fake store and checks its requests, its cache, its
 * broadcasts and the services it installs. `fetch` queues one request, spins the main run loop
 * until the completion fires and returns the number in the response. The caching tests compare two
 * such numbers, so they rely on the fake store giving a new number to each request it really
 * serves. The client is a single shared object: the tests create it, and the fixture's destructor
 * destroys it.
 */
#include "mediacore/net/LMCookies.h"
#include "mediacore/store/MusicStore.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVLockdown.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

class MusicStoreTest : public FakeStoreTest {
protected:
    // Runs also when a failed ASSERT has ended the test early, and after a test that destroyed the
    // client itself, so MusicStoreDestroy has to bear being called with no client.
    ~MusicStoreTest() override { MusicStoreDestroy(); }

    // The "answer" number of one GET through the store client; -1 when it failed.
    int64_t fetch(MusicStore* client, const std::string& url) {
        MusicStoreRequest request;
        EXPECT_EQ(MusicStoreRequestInit(&request), kLMNoErr);
        bool done = false;
        request.refcon = &done;
        // The lambda captures nothing and reaches `done` through refcon, which therefore has to be
        // set before the request is queued.
        request.completion = [](MusicStoreRequest* r) { *static_cast<bool*>(r->refcon) = true; };
        EXPECT_EQ(MusicStore::enqueueURLRequest(client, url.c_str(), nullptr, &request), kLMNoErr);
        EXPECT_TRUE(spinMainUntil([&] { return done; }));
        // The result is read before the release below gives up the request's contents.
        int64_t answer = request.status == kLMNoErr ? request.result["answer"].intValue() : -1;
        MusicStoreRequestRelease(&request);
        return answer;
    }
};

TEST_F(MusicStoreTest, OneStoreClientAnswersTheStoreServices) {
    MusicStore* client = MusicStoreCreate(nullptr);
    ASSERT_TRUE(client);
    // A second create hands back the existing client, so creating is also a way to get at it.
    EXPECT_EQ(MusicStoreCreate(nullptr), client);
    EXPECT_EQ(MusicStore::sharedStore(), client);
    EXPECT_EQ(MusicStoreGetSiteMode(nullptr), kMusicStoreSiteModeNormal);
    EXPECT_EQ(MusicStoreCopyUniqueDeviceID(), pf::Value(QVLockdown::sharedInstance()->copyDeviceGUID()));

    QVURLBagVerifier* installed = nullptr;
    EXPECT_EQ(SecurityFrameworkMusicStoreSecurityCreate(nullptr), kLMParamErr);
    EXPECT_EQ(LMStoreSecurityCreate(&installed), kLMNoErr);
    EXPECT_EQ(installed, &verifier);

    // A key the bag does not have gives a null value, while a known one gives the URL the bag
    // lists for it.
    EXPECT_TRUE(MusicStore::createURLRequest(client, "no-such-key").isNull());
    EXPECT_EQ(MusicStore::createURLRequest(client, "lookup").stringValue(), store.url("/lookup"));

    MusicStoreDestroy();
    EXPECT_FALSE(MusicStore::sharedStore());
    // The built-in services answer again.
    EXPECT_NE(MusicStoreCopyUniqueDeviceID(), pf::Value(QVLockdown::sharedInstance()->copyDeviceGUID()));
}

TEST_F(MusicStoreTest, QueuedRequestsCompleteOnceAndMissingArgumentsAreRefused) {
    MusicStore* client = MusicStoreCreate(nullptr);
    MusicStoreRequest request;
    ASSERT_EQ(MusicStoreRequestInit(&request), kLMNoErr);
    // Each of the four calls lacks one argument: no URL, an empty URL, no client, no request. A
    // refusal leaves the request usable, as the same one is queued for real below.
    EXPECT_EQ(MusicStore::enqueueURLRequest(client, nullptr, nullptr, &request), kLMParamErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(client, "", nullptr, &request), kLMParamErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(nullptr, store.url("/echo").c_str(), nullptr, &request), kLMParamErr);
    EXPECT_EQ(MusicStore::enqueueURLRequest(client, store.url("/echo").c_str(), nullptr, nullptr), kLMParamErr);

    // Static, so the lambda can count without a capture; set to 0 by hand because a static keeps
    // its value if the test is repeated in one process.
    static int completions;
    completions = 0;
    request.completion = [](MusicStoreRequest*) { ++completions; };
    ASSERT_EQ(MusicStore::enqueueURLRequest(client, store.url("/echo").c_str(), "https://referrer.example/", &request), kLMNoErr);
    ASSERT_TRUE(spinMainUntil([] { return completions > 0; }));
    // One more pass gives a second completion the chance to arrive; without it the count would be
    // read just as the first one came.
    pf::RunLoop::main()->runOnce(0.1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(request.status, kLMNoErr);
    EXPECT_EQ(request.result["path"].stringValue(), "/echo");
    // The queue has let go of its reference by now, and the one left is the caller's, dropped by
    // the release below.
    EXPECT_EQ(request.referenceCount.load(), 1);
    MusicStoreRequestRelease(&request);
}

TEST_F(MusicStoreTest, AStoreFrontChangeIsBroadcast) {
    MusicStore* client = MusicStoreCreate(nullptr);
    std::vector<LMFourCharCode> heard;
    LMMessageReceiverRecord receiver;
    ASSERT_EQ(LMMessageReceiverInitWithFunction(&receiver, [&](LMFourCharCode code, uintptr_t, uintptr_t, uintptr_t) { heard.push_back(code); }), kLMNoErr);
    ASSERT_EQ(LMMessageSenderAddReceiver(client->broadcaster(), &receiver), kLMNoErr);
    QVDevice::currentDevice()->setStoreFrontIdentifier("143443-4,29");
    // The broadcast may come from a later run-loop pass, so the test waits for it.
    ASSERT_TRUE(spinMainUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard.front(), kMusicStoreStoreFrontChanged);
    // The current device is shared by the whole process, so the store front is cleared again.
    QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
    LMMessageReceiverDispose(&receiver);
}

TEST_F(MusicStoreTest, ResponsesAreCachedOnlyWhileTheirHeadersAllowIt) {
    MusicStore* client = MusicStoreCreate(nullptr);
    ASSERT_TRUE(client);
    struct Case {
        // Percent-encoded, as the header value travels inside a query: max-age%3D60%2C%20no-cache
        // stands for "max-age=60, no-cache".
        const char* query;
        bool cached;
    } cases[] = {
        {"cache=max-age%3D3600", true},
        {"cache=public%2C%20max-age%3D300", true},
        {"cache=max-age%3D3600&vary=Accept-Encoding", true},
        {"cache=max-age%3D3600&vary=Cookie", false},
        {"cache=max-age%3D3600&vary=%2A", false},
        {"cache=no-cache", false},
        {"cache=max-age%3D60%2C%20no-cache", false},
        {"other=1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string url = store.url(std::string("/cacheable?") + c.query);
        // Counted as a difference, since all rows ask the same path: each of the first three
        // should add one request, the fourth two.
        size_t before = store.requestsTo("/cacheable").size();
        int64_t first = fetch(client, url);
        int64_t second = fetch(client, url);
        // Rules out the -1 of a failed fetch: two failures would be equal and pass for a cache hit
        // in the next check.
        ASSERT_GT(first, 0);
        EXPECT_EQ(second == first, c.cached);
        EXPECT_EQ(store.requestsTo("/cacheable").size() - before, c.cached ? 1u : 2u);
    }
    // Another URL is never answered from a neighbour's entry.
    EXPECT_NE(fetch(client, store.url("/cacheable?cache=max-age%3D3600&x=2")),
              fetch(client, store.url("/cacheable?cache=max-age%3D3600")));
}

TEST_F(MusicStoreTest, ACachedResponseIsNotReplayedToAnotherSessionOrAfterTheClientStops) {
    MusicStore* client = MusicStoreCreate(nullptr);
    ASSERT_TRUE(client);
    std::string url = store.url("/cacheable?cache=max-age%3D3600");
    std::string cookieName = MusicStoreCopySessionCookieName();
    LMCookieStoreFromResponse(pf::Value::dictionary({{"Set-Cookie", cookieName + "=A; Path=/; Secure"}}), url);
    int64_t first = fetch(client, url);
    EXPECT_EQ(fetch(client, url), first);
    // Another account signs in: its answers are its own.
    LMCookieStoreFromResponse(pf::Value::dictionary({{"Set-Cookie", cookieName + "=B; Path=/; Secure"}}), url);
    // The URL is the same and only the session cookie went from A to B, so a cache that looked at
    // the URL alone would give `first` again.
    int64_t second = fetch(client, url);
    EXPECT_NE(second, first);
    EXPECT_EQ(fetch(client, url), second);
    // Max-Age=0 expires the cookie, which ends session B.
    LMCookieStoreFromResponse(pf::Value::dictionary({{"Set-Cookie", cookieName + "=B; Path=/; Secure; Max-Age=0"}}), url);

    // The old pointer is dead after this, so `client` is taken anew; the new client must not know
    // the answer its predecessor kept.
    MusicStoreDestroy();
    client = MusicStoreCreate(nullptr);
    ASSERT_TRUE(client);
    EXPECT_NE(fetch(client, url), second);
}

}  // namespace
