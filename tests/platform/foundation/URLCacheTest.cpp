/*
 * Checks when a stored HTTP response counts as fresh, which responses a cache keeps, and what a
 * second cache finds on disk. Small helpers build requests and 200 responses from plain strings,
 * so the tests work through storing, looking up and reopening. The memory tests give the disk a
 * capacity of 0. The disk tests open another cache on the same folder: its memory starts empty, so
 * an answer has to come from the files.
 */
#include "platform/foundation/CachedURLResponse.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLCache.h"
#include "platform/foundation/URLRequest.h"

#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using pf::CachedURLResponse;
using pf::HTTPHeaderFields;
using pf::Ref;
using pf::URL;
using pf::URLCache;
using pf::URLRequest;

pf::URLRequest requestFor(const std::string& url) { return URLRequest(URL::URLWithString(url)); }

// The time is when the response counts as received, and freshness is measured from it; tests that
// don't judge age leave it at now.
Ref<CachedURLResponse> entry(const std::string& url, const std::string& body, HTTPHeaderFields headers = {},
                             pf::Date time = pf::Date::now()) {
    auto response = pf::make<pf::HTTPURLResponse>(URL::URLWithString(url), 200, "HTTP/1.1", std::move(headers));
    return pf::make<CachedURLResponse>(response, pf::Bytes(body.begin(), body.end()),
                                       pf::URLCacheStoragePolicy::Allowed, time);
}

std::string bodyOf(const Ref<CachedURLResponse>& cached) {
    return cached ? std::string(cached->data().begin(), cached->data().end()) : std::string("<none>");
}

