#include "platform/foundation/HTTPCookie.h"
#include "platform/base/Format.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/prefs/Keychain.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using pf::HTTPCookie;
using pf::HTTPCookieStorage;
using pf::Ref;
using pf::URL;

URL url(const char* text) { return URL::URLWithString(text); }

// The box root's keychain as a new object over its files: nothing of an earlier one is kept.
Ref<pf::Keychain> keychainOfTheRoot() {
    Ref<pf::Keychain> shared = pf::Keychain::sharedInstance();
    return pf::make<pf::Keychain>(shared->path(), shared->keyPath());
}

std::vector<std::string> namesAndValues(const HTTPCookieStorage& storage) {
    std::vector<std::string> out;
    for (const Ref<HTTPCookie>& cookie : storage.cookies()) out.push_back(cookie->name() + "=" + cookie->value());
    return out;
}

TEST(HTTPCookie, ParsesSetCookieFieldsWithDomainAndPathRules) {
    struct Case {
        const char* from;
        const char* field;
        const char* domain;  // nullptr: the cookie is refused
        const char* path;
    };
    const Case cases[] = {
        {"http://www.example.com/a/b/page", "id=1", "www.example.com", "/a/b"},
        {"http://www.example.com/page", "id=1", "www.example.com", "/"},
        {"http://www.example.com", "id=1", "www.example.com", "/"},
        {"http://www.example.com/a/", "id= spaced value ; Path=/x", "www.example.com", "/x"},
        {"http://www.example.com/a/b/c", "id=1; Path=relative", "www.example.com", "/a/b"},
        {"http://www.example.com/", "id=1; Domain=example.com", ".example.com", "/"},
        {"http://www.example.com/", "id=1; domain=.EXAMPLE.com", ".example.com", "/"},
        {"http://example.com/", "id=1; Domain=example.com", ".example.com", "/"},
        {"http://www.example.com/", "id=1; Domain=other.com", nullptr, nullptr},
        {"http://www.example.com/", "id=1; Domain=ample.com", nullptr, nullptr},
        {"http://www.example.com/", "id=1; Domain=com", nullptr, nullptr},
        {"http://example.com/", "id=1; Domain=sub.example.com", nullptr, nullptr},
        {"http://10.0.0.5/", "id=1; Domain=0.0.5", nullptr, nullptr},
        {"http://10.0.0.5/", "id=1", "10.0.0.5", "/"},
        {"http://www.example.com/", "novalue", nullptr, nullptr},
        {"http://www.example.com/", "=1", nullptr, nullptr},
        {"http://www.example.com/", "id=1; Secure", nullptr, nullptr},  // secure from plain http
        {"https://www.example.com/", "id=1; Secure", "www.example.com", "/"},
        {"file:///tmp/x", "id=1", nullptr, nullptr},
    };
    pf::Date now = pf::Date::now();
    for (const auto& c : cases) {
        Ref<HTTPCookie> cookie = HTTPCookie::cookieWithSetCookieString(c.field, url(c.from), now);
        if (!c.domain) {
            EXPECT_FALSE(cookie) << c.from << " " << c.field;
            continue;
        }
        ASSERT_TRUE(cookie) << c.from << " " << c.field;
        EXPECT_EQ(cookie->domain(), c.domain) << c.field;
        EXPECT_EQ(cookie->path(), c.path) << c.field;
    }
    Ref<HTTPCookie> spaced =
        HTTPCookie::cookieWithSetCookieString("id= spaced value ; Path=/x", url("http://h.com/"), now);
    EXPECT_EQ(spaced->value(), "spaced value");
    EXPECT_FALSE(HTTPCookie::cookieWithSetCookieString(std::string(5000, 'x') + "=1", url("http://h.com/"), now));
}

TEST(HTTPCookie, MaxAgeWinsOverExpiresAndZeroHasExpired) {
    pf::Date now = pf::Date::now();
    URL from = url("http://h.example.com/");
    Ref<HTTPCookie> both = HTTPCookie::cookieWithSetCookieString(
        "a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Max-Age=60", from, now);
    ASSERT_TRUE(both && both->expiresDate());
    EXPECT_DOUBLE_EQ(both->expiresDate()->timeIntervalSinceDate(now), 60);

    Ref<HTTPCookie> dated = HTTPCookie::cookieWithSetCookieString("a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT", from, now);
    ASSERT_TRUE(dated && dated->expiresDate());
    EXPECT_EQ(*dated->expiresDate(), *pf::Date::fromRFC1123("Wed, 09 Jun 2100 10:18:14 GMT"));

    EXPECT_TRUE(HTTPCookie::cookieWithSetCookieString("a=1; Max-Age=0", from, now)->isExpiredAt(now));
    EXPECT_TRUE(HTTPCookie::cookieWithSetCookieString("a=1; Max-Age=-5", from, now)->isExpiredAt(now));
    // A malformed Max-Age or Expires is ignored, leaving a session cookie.
    EXPECT_TRUE(HTTPCookie::cookieWithSetCookieString("a=1; Max-Age=10s; Expires=soon", from, now)->isSessionOnly());
}

