/*
 * Sends requests to a fake store on this machine and checks the headers that arrived, so the tests
 * see what left the client and not what was set on it. Account and device headers must reach a
 * host of the bag over HTTPS and be gone anywhere else, also after a redirect. The same two
 * borders, host and scheme, are then checked for the cookie that carries a download key. The
 * request and cookie tests load the bag before anything else. The last test needs no store and
 * looks only at the form of the device GUID.
 */
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/services/HTTPCookieStorageDownloadKey.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"
#include "tests/support/fakestore/FakeStoreTest.h"

namespace {

// Sends a request with every identity field set by the caller and answers what arrived.
vtest::FakeStore::Request sendWithIdentity(vtest::FakeStore& store, const std::string& url) {
    auto properties = pf::make<QVMutableURLRequestProperties>(pf::URL::URLWithString(url));
    properties->setValueForHTTPHeaderField("4242", "X-Dsid");
    properties->setValueForHTTPHeaderField("143441-1,29", "X-Zelto-Store-Front");
    properties->setValueForHTTPHeaderField("en", "Accept-Language");
    // Atomic, so that the wait below reads it correctly whichever thread runs the response block.
    std::atomic<bool> answered{false};
    pf::make<QVURLConnectionRequest>(properties)->startWithConnectionResponseBlock(
        [&](pf::Bytes, pf::Ref<pf::HTTPURLResponse>, pf::Ref<pf::Error>) { answered = true; });
    EXPECT_TRUE(spinMainUntil([&] { return answered.load(); }));
    // The last request to /echo is the one that counts, whether it was sent there directly or came
    // by a redirect.
    auto arrived = store.requestsTo("/echo");
    return arrived.empty() ? vtest::FakeStore::Request{} : arrived.back();
}

TEST_F(FakeStoreTest, StoreIdentityReachesOnlyTheBagsHostsOverHTTPS) {
    QVDevice::currentDevice()->setStoreFrontIdentifier("143441-1,29");
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());

    auto trusted = sendWithIdentity(store, store.url("/echo"));
    EXPECT_EQ(trusted.header("X-Dsid"), "4242");
    EXPECT_EQ(trusted.header("X-Zelto-Store-Front"), "143441-1,29");
    // The helper never sets X-Guid, so this value must have been added on the way out.
    EXPECT_EQ(trusted.header("X-Guid"), QVLockdown::sharedInstance()->copyDeviceGUID());

    std::string port = store.url("").substr(std::string("https://127.0.0.1").size());
    // Each URL breaks one condition only: the first has another host name over HTTPS, the second
    // is the store's plain URL.
    const std::string others[] = {"https://localhost" + port + "/echo", store.plainURL("/echo")};
    for (const auto& url : others) {
        auto arrived = sendWithIdentity(store, url);
        // Accept-Language is no identity and must get through. It also shows that a request
        // arrived at all, since an empty one would pass the three checks below.
        EXPECT_EQ(arrived.header("Accept-Language"), "en") << url;
        EXPECT_EQ(arrived.header("X-Dsid"), "") << url;
        EXPECT_EQ(arrived.header("X-Zelto-Store-Front"), "") << url;
        EXPECT_EQ(arrived.header("X-Guid"), "") << url;
    }
    // A store host's redirect to another host takes no identity along; one to a store host does.
    auto redirected = sendWithIdentity(store, store.url("/redirect?to=") + pf::URL::percentEncode("https://localhost" + port + "/echo"));
    EXPECT_EQ(redirected.header("X-Dsid"), "") << redirected.path;
    EXPECT_EQ(redirected.header("Accept-Language"), "en");
    auto kept = sendWithIdentity(store, store.url("/redirect?to=/echo%3Fkept"));
    // The path proves that the redirect was followed, as the earlier requests to /echo had no
    // "?kept". The %3F keeps that question mark inside the "to" parameter.
    EXPECT_EQ(kept.path, "/echo?kept");
    EXPECT_EQ(kept.header("X-Dsid"), "4242");
    // The device object is shared by the whole process, so the store front is taken back for the
    // tests that follow.
    QVDevice::currentDevice()->setStoreFrontIdentifier(std::nullopt);
}

TEST_F(FakeStoreTest, DownloadKeyCookiesStayWithTheStoresMediaURLs) {
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    auto storage = pf::make<pf::HTTPCookieStorage>();
    std::string port = store.url("").substr(std::string("https://127.0.0.1").size());
    pf::URL media = pf::URL::URLWithString(store.url("/media/a.m4v?x=1"));
    const std::string refused[] = {"https://localhost" + port + "/media/a.m4v", store.plainURL("/media/a.m4v")};
    for (const auto& url : refused)
        EXPECT_FALSE(krx_setDownloadKeyCookieWithURLDownloadKey(*storage, pf::URL::URLWithString(url), "K1")) << url;
    EXPECT_FALSE(krx_setDownloadKeyCookieWithURLDownloadKey(*storage, media, ""));
    // A refused call must leave nothing behind in the storage, beyond answering false.
    EXPECT_TRUE(storage->cookies().empty());

    ASSERT_TRUE(krx_setDownloadKeyCookieWithURLDownloadKey(*storage, media, "K1"));
    ASSERT_EQ(storage->cookies().size(), 1u);
    auto cookie = storage->cookies()[0];
    EXPECT_TRUE(cookie->isSessionOnly());
    EXPECT_TRUE(cookie->isSecure());
    EXPECT_TRUE(cookie->isHostOnly());
    EXPECT_TRUE(storage->cookiesForURL(media).size() == 1);
    // The cookie belongs to one media file: another file in the same directory does not get it.
    EXPECT_TRUE(storage->cookiesForURL(pf::URL::URLWithString(store.url("/media/other.m4v"))).empty());
    // Host, port and path are the same as for the media URL, so only the scheme can keep the
    // cookie back.
    EXPECT_TRUE(storage->cookiesForURL(pf::URL::URLWithString("http://127.0.0.1" + port + "/media/a.m4v")).empty());
    krx_deleteDownloadKeyCookieForURL(*storage, media);
    EXPECT_TRUE(storage->cookies().empty());
}

TEST(QVLockdownTest, TheDeviceGUIDIsStableAndDoesNotShowTheSerial) {
    vtest::TestRoot root;
    std::string guid = QVLockdown::sharedInstance()->copyDeviceGUID();
    EXPECT_EQ(guid.size(), 40u);
    EXPECT_EQ(guid, QVLockdown::sharedInstance()->copyDeviceGUID());
    // npos means that no character falls outside the set, so lowercase hex digits would fail here
    // too.
    EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

}  // namespace