TEST(CachedURLResponse, JudgesFreshnessFromItsHeaders) {
    pf::Date received = pf::Date::fromRFC1123("Sun, 06 Nov 1994 08:49:37 GMT").value();
    struct Case {
        std::vector<std::pair<const char*, const char*>> headers;
        double secondsLater;
        bool fresh;
    };
    // Age on arrival counts: with Age 30, 31 seconds later makes 61, past the max-age of 60. A
    // max-age also beats Expires, so the fifth case is fresh after 30 seconds although Expires
    // lies one second after receipt. Without max-age the lifetime is Expires minus Date, here 3600
    // seconds, which puts 3599 inside and 3601 outside.
    const Case cases[] = {
        {{{"Cache-Control", "max-age=60"}}, 59, true},
        {{{"Cache-Control", "max-age=60"}}, 61, false},
        {{{"Cache-Control", "public, max-age=60"}, {"Age", "30"}}, 31, false},
        {{{"Cache-Control", "max-age=60, no-cache"}}, 1, false},
        {{{"Cache-Control", "max-age=60"}, {"Expires", "Sun, 06 Nov 1994 08:49:38 GMT"}}, 30, true},
        {{{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"Expires", "Sun, 06 Nov 1994 09:49:37 GMT"}}, 3599, true},
        {{{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"Expires", "Sun, 06 Nov 1994 09:49:37 GMT"}}, 3601, false},
        {{{"Expires", "0"}}, 0, false},
        {{{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}, 0, false},  // no heuristic freshness
        {{{"Pragma", "no-cache"}, {"Expires", "Sun, 06 Nov 1994 09:49:37 GMT"}}, 1, false},
        {{}, 0, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        HTTPHeaderFields headers;
        for (const auto& [name, value] : cases[i].headers) headers.add(name, value);
        Ref<CachedURLResponse> cached = entry("http://h/x", "", headers, received);
        EXPECT_EQ(cached->isFreshAt(received.dateByAddingTimeInterval(cases[i].secondsLater)), cases[i].fresh)
            << "case " << i;
    }
}

TEST(URLCache, KeepsTheMostRecentlyUsedEntriesInMemory) {
    // Three bodies of 250 bytes come to 750 and would fit in 1000, so the eviction below relies on
    // an entry being charged for more than its body.
    auto cache = pf::make<URLCache>(1000, 0);
    std::string body(250, 'x');
    cache->storeCachedResponseForRequest(entry("http://h/a", body), requestFor("http://h/a"));
    cache->storeCachedResponseForRequest(entry("http://h/b", body), requestFor("http://h/b"));
    // The lookup itself renews the entry's place in the order of use; without it a would be the
    // oldest and be dropped instead of b. The fragment plays no part in finding the entry.
    ASSERT_TRUE(cache->cachedResponseForRequest(requestFor("http://h/a#fragment")));  // a is now the newest
    cache->storeCachedResponseForRequest(entry("http://h/c", body), requestFor("http://h/c"));
    EXPECT_TRUE(cache->cachedResponseForRequest(requestFor("http://h/a")));
    EXPECT_FALSE(cache->cachedResponseForRequest(requestFor("http://h/b")));
    EXPECT_TRUE(cache->cachedResponseForRequest(requestFor("http://h/c")));
    EXPECT_LE(cache->currentMemoryUsage(), 1000u);

    // Too large for the whole cache, a POST, or a Vary of "*": never kept.
    cache->storeCachedResponseForRequest(entry("http://h/big", std::string(2000, 'x')), requestFor("http://h/big"));
    EXPECT_FALSE(cache->cachedResponseForRequest(requestFor("http://h/big")));
    URLRequest post = requestFor("http://h/post");
    post.setHTTPMethod("POST");
    cache->storeCachedResponseForRequest(entry("http://h/post", "p"), post);
    // Asked with a GET, this shows that the answer to the POST was not filed under the bare URL
    // either.
    EXPECT_FALSE(cache->cachedResponseForRequest(requestFor("http://h/post")));
    HTTPHeaderFields star;
    star.set("Vary", "*");
    cache->storeCachedResponseForRequest(entry("http://h/star", "s", star), requestFor("http://h/star"));
    EXPECT_FALSE(cache->cachedResponseForRequest(requestFor("http://h/star")));

    cache->removeAllCachedResponses();
    EXPECT_EQ(cache->currentMemoryUsage(), 0u);
    EXPECT_FALSE(cache->cachedResponseForRequest(requestFor("http://h/a")));
}

TEST(URLCache, AnswersOnlyRequestsThatMatchTheVaryingFields) {
    auto cache = pf::make<URLCache>(100000, 0);
    HTTPHeaderFields vary;
    vary.set("Vary", "Accept-Language");
    URLRequest english = requestFor("http://h/page");
    english.setValueForHTTPHeaderField("en", "Accept-Language");
    cache->storeCachedResponseForRequest(entry("http://h/page", "hello", vary), english);
    EXPECT_EQ(bodyOf(cache->cachedResponseForRequest(english)), "hello");
    URLRequest french = english;
    // The lower-case name has to reach the same field; otherwise the copied request would still
    // say "en" and be answered with the English page.
    french.setValueForHTTPHeaderField("fr", "accept-language");
    EXPECT_FALSE(cache->cachedResponseForRequest(french));
    // Leaving the field out is a mismatch too, not a wildcard.
    EXPECT_FALSE(cache->cachedResponseForRequest(requestFor("http://h/page")));
}

TEST(URLCache, KeepsEntriesOnDiskAcrossInstancesAndRefusesDamagedFiles) {
    vtest::TestRoot root;
    std::string folder = root.pathFor("Caches/URLs");
    HTTPHeaderFields headers;
    headers.add("Content-Type", "text/plain; charset=utf-8");
    headers.add("ETag", "\"v1\"");
    {
        auto cache = pf::make<URLCache>(100000, 100000, folder);
        // The explicit length of 5 keeps the string from ending at its zero byte; that byte and
        // the newline show that bodies go through the file unchanged.
        cache->storeCachedResponseForRequest(entry("http://h/kept", std::string("a\0b\nc", 5), headers),
                                             requestFor("http://h/kept"));
        cache->storeCachedResponseForRequest(entry("http://h/damaged", "body"), requestFor("http://h/damaged"));
        URLRequest memoryOnly = requestFor("http://h/memory");
        auto response = pf::make<pf::HTTPURLResponse>(memoryOnly.url(), 200, "HTTP/1.1", HTTPHeaderFields());
        cache->storeCachedResponseForRequest(
            pf::make<CachedURLResponse>(response, pf::Bytes{1}, pf::URLCacheStoragePolicy::AllowedInMemoryOnly),
            memoryOnly);
        EXPECT_GT(cache->currentDiskUsage(), 0u);
    }
    // Damage one file: cut its body short.
    std::string damaged;
    // The test assumes nothing about file names and finds the right file by its URL, which must
    // therefore appear as plain text inside it.
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(item.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find("http://h/damaged") != std::string::npos) damaged = item.path().string();
    }
    ASSERT_FALSE(damaged.empty());
    std::filesystem::resize_file(damaged, std::filesystem::file_size(damaged) - 2);

    auto reopened = pf::make<URLCache>(100000, 100000, folder);
    Ref<CachedURLResponse> kept = reopened->cachedResponseForRequest(requestFor("http://h/kept"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(bodyOf(kept), std::string("a\0b\nc", 5));
    EXPECT_EQ(kept->response()->statusCode(), 200);
    EXPECT_EQ(kept->response()->mimeType(), "text/plain");
    EXPECT_EQ(kept->response()->valueForHTTPHeaderField("etag"), "\"v1\"");
    EXPECT_FALSE(reopened->cachedResponseForRequest(requestFor("http://h/damaged")));
    // A damaged file is not just skipped: by the time the lookup has missed, it is gone from the
    // folder.
    EXPECT_FALSE(std::filesystem::exists(damaged));
    EXPECT_FALSE(reopened->cachedResponseForRequest(requestFor("http://h/memory")));

    // The disk keeps to its capacity, dropping the oldest files.
    reopened->setDiskCapacity(1);
    // One byte is too little for an entry's file, so lowering the capacity has to trim at once and
    // not wait for the next store.
    EXPECT_LE(reopened->currentDiskUsage(), 1u);
}


TEST(URLCache, AFailedDiskWriteLeavesNoPartOfTheEntry) {
    vtest::TestRoot root;
    std::string folder = root.pathFor("Caches/URLs");
    // Each pass breaks a different step of putting a file in place. The passes share one folder,
    // which the loop at the end of each expects to find empty.
    for (pf::FileOperation operation : {pf::FileOperation::Write, pf::FileOperation::Sync, pf::FileOperation::Rename}) {
        auto cache = pf::make<URLCache>(100000, 100000, folder);
        cache->storeCachedResponseForRequest(entry("http://h/kept", "old"), requestFor("http://h/kept"));
        // Set after the old response has been stored, so the fault meets the replacement, and
        // cleared before the folder is opened again.
        pf::setFileFaultForTesting(operation, 1);
        cache->storeCachedResponseForRequest(entry("http://h/kept", "new"), requestFor("http://h/kept"));
        pf::clearFileFaultsForTesting();
        // Memory still answers with the newer response; the disk does not answer with the older one.
        EXPECT_EQ(bodyOf(cache->cachedResponseForRequest(requestFor("http://h/kept"))), "new");
        auto reopened = pf::make<URLCache>(100000, 100000, folder);
        // If the older file stayed after the failed write, a later instance would answer with a
        // response that had already been replaced.
        EXPECT_FALSE(reopened->cachedResponseForRequest(requestFor("http://h/kept")));
        for (const auto& item : std::filesystem::directory_iterator(folder))
            ADD_FAILURE() << "left behind: " << item.path();
    }
}

}  // namespace