TEST(HTTPCookie, ReadsExpiryDatesInTheFormsServersWrite) {
    const double expected = 784111777;  // 1994-11-06 08:49:37 UTC
    const char* accepted[] = {
        "Sun, 06 Nov 1994 08:49:37 GMT",
        "Sunday, 06-Nov-94 08:49:37 GMT",
        "Sun Nov  6 08:49:37 1994",
        "Sun, 06-Nov-1994 08:49:37 GMT",
        "06 nov 1994 8:49:37",
    };
    URL from = url("http://h.com/");
    for (const char* date : accepted) {
        Ref<HTTPCookie> cookie = HTTPCookie::cookieWithSetCookieString(std::string("a=1; Expires=") + date, from);
        ASSERT_TRUE(cookie && cookie->expiresDate()) << date;
        EXPECT_EQ(cookie->expiresDate()->timeIntervalSince1970(), expected) << date;
    }
    const char* refused[] = {"tomorrow", "Sun, 06 Nov 1994", "Sun, 31 Feb 1994 08:49:37 GMT",
                             "Sun, 06 Nov 1994 25:49:37 GMT", "Sun, 06 Nov 1500 08:49:37 GMT"};
    for (const char* date : refused)
        EXPECT_TRUE(HTTPCookie::cookieWithSetCookieString(std::string("a=1; Expires=") + date, from)->isSessionOnly())
            << date;
}

TEST(HTTPCookie, SplitsSetCookieValuesFoldedIntoOneField) {
    pf::HTTPHeaderFields fields = pf::HTTPHeaderFields::fromDictionary(pf::Value::dictionary(
        {{"Set-Cookie", "a=1; Expires=Wed, 09 Jun 2100 10:18:14 GMT; Path=/, b=2, c=x,y; Path=/c"}}));
    std::vector<Ref<HTTPCookie>> cookies =
        HTTPCookie::cookiesWithResponseHeaderFieldsForURL(fields, url("http://h.com/"));
    ASSERT_EQ(cookies.size(), 3u);
    EXPECT_EQ(cookies[0]->name(), "a");
    ASSERT_TRUE(cookies[0]->expiresDate());
    EXPECT_EQ(cookies[1]->name(), "b");
    EXPECT_EQ(cookies[2]->value(), "x,y");
    EXPECT_EQ(cookies[2]->path(), "/c");
}

TEST(HTTPCookieStorage, SendsCookiesByDomainPathAndScheme) {
    auto storage = pf::make<HTTPCookieStorage>();
    pf::HTTPHeaderFields fields;
    fields.add("Set-Cookie", "host=1");
    fields.add("Set-Cookie", "wide=2; Domain=example.com");
    fields.add("Set-Cookie", "deep=3; Path=/docs");
    fields.add("Set-Cookie", "safe=4; Secure");
    storage->setCookies(HTTPCookie::cookiesWithResponseHeaderFieldsForURL(fields, url("https://www.example.com/")));
    ASSERT_EQ(storage->cookies().size(), 4u);

    struct Case { const char* to; const char* header; };
    const Case cases[] = {
        {"https://www.example.com/", "host=1; wide=2; safe=4"},
        {"http://www.example.com/", "host=1; wide=2"},
        {"https://www.example.com/docs/a", "deep=3; host=1; wide=2; safe=4"},
        {"https://www.example.com/docs", "deep=3; host=1; wide=2; safe=4"},
        {"https://www.example.com/docsx", "host=1; wide=2; safe=4"},
        {"http://api.example.com/", "wide=2"},
        {"http://example.com/", "wide=2"},
        {"http://WWW.EXAMPLE.COM/", "host=1; wide=2"},
        {"http://badexample.com/", nullptr},
        {"http://example.org/", nullptr},
    };
    for (const auto& c : cases) {
        std::optional<std::string> header = storage->cookieHeaderForURL(url(c.to));
        if (c.header)
            EXPECT_EQ(header, c.header) << c.to;
        else
            EXPECT_EQ(header, std::nullopt) << c.to;
    }
}

