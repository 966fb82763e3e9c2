#include "Duzuraz/HttpCookieManager.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeHost.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using pf::Date;
using pf::HTTPCookie;
using pf::Ref;

Date utc(const char* iso) { return *Date::fromISO8601(iso); }

// The shared store emptied, and the facade's API host a test server's.
class HttpCookieManagerTest : public ::testing::Test {
protected:
    HttpCookieManagerTest() {
        store->removeAllCookies();
        previousHost = facade->apiServerHostname();
        facade->setApiServerHostname(std::string("127.0.0.1:8443"));
    }
    ~HttpCookieManagerTest() override {
        store->removeAllCookies();
        facade->setApiServerHostname(previousHost);
    }

    // A cookie as a server of `url` sets it.
    void serverSets(const char* field, const char* url) {
        store->setCookie(HTTPCookie::cookieWithSetCookieString(field, pf::URL::URLWithString(url)));
    }

    Ref<pf::HTTPCookieStorage> store = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    Ref<HttpCookieManager> manager = HttpCookieManager::sharedInstance();
    std::optional<std::string> previousHost;
};

TEST_F(HttpCookieManagerTest, CookieStrings) {
    const Date now = utc("2026-03-01T12:00:00Z");
    struct Case {
        const char* text;
        const char* name = nullptr;  // nullptr: no cookie
        const char* value = nullptr;
        const char* domain = nullptr;
        const char* path = nullptr;
        const char* expires = nullptr;  // nullptr: a session cookie
    };
    const Case cases[] = {
        {" DuzurazId = abc ; Domain=duzuraz.com; Path=/", "DuzurazId", "abc", ".duzuraz.com", "/", nullptr},
        {"a=1; DOMAIN=.duzuraz.com", "a", "1", ".duzuraz.com", "/", nullptr},
        {"a=1;\r\n domain=api.duzuraz.com ;path=/x", "a", "1", ".api.duzuraz.com", "/x", nullptr},
        {"DuzurazId=abc=def; Domain=duzuraz.com", "DuzurazId", "abc=def", ".duzuraz.com", "/", nullptr},
        // Without a Domain, or with the API host's, the cookie is the API host's.
        {"a=1; Secure; HttpOnly", "a", "1", "127.0.0.1", "/", nullptr},
        {"a=1; Domain=127.0.0.1", "a", "1", ".127.0.0.1", "/", nullptr},
        {"a=", "a", "", "127.0.0.1", "/", nullptr},
        {"a=1; Expires=Wed, 21 Oct 2026 07:28:00 +0000", "a", "1", "127.0.0.1", "/", "2026-10-21T07:28:00Z"},
        {"a=1; Expires=Wed, 21 Oct 2026 09:28:00 +0200", "a", "1", "127.0.0.1", "/", "2026-10-21T07:28:00Z"},
        {"a=1; Expires=Wed Oct 21 07:28:00 +0000 2026", "a", "1", "127.0.0.1", "/", "2026-10-21T07:28:00Z"},
        {"a=1; Expires=Wednesday, 21-Oct-26 07:28:00 GMT", "a", "1", "127.0.0.1", "/", "2026-10-21T07:28:00Z"},
        {"a=1; Expires=Wed Oct 21 07:28:00 2026", "a", "1", "127.0.0.1", "/", "2026-10-21T07:28:00Z"},
        {"a=1; Max-Age=60", "a", "1", "127.0.0.1", "/", "2026-03-01T12:01:00Z"},
        {"a=1; Max-Age=60; Expires=Wed, 21 Oct 2026 07:28:00 +0000", "a", "1", "127.0.0.1", "/",
         "2026-03-01T12:01:00Z"},
        {"a=1; Max-Age=later; Expires=Wed, 21 Oct 2026 07:28:00 +0000", "a", "1", "127.0.0.1", "/",
         "2026-10-21T07:28:00Z"},
        {"a=1; Expires=soon", "a", "1", "127.0.0.1", "/", nullptr},
        {"a=1; Expires=Wed, 21 Oct 2026 07:28:00 +0000; Expires", "a", "1", "127.0.0.1", "/", nullptr},
        {"a=1; Domain=evil.test", nullptr},
        {"a=1; Domain=notduzuraz.com", nullptr},
        {"a=1; Domain=duzuraz.com.evil.test", nullptr},
        {"abc", nullptr},
        {"abc; Domain=duzuraz.com", nullptr},
        {"=abc", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Ref<HTTPCookie> cookie = manager->cookieWithString(c.text, now);
        if (!c.name) {
            EXPECT_EQ(cookie, nullptr);
            continue;
        }
        ASSERT_NE(cookie, nullptr);
        EXPECT_EQ(cookie->name(), c.name);
        EXPECT_EQ(cookie->value(), c.value);
        EXPECT_EQ(cookie->domain(), c.domain);
        EXPECT_EQ(cookie->path(), c.path);
        EXPECT_EQ(cookie->expiresDate(), c.expires ? std::optional<Date>(utc(c.expires)) : std::nullopt);
        // Identity cookies never travel in the clear nor reach a page's scripts.
        EXPECT_TRUE(cookie->isSecure());
        EXPECT_TRUE(cookie->isHTTPOnly());
    }
    EXPECT_TRUE(store->cookies().empty()) << "a cookie made from a string is not stored";

    // Stored, a cookie without a Domain goes to the API host over TLS only.
    manager->setCookie(manager->cookieWithString("DuzurazId=v%3D2; Path=/"));
    EXPECT_EQ(store->cookieHeaderForURL(pf::URL::URLWithString("https://127.0.0.1:8443/users/current")),
              "DuzurazId=v%3D2");
    EXPECT_EQ(store->cookieHeaderForURL(pf::URL::URLWithString("http://127.0.0.1:8443/users/current")),
              std::nullopt);
}

// A process running under a German locale and a zone east of UTC reads the expiry as in the C locale.
TEST_F(HttpCookieManagerTest, ExpiryReadsTheSameUnderAGermanLocale) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cookie-locale-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no German locale can be made here";
    }
    const char* previousLocPath = std::getenv("LOCPATH");
    const std::string savedLocPath = previousLocPath ? previousLocPath : "";
    const char* previousTZ = std::getenv("TZ");
    const std::string savedTZ = previousTZ ? previousTZ : "";
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    ::setenv("LOCPATH", folder.c_str(), 1);
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    // The C library keeps what it reads of a locale folder for the rest of the process; the leak
    // checker would count that as the test's.
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    if (german) std::locale::global(std::locale("de_DE.UTF-8"));
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif

    char weekday[32] = {};
    const std::time_t wednesday = 1792567680;  // 2026-10-21 07:28:00 UTC
    std::strftime(weekday, sizeof weekday, "%a", std::gmtime(&wednesday));
    Ref<HTTPCookie> httpDate = manager->cookieWithString("a=1; Expires=Wed, 21 Oct 2026 07:28:00 +0000");
    Ref<HTTPCookie> asctime = manager->cookieWithString("a=1; Expires=Wed Oct 21 07:28:00 2026");
    Ref<HTTPCookie> localised = manager->cookieWithString("a=1; Expires=Mi, 21 Okt 2026 07:28:00 +0000");

    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, savedLocale.c_str());
    previousLocPath ? ::setenv("LOCPATH", savedLocPath.c_str(), 1) : ::unsetenv("LOCPATH");
    previousTZ ? ::setenv("TZ", savedTZ.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
    std::filesystem::remove_all(folder);

    ASSERT_TRUE(german);
    EXPECT_EQ(std::string(weekday), "Mi") << "the locale was not in effect";
    ASSERT_TRUE(httpDate && asctime && localised);
    EXPECT_EQ(httpDate->expiresDate(), utc("2026-10-21T07:28:00Z"));
    EXPECT_EQ(asctime->expiresDate(), utc("2026-10-21T07:28:00Z"));
    EXPECT_EQ(localised->expiresDate(), std::nullopt);
}

