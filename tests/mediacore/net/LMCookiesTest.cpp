/*
 * Tests cookie handling from matching and parsing up to migration of the old preference list into
 * the shared cookie storage. Records built by legacy() are first checked one at a time, then
 * written as a list to the preferences and migrated, and storedCookies() shows what arrived. The
 * storage, the preferences and the once-only migration state are shared by the process, so the
 * migration tests reset them before they start and empty the storage when they end.
 */
#include "mediacore/net/LMCookies.h"

#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMString.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/Keychain.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds one record in the old list's format. A null domain leaves out the Domain key and a null
// expires leaves out Expires, so a case can tell an absent key from a bad one.
pf::Value legacy(const char* name, const char* value, const char* domain, const char* origin, pf::Value expires) {
    pf::Value d = pf::Value::dictionary({{"Name", name}, {"Value", value}, {"OriginURL", origin}});
    if (domain) d.setObjectForKey(domain, "Domain");
    if (!expires.isNull()) d.setObjectForKey(expires, "Expires");
    return d;
}

// Flattens the storage into sorted strings, so a test compares the whole content without depending
// on the order cookies() returns. The domain keeps its leading dot if it has one, which tells a
// domain cookie from a host-only one.
std::vector<std::string> storedCookies(pf::Ref<pf::HTTPCookieStorage> storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage()) {
    std::vector<std::string> out;
    for (const auto& cookie : storage->cookies())
        out.push_back(cookie->name() + "=" + cookie->value() + "@" + cookie->domain() + cookie->path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

TEST(LMCookies, DomainMatchingAndHeaderSplitting) {
    struct Case { const char* host; const char* domain; bool matches; } cases[] = {
        {"www.example.com", ".example.com", true}, {"WWW.Example.com", "www.example.COM", true},
        {"www.example.com", "example.com", false}, {"10.0.0.1", ".0.0.1", false}, {"10.0.0.1", "10.0.0.1", true},
        {"www.example.com", ".other.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LMCookieDomainMatches(c.host, c.domain), c.matches) << c.host << " " << c.domain;
    // The comma inside the expires date must not split the value, or the first cookie would end at
    // "expires=Wed". Blanks around a piece are trimmed, and a piece without an equals sign is
    // kept.
    EXPECT_EQ(LMCookieSplitHeaderValue("a=1; expires=Wed, 09 Jun 2021 10:18:14 GMT, b=2 ,c"),
              (std::vector<std::string>{"a=1; expires=Wed, 09 Jun 2021 10:18:14 GMT", "b=2", "c"}));
    EXPECT_EQ(LMCookieSplitHeaderValue("/a, /b"), (std::vector<std::string>{"/a", "/b"}));
}

// The path is the directory of the origin: /x/y gives /x, /x/y/ gives /x/y, and %20 is decoded to
// a blank. A Domain without a leading dot gains one, while a record with no Domain takes the
// origin's host unchanged.
TEST(LMCookies, LegacyRecordsFollowTheOldStoresRules) {
    struct Case { pf::Value dictionary; bool accepted; const char* domain; const char* path; } cases[] = {
        {legacy("a", "1", "example.com", "http://www.example.com/x/y", ""), true, ".example.com", "/x"},
        {legacy("a", "1", nullptr, "http://h.example.com/x/y/", ""), true, "h.example.com", "/x/y"},
        {legacy("a", "1", nullptr, "http://h.example.com/a%20b/c", ""), true, "h.example.com", "/a b"},
        {legacy("a", "1", "com", "http://www.example.com/", ""), false, "", ""},
        {legacy("a", "1", "-bad.com", "http://www.example.com/", ""), false, "", ""},
        {legacy("a", "1", ".example.com", "http://a.b.c.www.example.com/", ""), false, "", ""},
        {legacy("a", "1", nullptr, "ftp://www.example.com/", ""), false, "", ""},
        {legacy("a", "1", nullptr, "http://h.example.com/", "yesterday-ish"), false, "", ""},
        {legacy("a", std::string(4096, 'v').c_str(), nullptr, "http://h.example.com/", ""), false, "", ""},
        {legacy("a", std::string(4095, 'v').c_str(), nullptr, "http://h.example.com/", ""), true, "h.example.com", "/"},
    };
    for (const Case& c : cases) {
        LMLegacyCookie cookie;
        // The description is cut to 120 characters, which keeps failure messages short for the
        // cases with values of about 4 KB.
        EXPECT_EQ(LMCookieCreateFromDictionary(c.dictionary, &cookie), c.accepted) << c.dictionary.description().substr(0, 120);
        if (c.accepted) {
            EXPECT_EQ(cookie.domain, c.domain);
            EXPECT_EQ(cookie.path, c.path);
            // None of the accepted records carries a date, so each is marked as a cookie to
            // discard.
            EXPECT_TRUE(cookie.discard);
        }
    }
    // The description replaces the value, so printing a cookie does not reveal it. The date is
    // long past, yet the record is still accepted: creation does not refuse expired cookies.
    LMLegacyCookie secret;
    ASSERT_TRUE(LMCookieCreateFromDictionary(
        legacy("token", "s3cr3t", nullptr, "https://h.example.com/", pf::Value(pf::Date::dateWithTimeIntervalSince1970(0))),
        &secret));
    EXPECT_EQ(LMLegacyCookieDescription(secret),
              "<HTTPCookie: token=(redacted); domain=h.example.com; path=/; expires=1970-01-01 00:00:00 GMT;>");
}

TEST(LMCookies, MigrationMovesValidCookiesOnceAndRemovesThePreference) {
    vtest::TestRoot root;
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    // The storage is shared by the process, and cookies left by another test would show up in the
    // full comparison below.
    storage->removeAllCookies();
    LMPrefSetApplicationID("com.zelto.Lumora");
    // Whatever ran earlier in this process (a context's preferences start the migration) has
    // used up the process's one migration: this test's is the first.
    LMCookieResetLegacyMigrationForTesting();
    pf::Value future(pf::Date::now().dateByAddingTimeInterval(3600));
    pf::Value past(pf::Date::now().dateByAddingTimeInterval(-3600));
    // Seven records leave two cookies. The tld and suffix records name public suffixes, the
    // session record has no date and the old one has expired, so none of these is stored. The two
    // named twice agree in name, domain and path, so the later value replaces the earlier.
    pf::Value list = pf::Value::array({
        legacy("kept", "1", "example.com", "http://www.example.com/", future),
        legacy("tld", "1", "com", "http://www.example.com/", future),
        legacy("suffix", "1", ".co.uk", "http://www.example.co.uk/", future),
        legacy("session", "1", nullptr, "http://www.example.com/", ""),
        legacy("old", "1", nullptr, "http://www.example.com/", past),
        legacy("twice", "first", nullptr, "http://www.example.com/", future),
        legacy("twice", "second", nullptr, "http://www.example.com/", future),
    });
    auto prefs = pf::PreferenceStore::sharedInstance();
    prefs->setAppValue("cookies", list, "com.zelto.Lumora");
    LMCookieMigrateLegacy();
    EXPECT_EQ(storedCookies(), (std::vector<std::string>{"kept=1@.example.com/", "twice=second@www.example.com/"}));
    EXPECT_TRUE(prefs->copyAppValue("cookies", "com.zelto.Lumora").isNull());

    // The list is put back first, so an empty storage afterwards means the second call did
    // nothing, not that it found nothing to move.
    prefs->setAppValue("cookies", list, "com.zelto.Lumora");
    storage->removeAllCookies();
    LMCookieMigrateLegacy();  // once per process
    EXPECT_TRUE(storedCookies().empty());

    pf::URL url = pf::URL::URLWithString("http://www.example.com/");
    EXPECT_TRUE(LMCookieCopyHeaderForURL(url).isNull());
    LMCookieStoreFromResponse(pf::Value::dictionary({{"Set-Cookie", "sid=abc; Path=/"}}), "http://www.example.com/");
    EXPECT_EQ(LMCookieCopyHeaderForURL(url).stringValue(), "sid=abc");
    LMString value;
    // The lookup is made for a different page than the one that set the cookie; Path=/ covers
    // both.
    LMCookieCopyValue(&value, "sid", "http://www.example.com/page");
    EXPECT_STREQ(value.getUTF8CString(), "abc");
    storage->removeAllCookies();
}

// What the old list held is kept by the box as its own cookies are: a restart finds it.
TEST(LMCookies, MigratedCookiesAreThereAfterARestart) {
    vtest::TestRoot root;
    LMPrefSetApplicationID("com.zelto.Lumora");
    LMCookieResetLegacyMigrationForTesting();
    pf::Value future(pf::Date::now().dateByAddingTimeInterval(3600));
    auto prefs = pf::PreferenceStore::sharedInstance();
    prefs->setAppValue("cookies",
                       pf::Value::array({legacy("kept", "1", "example.com", "http://www.example.com/", future),
                                         legacy("session", "1", nullptr, "http://www.example.com/", "")}),
                       "com.zelto.Lumora");
    LMCookieMigrateLegacy();
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    // Pending changes have to reach the keychain before a second one is opened on the same paths.
    storage->synchronize();
    auto keychain = pf::Keychain::sharedInstance();
    // Stands for a new process: the new keychain shares only its two paths with the old one, so
    // whatever it lists was really saved.
    auto afterARestart = pf::make<pf::HTTPCookieStorage>(pf::make<pf::Keychain>(keychain->path(), keychain->keyPath()));
    EXPECT_EQ(storedCookies(afterARestart), (std::vector<std::string>{"kept=1@.example.com/"}));
    storage->removeAllCookies();
    // Saves the removal too, so the cookie is gone from the keychain and not just from memory.
    storage->synchronize();
}