TEST(HTTPCookieStorage, ReplacesByNameDomainAndPathAndDropsExpired) {
    auto storage = pf::make<HTTPCookieStorage>();
    URL from = url("http://h.example.com/");
    pf::Date now = pf::Date::now();
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=1", from, now));
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=1; Path=/other", from, now));
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=2", from, now.dateByAddingTimeInterval(5)));
    ASSERT_EQ(storage->cookies().size(), 2u);
    EXPECT_EQ(storage->cookieHeaderForURL(from), "a=2");
    // The replacement keeps the first cookie's creation date.
    for (const auto& cookie : storage->cookies())
        EXPECT_EQ(cookie->creationDate(), now);

    // Max-Age=0 deletes the stored cookie, as does one that ran out while stored.
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=3; Max-Age=0", from, now));
    EXPECT_EQ(storage->cookieHeaderForURL(from), std::nullopt);
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("b=1; Max-Age=10", from, now.dateByAddingTimeInterval(-60)));
    EXPECT_EQ(storage->cookieHeaderForURL(from), std::nullopt);
    EXPECT_EQ(storage->cookies().size(), 1u);  // only a=1 on /other is left
}

TEST(HTTPCookieStorage, KeepsPersistentCookiesThroughAValue) {
    auto storage = pf::make<HTTPCookieStorage>();
    pf::Date now = pf::Date::now();
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("session=1", url("http://a.com/"), now));
    storage->setCookie(HTTPCookie::cookieWithSetCookieString(
        "kept=2; Max-Age=3600; Domain=a.com; Path=/p; Secure; HttpOnly", url("https://www.a.com/"), now));
    pf::Value saved = storage->persistentCookiesValue();
    ASSERT_EQ(saved.count(), 1u);

    pf::Value withJunk = saved;
    withJunk.append(pf::Value::dictionary({{"Name", "noDomain"}, {"Value", "x"}}));
    withJunk.append("not a dictionary");
    auto restored = pf::make<HTTPCookieStorage>();
    restored->addCookiesFromValue(withJunk);
    ASSERT_EQ(restored->cookies().size(), 1u);
    Ref<HTTPCookie> cookie = restored->cookies()[0];
    EXPECT_EQ(cookie->name(), "kept");
    EXPECT_EQ(cookie->domain(), ".a.com");
    EXPECT_FALSE(cookie->isHostOnly());
    EXPECT_EQ(cookie->path(), "/p");
    EXPECT_TRUE(cookie->isSecure());
    EXPECT_TRUE(cookie->isHTTPOnly());
    EXPECT_EQ(cookie->expiresDate(), storage->cookies()[1]->expiresDate());
    EXPECT_EQ(restored->cookieHeaderForURL(url("https://x.a.com/p/q")), "kept=2");
}

TEST(HTTPCookieStorage, EvictsTheOldestCookiesOfACrowdedDomain) {
    auto storage = pf::make<HTTPCookieStorage>();
    pf::Date start = pf::Date::now();
    for (int i = 0; i < int(HTTPCookieStorage::kMaximumCookiesPerDomain) + 5; ++i)
        storage->setCookie(HTTPCookie::cookieWithSetCookieString("c" + std::to_string(i) + "=1",
                                                                 url("http://x.crowded.com/"),
                                                                 start.dateByAddingTimeInterval(i)));
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("other=1", url("http://quiet.com/"), start));
    std::vector<Ref<HTTPCookie>> all = storage->cookies();
    EXPECT_EQ(all.size(), HTTPCookieStorage::kMaximumCookiesPerDomain + 1);
    EXPECT_EQ(storage->cookieHeaderForURL(url("http://quiet.com/")), "other=1");
    for (const auto& cookie : all) EXPECT_NE(cookie->name(), "c0");
}

// Records the change notifications of one storage: on which thread each came, and what the
// storage held by then.
struct ChangeRecorder {
    explicit ChangeRecorder(const Ref<HTTPCookieStorage>& storage) : storage(storage) {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            pf::kHTTPCookieStorageCookiesChangedNotification, storage.get(), nullptr, [this](pf::Notification* n) {
                std::lock_guard lock(mutex);
                threads.push_back(std::this_thread::get_id());
                counts.push_back(this->storage->cookies().size());  // the storage is readable here
                EXPECT_EQ(n->object(), this->storage.get());
            });
    }
    ~ChangeRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(token.get()); }
    std::vector<size_t> seen() {
        std::lock_guard lock(mutex);
        return counts;
    }

    Ref<HTTPCookieStorage> storage;
    Ref<pf::Object> token;
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<size_t> counts;
};

