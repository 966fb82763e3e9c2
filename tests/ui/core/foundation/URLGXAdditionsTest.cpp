#include "ui/core/foundation/URLGXAdditions.h"
#include "ui/core/foundation/StringGXAdditions.h"

#include <gtest/gtest.h>

TEST(URLGXAdditions, QueryParsesByTheLastKeyWithoutDecoding) {
    const char* url = "http://box.local/path?a=1&b&c=2=3&a=4&&d=%41";
    EXPECT_EQ(queryParameters(url), pf::Value::dictionary({{"a", "4"}, {"b", ""}, {"c", "2"}, {"d", "%41"}}));
    EXPECT_EQ(decodedQueryParameters(url)["d"].stringValue(), "A");
    EXPECT_EQ(queryParameters("http://box.local/path"), pf::Value::dictionary());
    EXPECT_EQ(queryParameters("http://box.local/p?x=1#frag=2"), pf::Value::dictionary({{"x", "1"}}));

    EXPECT_EQ(valueForParam(url, "a"), "4");
    EXPECT_EQ(valueForParam(url, "b"), std::nullopt);  // no value part
    EXPECT_EQ(valueForParam(url, "c"), std::nullopt);  // more than one "="
    EXPECT_EQ(valueForParam(url, ""), std::nullopt);
    EXPECT_EQ(valueForParam("http://box.local/", "a"), std::nullopt);
}

TEST(URLGXAdditions, SettingAParameterEncodesOnlyTheNewPairAndKeepsTheRest) {
    struct Case {
        const char* url;
        const char* name;
        const char* value;
        const char* want;
    };
    const Case cases[] = {
        {"http://h/p", "q", "a b&c", "http://h/p?q=a%20b%26c"},
        {"http://h/p?x=%2F1&y", "q", "1", "http://h/p?q=1&x=%2F1&y"},
        {"http://h/p?q=old", "q", "new", "http://h/p?q=new"},
        {"http://h/p?", "q", "1", "http://h/p?q=1"},
        {"http://h/p?x=1#top", "q", "", "http://h/p?q&x=1#top"},
        {"http://h/p#frag?not=query", "q", "1", "http://h/p?q=1#frag?not=query"},
        {"http://h/p", "na me", "v", "http://h/p?na%20me=v"},
    };
    for (const auto& c : cases) EXPECT_EQ(URLWithQueryParameterValue(c.url, c.name, c.value), c.want) << c.url;
}

TEST(URLGXAdditions, QueryStringsFromDictionaries) {
    pf::Value parameters = pf::Value::dictionary({{"b", 2}, {"a", "x y"}, {"skip", pf::Value::array({1})}});
    EXPECT_EQ(URLQueryString(parameters), "a=x%20y&b=2");
    std::vector<std::string> order = {"b", "a", "missing"};
    EXPECT_EQ(URLQueryStringWithKeyOrder(parameters, &order), "b=2&a=x%20y");
    EXPECT_EQ(URLQueryString(pf::Value::dictionary()), std::nullopt);
    EXPECT_EQ(URLWithStringQueryParameters("http://h/p", pf::Value::dictionary()), "http://h/p");
    EXPECT_EQ(URLWithStringQueryParameters("http://h/p", pf::Value::dictionary({{"k", "v"}})), "http://h/p?k=v");
    EXPECT_TRUE(isHTTPFamilyURL("HTTPS://h/"));
    EXPECT_TRUE(isHTTPURL("Http://h/"));
    EXPECT_FALSE(isHTTPFamilyURL("ftp://h/"));
    EXPECT_EQ(GXURLDecode("%zz"), std::nullopt);
    EXPECT_EQ(GXURLDecode("%C3%A9"), "é");
    EXPECT_EQ(GXURLDecode("%FF"), std::nullopt);
}

TEST(StringGXAdditions, CustomCompareIgnoresCaseReadsNumbersAndSortsEmptyLast) {
    EXPECT_EQ(customCompare("Track 2", "track 10"), std::weak_ordering::less);
    EXPECT_EQ(customCompare("track 10", "Track 2"), std::weak_ordering::greater);
    EXPECT_EQ(customCompare("ABC", "abc"), std::weak_ordering::equivalent);
    EXPECT_EQ(customCompare("", "a"), std::weak_ordering::greater);
    EXPECT_EQ(customCompare("a", ""), std::weak_ordering::less);
    EXPECT_EQ(customCompare("", ""), std::weak_ordering::equivalent);
    EXPECT_EQ(customCompare("Album 9", "Album 10"), std::weak_ordering::less);
}
