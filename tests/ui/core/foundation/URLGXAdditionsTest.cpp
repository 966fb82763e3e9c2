#include "ui/core/foundation/URLGXAdditions.h"
#include "ui/core/foundation/StringGXAdditions.h"

#include <gtest/gtest.h>

namespace {

pf::URL url(const char* text) {
    pf::URL made = pf::URL::URLWithString(text);
    EXPECT_TRUE(made) << text;
    return made;
}

}  // namespace

TEST(URLGXAdditions, QueryParsesByTheLastKeyWithoutDecoding) {
    pf::URL address = url("http://box.local/path?a=1&b&c=2=3&a=4&&d=%41");
    EXPECT_EQ(queryParameters(address), pf::Value::dictionary({{"a", "4"}, {"b", ""}, {"c", "2"}, {"d", "%41"}}));
    EXPECT_EQ(decodedQueryParameters(address)["d"].stringValue(), "A");
    EXPECT_EQ(queryParameters(url("http://box.local/path")), pf::Value::dictionary());
    EXPECT_EQ(queryParameters(url("http://box.local/p?x=1#frag=2")), pf::Value::dictionary({{"x", "1"}}));

    EXPECT_EQ(valueForParam(address, "a"), "4");
    EXPECT_EQ(valueForParam(address, "b"), std::nullopt);  // no value part
    EXPECT_EQ(valueForParam(address, "c"), std::nullopt);  // more than one "="
    EXPECT_EQ(valueForParam(address, ""), std::nullopt);
    EXPECT_EQ(valueForParam(url("http://box.local/"), "a"), std::nullopt);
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
    for (const auto& c : cases)
        EXPECT_EQ(URLWithQueryParameterValue(url(c.url), c.name, c.value).absoluteString(), c.want) << c.url;
    EXPECT_TRUE(URLWithQueryParameterValue(pf::URL(), "q", "1").isNull());
}

TEST(URLGXAdditions, QueryStringsFromDictionaries) {
    pf::Value parameters = pf::Value::dictionary({{"b", 2}, {"a", "x y"}, {"skip", pf::Value::array({1})}});
    EXPECT_EQ(URLQueryString(parameters), "a=x%20y&b=2");
    std::vector<std::string> order = {"b", "a", "missing"};
    EXPECT_EQ(URLQueryStringWithKeyOrder(parameters, &order), "b=2&a=x%20y");
    EXPECT_EQ(URLQueryString(pf::Value::dictionary()), std::nullopt);
    EXPECT_EQ(URLWithStringQueryParameters("http://h/p", pf::Value::dictionary()).absoluteString(), "http://h/p");
    EXPECT_EQ(URLWithStringQueryParameters("http://h/p", pf::Value::dictionary({{"k", "v"}})).absoluteString(),
              "http://h/p?k=v");
    EXPECT_EQ(queryParametersFromDictionary(pf::Value::dictionary({{"k y", "a&b"}, {"n", 1.5}})), "k%20y=a%26b&n=1.5");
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