TEST(HTTPCookieStorage, PostsEachChangeOnTheChangingThread) {
    auto storage = pf::make<HTTPCookieStorage>();
    auto other = pf::make<HTTPCookieStorage>();
    ChangeRecorder recorder(storage);
    URL from = url("http://h.example.com/");
    pf::Date now = pf::Date::now();

    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=1", from, now));
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=2", from, now));  // replaced
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("gone=1; Max-Age=0", from, now));  // nothing to remove
    storage->setCookie(nullptr);
    storage->deleteCookie(*HTTPCookie::cookieWithSetCookieString("unknown=1", from, now));
    other->setCookie(HTTPCookie::cookieWithSetCookieString("b=1", from, now));  // another storage's change
    EXPECT_EQ(recorder.seen(), (std::vector<size_t>{1, 1}));

    std::thread::id changer;
    std::thread([&] {
        changer = std::this_thread::get_id();
        storage->setCookie(HTTPCookie::cookieWithSetCookieString("b=1", from, now));
    }).join();
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("a=3; Max-Age=0", from, now));  // removes a
    storage->deleteCookie(*HTTPCookie::cookieWithSetCookieString("b=1", from, now));
    storage->removeAllCookies();  // already empty
    EXPECT_EQ(recorder.seen(), (std::vector<size_t>{1, 1, 2, 1, 0}));
    EXPECT_EQ(recorder.threads[2], changer);
    EXPECT_EQ(recorder.threads[0], std::this_thread::get_id());

    storage->setCookie(HTTPCookie::cookieWithSetCookieString("c=1", from, now));
    storage->removeAllCookies();
    EXPECT_EQ(recorder.seen().size(), 7u);
    EXPECT_EQ(recorder.seen().back(), 0u);
}

TEST(HTTPCookie, DescriptionsNeverCarryTheValue) {
    Ref<HTTPCookie> cookie = HTTPCookie::cookieWithSetCookieString(
        "session=s3cr3t-token; Path=/", url("https://www.example.com/"), pf::Date::now());
    ASSERT_TRUE(cookie);
    std::string text = pf::format("%@", cookie);
    EXPECT_EQ(text.find("s3cr3t-token"), std::string::npos) << text;
    EXPECT_NE(text.find("session"), std::string::npos) << text;
    EXPECT_NE(text.find("www.example.com"), std::string::npos) << text;
}

}  // namespace

TEST(HTTPCookie, NoCookieCoversAPublicSuffix) {
    URL site = URL::URLWithString("http://www.example.co.uk/");
    struct Case { const char* field; const char* domain; } cases[] = {
        {"a=1; Domain=co.uk", nullptr},
        {"a=1; Domain=.uk", nullptr},
        {"a=1; Domain=example.co.uk", ".example.co.uk"},
    };
    for (const Case& c : cases) {
        Ref<HTTPCookie> cookie = HTTPCookie::cookieWithSetCookieString(c.field, site);
        if (!c.domain) {
            EXPECT_EQ(cookie, nullptr) << c.field;
        } else {
            ASSERT_NE(cookie, nullptr) << c.field;
            EXPECT_EQ(cookie->domain(), c.domain);
        }
    }
    EXPECT_EQ(HTTPCookie::cookieWithProperties(pf::Value::dictionary({{pf::PFHTTPCookieName, "a"},
                                                                       {pf::PFHTTPCookieValue, "1"},
                                                                       {pf::PFHTTPCookieDomain, ".co.uk"},
                                                                       {pf::PFHTTPCookiePath, "/"}})),
              nullptr);
}