TEST_F(HttpCookieManagerTest, FindsSetsAndDeletesByName) {
    EXPECT_EQ(manager->valueForKey("DuzurazId"), std::nullopt);
    EXPECT_EQ(manager->cookieForKey("DuzurazId"), nullptr);
    manager->setCookie(nullptr);
    EXPECT_TRUE(store->cookies().empty());

    // Whatever its domain and path, the oldest of a name is found first, and one goes per delete.
    serverSets("DuzurazId=first; Path=/", "https://api.duzuraz.com/");
    serverSets("DuzurazId=second; Path=/a; Domain=duzuraz.com", "https://www.duzuraz.com/");
    manager->setCookie(manager->cookieWithString("SecureDuzurazId=s; Path=/"));
    EXPECT_EQ(manager->valueForKey("DuzurazId"), "first");
    EXPECT_EQ(manager->cookieForKey("DuzurazId")->domain(), "api.duzuraz.com");
    EXPECT_EQ(manager->valueForKey("SecureDuzurazId"), "s");
    manager->deleteCookie("DuzurazId");
    EXPECT_EQ(manager->valueForKey("DuzurazId"), "second");
    manager->deleteCookie("DuzurazId");
    EXPECT_EQ(manager->valueForKey("DuzurazId"), std::nullopt);
    manager->deleteCookie("DuzurazId");
    EXPECT_EQ(manager->valueForKey("SecureDuzurazId"), "s");
}

