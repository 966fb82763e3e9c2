/*
 * Checks what a cache entry derives from a response: its lifetime, content class, date, trimmed
 * body, cost, Vary values and session cookie. A maximum age of -1 means the headers state no
 * lifetime, and 0 means stale at once. Entries are reference counted; creation gives the caller
 * one reference, and the tests release it when done.
 */
#include "mediacore/net/LMURLCacheEntry.h"

#include "mediacore/runtime/LMUpTime.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/HTTPMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

pf::Value dataOf(const std::string& text) { return pf::Value(pf::Bytes(text.begin(), text.end())); }

}  // namespace

TEST(LMURLCacheEntry, MaxAgeFromHeaders) {
    // no-cache beats a max-age beside it, and a max-age without a value counts as 0. Field names
    // match in any case, and blanks around the equals sign are allowed. X-Zelto-Max-Age goes
    // before Cache-Control, so 12 wins over 9, but a negative value is ignored and -5 gives way to
    // 9.
    struct Case { pf::Value fields; int32_t expected; } cases[] = {
        {pf::Value::dictionary({{"Cache-Control", "public, max-age=300"}}), 300},
        {pf::Value::dictionary({{"Cache-Control", "max-age=60, no-cache"}}), 0},
        {pf::Value::dictionary({{"Cache-Control", "private"}}), -1},
        {pf::Value::dictionary({{"cache-control", "max-age = 45"}}), 45},
        {pf::Value::dictionary({{"Cache-Control", "max-age"}}), 0},
        {pf::Value::dictionary({{"X-Zelto-Max-Age", "-5"}, {"Cache-Control", "max-age=9"}}), 9},
        {pf::Value::dictionary({{"X-Zelto-Max-Age", "12"}, {"Cache-Control", "max-age=9"}}), 12},
        {pf::Value::dictionary(), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(LMURLCacheMaxAgeFromHeaders(c.fields), c.expected) << c.fields.description();
}

TEST(LMURLCacheEntry, CreationParsesClassDateBodyAndCost) {
    std::string body1000(1000, 'b');
    LMURLCacheEntry* entry = LMURLCacheEntryCreate(nullptr, std::string(20, 'u'), std::string(10, 'k'), 200,
                                                   dataOf(body1000), pf::Value::dictionary());
    ASSERT_NE(entry, nullptr);
    // The body's 1000 bytes, the 20 of the URL and the 10 of the key make 1030; a further 76 is
    // charged on top of them.
    EXPECT_EQ(LMURLCacheEntryGetCost(entry), 1106u);
    LMURLCacheEntryRelease(entry);

    // Trimmed of ASCII white space only: the Latin-1 bytes stay.
    std::string latin = "\n  <?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>  \r\n";
    LMURLCacheEntry* xml = LMURLCacheEntryCreate(
        nullptr, "http://h/x", "http://h/x", 200, dataOf(latin),
        pf::Value::dictionary({{"Content-Type", "text/xml; charset=ISO-8859-1"},
                               {"Date", "Sun, 06 Nov 1994 08:49:37 GMT"},
                               {"Cache-Control", "max-age=100"}}));
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->contentClass, kLMContentClassXML);
    std::string kept(reinterpret_cast<const char*>(LMURLCacheEntryGetBytePtr(xml)), LMURLCacheEntryGetLength(xml));
    EXPECT_EQ(kept, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>");
    // Seconds counted from the start of 1904: the Unix time 784111777 plus 2082844800 gives
    // 2866956577.
    EXPECT_EQ(xml->date, 2866956577u);
    EXPECT_EQ(xml->maxAge, 100);
    // The expiry is kept on the up-time clock, not as a calendar date. With a lifetime of 100
    // seconds, comparing with 90 leaves ten for a slow run.
    EXPECT_GT(xml->expiry, LMUpTimeSeconds() + 90);
    EXPECT_EQ(LMURLCacheEntryGetHeader(xml, "content-type").stringValue(), "text/xml; charset=ISO-8859-1");
    LMURLCacheEntryRetain(xml);
    LMURLCacheEntryRelease(xml);
    // The retain and release cancel out, so the entry is still valid here and the next release
    // gives up the last reference.
    EXPECT_EQ(xml->referenceCount, 1);
    LMURLCacheEntryRelease(xml);

    auto notModified = pf::HTTPMessage::createResponse(304, "Not Modified");
    // A 304 carries no body and here no cache headers, yet its age is 0 and not -1: the entry is
    // stale from the start.
    LMURLCacheEntry* stale = LMURLCacheEntryCreateWithResponse(nullptr, "http://h/y", "http://h/y", notModified.get());
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(LMURLCacheEntryGetBytePtr(stale), nullptr);
    EXPECT_EQ(stale->maxAge, 0);
    EXPECT_LE(stale->expiry, LMUpTimeSeconds());
    LMURLCacheEntrySetMaxAge(stale, -1);
    // An age of -1 stores -1.0 as a marker in place of a point in time.
    EXPECT_EQ(stale->expiry, -1.0);
    LMURLCacheEntryRelease(stale);

    // An entry without a URL is refused with null, and releasing null is allowed.
    EXPECT_EQ(LMURLCacheEntryCreate(nullptr, "", "k", 200, {}, {}), nullptr);
    LMURLCacheEntryRelease(nullptr);
}

TEST(LMURLCacheEntry, VaryRecordsTheRequestsValues) {
    auto request = pf::HTTPMessage::createRequest("GET", "http://h/");
    request->setHeaderFieldValue("Cookie", "a=1");
    // The map keeps the request's value for each named header, except Accept-Encoding and
    // User-Agent, which are left out. A header the request lacks is recorded as "\x01", so its
    // absence can be told from an empty value. A star anywhere in the list makes the response
    // uncacheable and leaves the map null.
    struct Case { const char* vary; bool cacheable; pf::Value map; } cases[] = {
        {"Accept-Encoding, Cookie", true, pf::Value::dictionary({{"Cookie", "a=1"}})},
        {"X-Missing, user-agent", true, pf::Value::dictionary({{"X-Missing", "\x01"}})},
        {"Cookie, *", false, pf::Value()},
    };
    for (const Case& c : cases) {
        auto response = pf::HTTPMessage::createResponse(200, "OK");
        response->setHeaderFieldValue("Vary", c.vary);
        LMURLCacheEntry* entry = LMURLCacheEntryCreateWithKey("http://h/");
        EXPECT_EQ(LMURLCacheEntryCaptureVary(entry, request.get(), response.get()), c.cacheable) << c.vary;
        EXPECT_EQ(entry->vary, c.map) << c.vary;
        LMURLCacheEntryRelease(entry);
    }
}


TEST(LMURLCacheEntry, RemembersTheStoresSessionCookie) {
    auto storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    // The storage is shared by the whole process, so it is emptied before and after to keep other
    // cookies out of this test and this one out of others.
    storage->removeAllCookies();
    pf::URL store = pf::URL::URLWithString("http://store.example/");
    auto response = pf::make<pf::HTTPURLResponse>(
        store, 200, "HTTP/1.1",
        pf::HTTPHeaderFields::fromDictionary(
            pf::Value::dictionary({{"Set-Cookie", MusicStoreCopySessionCookieName() + "=s1; Path=/"}})));
    // The cookie has to be stored before the entry is created, because creation is when the entry
    // picks it up.
    storage->setCookiesFromResponse(*response, store);
    // The headers passed in are empty, so "s1" can only have come from the shared storage.
    LMURLCacheEntry* entry = LMURLCacheEntryCreate(nullptr, "http://store.example/page", "http://store.example/page",
                                                   200, {}, pf::Value::dictionary());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->sessionCookie, "s1");
    LMURLCacheEntryRelease(entry);
    storage->removeAllCookies();
}