namespace {

TEST(HTTPCookieStorage, AKeptStorageHandsItsPersistentCookiesToTheNextOneAndNeverItsSessionOnes) {
    vtest::TestRoot root;
    pf::Date now = pf::Date::now();
    {
        auto first = pf::make<HTTPCookieStorage>(keychainOfTheRoot());
        EXPECT_TRUE(first->cookies().empty());
        first->setCookie(HTTPCookie::cookieWithSetCookieString("older=1; Max-Age=3600", url("http://a.com/"),
                                                               now.dateByAddingTimeInterval(-10)));
        first->setCookie(HTTPCookie::cookieWithSetCookieString("session=s3ss", url("http://a.com/"), now));
        first->setCookie(HTTPCookie::cookieWithSetCookieString(
            "identity=s3cr3t; Max-Age=86400; Domain=a.com; Secure; HttpOnly", url("https://www.a.com/"), now));
        first->setCookie(HTTPCookie::cookieWithSetCookieString("gone=1; Max-Age=3600", url("http://a.com/"), now));
        first->deleteCookie(*HTTPCookie::cookieWithSetCookieString("gone=1", url("http://a.com/"), now));
        first->synchronize();
    }
    auto second = pf::make<HTTPCookieStorage>(keychainOfTheRoot());
    ASSERT_EQ(namesAndValues(*second), (std::vector<std::string>{"older=1", "identity=s3cr3t"}));
    EXPECT_EQ(second->cookieHeaderForURL(url("https://x.a.com/")), "identity=s3cr3t");
    EXPECT_TRUE(second->cookies()[1]->isSecure() && second->cookies()[1]->isHTTPOnly());

    // The cookies are secrets: the keychain's file is encrypted and nothing else was written.
    auto keychain = pf::Keychain::sharedInstance();
    std::string onDisk = pf::readTextFile(keychain->path()).value_or("");
    EXPECT_FALSE(onDisk.empty());
    EXPECT_EQ(onDisk.find("s3cr3t"), std::string::npos);

    // Removing every cookie is kept too.
    second->removeAllCookies();
    second->synchronize();
    EXPECT_TRUE(pf::make<HTTPCookieStorage>(keychainOfTheRoot())->cookies().empty());
}

TEST(HTTPCookieStorage, AnUnreadableKeptListIsSetAsideWithALogLineAndTheStorageStartsEmpty) {
    vtest::TestRoot root;
    LogCapture log({kKRXSystemLog});
    const std::string junk = "not a property list";
    pf::KeychainItem item;
    item.service = HTTPCookieStorage::kKeychainService;
    item.account = HTTPCookieStorage::kKeychainAccount;
    item.secret.assign(junk.begin(), junk.end());
    ASSERT_TRUE(pf::Keychain::sharedInstance()->addItem(item));

    auto storage = pf::make<HTTPCookieStorage>(keychainOfTheRoot());
    EXPECT_TRUE(storage->cookies().empty());
    pf::KeychainQuery aside;
    aside.service = HTTPCookieStorage::kKeychainService;
    aside.account = HTTPCookieStorage::kSetAsideAccount;
    std::optional<pf::KeychainItem> kept = pf::Keychain::sharedInstance()->findItem(aside);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->secret.begin(), kept->secret.end()), junk);
    EXPECT_EQ(log.linesOf(kKRXSystemLog),
              std::vector<std::string>{"Cookies: set aside the unreadable kept cookies; starting without them"});

    // The next cookie is kept in a readable list again.
    storage->setCookie(HTTPCookie::cookieWithSetCookieString("id=1; Max-Age=3600", url("http://a.com/"), pf::Date::now()));
    storage->synchronize();
    EXPECT_EQ(namesAndValues(*pf::make<HTTPCookieStorage>(keychainOfTheRoot())), std::vector<std::string>{"id=1"});
}

// The box's own storage, filled by the box's URL loading from a server's answer.
TEST(HTTPCookieStorage, TheSharedStorageKeepsWhatServersSetForTheNextRunOfTheBox) {
    vtest::TestRoot root;
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.headers = {{"Set-Cookie", "login=abc; Max-Age=86400; Path=/"}, {"Set-Cookie", "visit=1; Path=/"}};
        return reply;
    });
    auto shared = HTTPCookieStorage::sharedHTTPCookieStorage();
    EXPECT_TRUE(shared->cookies().empty()) << "a new root starts without cookies";
    Ref<pf::HTTPURLResponse> response;
    Ref<pf::Error> error;
    ASSERT_TRUE(pf::URLLoader::sharedLoader()->sendSynchronousRequest(pf::URLRequest(url(server.url("/").c_str())),
                                                                      &response, &error));
    EXPECT_EQ(namesAndValues(*shared), (std::vector<std::string>{"login=abc", "visit=1"}));
    shared->synchronize();
    EXPECT_EQ(namesAndValues(*pf::make<HTTPCookieStorage>(keychainOfTheRoot())), std::vector<std::string>{"login=abc"});
    shared->removeAllCookies();
    shared->synchronize();
}

}  // namespace