TEST_F(HttpCookieManagerTest, DeleteAllCookiesTakesOnlyTheServicesCookies) {
    serverSets("a=1", "https://api.duzuraz.com/");
    serverSets("b=1; Domain=duzuraz.com", "https://www.duzuraz.com/");
    serverSets("c=1", "https://127.0.0.1:8443/");
    serverSets("other=1", "https://www.example.com/");
    serverSets("lookalike=1", "https://notduzuraz.com/");
    manager->deleteAllCookies();
    std::vector<std::string> left;
    for (const Ref<HTTPCookie>& cookie : store->cookies()) left.push_back(cookie->name());
    EXPECT_EQ(left, (std::vector<std::string>{"other", "lookalike"}));
}

// The client library drops the cookies through its host when the authentication goes; the box's
// host is the one that reaches the shared store.
TEST_F(HttpCookieManagerTest, TheBoxsHostDeletesTheServicesCookies) {
    serverSets("a=1", "https://api.duzuraz.com/");
    serverSets("other=1", "https://www.example.com/");
    DuzurazFacadeHost().deleteAllCookies();
    std::vector<std::string> left;
    for (const Ref<HTTPCookie>& cookie : store->cookies()) left.push_back(cookie->name());
    EXPECT_EQ(left, (std::vector<std::string>{"other"}));
}

// A restart of the box finds the service's identity cookies that carry an expiry; a cookie
// without one lived for the run only.
TEST_F(HttpCookieManagerTest, TheServicesIdentityCookiesOutliveARestartOfTheBox) {
    vtest::TestRoot box;
    manager->setCookie(manager->cookieWithString("DuzurazId=acct-1; Path=/; Expires=Fri, 21 Oct 2039 07:28:00 +0000"));
    manager->setCookie(
        manager->cookieWithString("SecureDuzurazId=acct-2; Path=/; Secure; Expires=Fri, 21 Oct 2039 07:28:00 +0000"));
    manager->setCookie(manager->cookieWithString("visit=1; Path=/"));
    store->synchronize();
    // The shared store meanwhile holds another root's cookies, so this root's are read back
    // from the keychain, as at the next start.
    {
        vtest::TestRoot elsewhere;
        EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), std::nullopt);
    }
    EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), std::optional<std::string>("acct-1"));
    EXPECT_EQ(manager->valueForKey(kSecureDuzurazIdKey), std::optional<std::string>("acct-2"));
    EXPECT_EQ(manager->valueForKey("visit"), std::nullopt);
}

TEST_F(HttpCookieManagerTest, EachChangeOfTheSharedStoreMarksTheFacadesCookies) {
    facade->setCookiesDirty(false);
    auto privateStore = pf::make<pf::HTTPCookieStorage>();
    privateStore->setCookie(manager->cookieWithString("a=1"));
    EXPECT_FALSE(facade->cookiesDirty()) << "another store's change is not the service's";

    manager->setCookie(manager->cookieWithString("a=1"));
    EXPECT_TRUE(facade->cookiesDirty());
    facade->setCookiesDirty(false);
    manager->deleteCookie("missing");
    EXPECT_FALSE(facade->cookiesDirty());
    // Cookies the URL loading stores from a reply count as well.
    serverSets("DuzurazId=new", "https://127.0.0.1:8443/");
    EXPECT_TRUE(facade->cookiesDirty());
    facade->setCookiesDirty(false);
    manager->deleteAllCookies();
    EXPECT_TRUE(facade->cookiesDirty());
}

}  // namespace
