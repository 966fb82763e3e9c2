/*
 * Checks the radio helpers: query-string parsing, follower lines, styled station names, and the
 * mapping of store links to radio URLs by the bag's rules. Most tests are tables of inputs and
 * expected values that need no service, since stations are bare collections with a few properties
 * set and the rules come from a callback. The last test loads a bag from the fake store instead,
 * so that krx_lumoraStoreURL() and isRadioURL() find their rules under "p2-url-resolution"
 * themselves.
 */
#include "radio/service/KRXRadioAdditions.h"

#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioUtilites.h"
#include "tests/support/fakestore/FakeStoreTest.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

// The private destructor leaves deletion to reference counting, so a station has to come from
// pf::make and cannot be a local variable.
class TestStation final : public KRXDataCollection {
public:
    TestStation() : KRXDataCollection(nullptr) {}

private:
    ~TestStation() override = default;
};

// Properties that are not listed stay unset; station({}) is thus a station without a name. Note
// that the setter takes the value first and the property second.
pf::Ref<TestStation> station(std::initializer_list<std::pair<const char*, V>> values) {
    auto made = pf::make<TestStation>();
    for (const auto& [property, value] : values) made->setValueWithoutTransactionForProperty(value, property);
    return made;
}

// Keys are lowercased and a later pair replaces an earlier one, so "A=1&a=2" leaves a = "2".
// Splitting comes before decoding: the "%26" in "rock+%26+roll" becomes a "&" inside the value. A
// plus turns into a space before the percent escapes are read, so "%2B" survives as a plus.
TEST(KRXRadioAdditions, QueryStringsGiveTheirPairs) {
    // Escapes that are not valid UTF-8 are read as Latin-1, so "%E9t%E9" and "%C3%A9t%C3%A9" both
    // give "été". A value that cannot be decoded, such as "%zz", drops its own pair and leaves the
    // others.
    struct {
        const char* query;
        V expected;
    } cases[] = {
        {"A=1&a=2", V::dictionary({{"a", "2"}})},
        {"=x&b=2", V::dictionary({{"b", "2"}})},
        {"a=&b=", V()},
        {"", V()},
        {"novalue", V()},
        {"q=rock+%26+roll", V::dictionary({{"q", "rock & roll"}})},
        {"a=1%2B1", V::dictionary({{"a", "1+1"}})},
        {"n=%E9t%E9", V::dictionary({{"n", "été"}})},
        {"n=%C3%A9t%C3%A9&m=%zz", V::dictionary({{"n", "été"}})},
        {"a=1&", V::dictionary({{"a", "1"}})},
        {"a=1&b", V::dictionary({{"a", "1"}})},
        // A doubled "&" leaves the second in the next key: the split is literal.
        {"a=1&&b=2", V::dictionary({{"a", "1"}, {"&b", "2"}})},
        {"MT=12&Id=5", V::dictionary({{"mt", "12"}, {"id", "5"}})},
        {"trail=%", V::dictionary()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Null is expected where no pair has both a key and a value. "trail=%" does have both, but
        // its value cannot be decoded, so an empty dictionary is expected instead.
        EXPECT_EQ(krx_queryToDict(c.query), c.expected);
    }
}

// A count of zero or less gives no line, whatever the flags say. Above that, a shared station has
// one text for a single follower and another for more, a subscribed one has the following text,
// and a station that is neither has none.
TEST(KRXRadioAdditions, FollowerLinesFollowSharingAndSubscription) {
    struct {
        const char* name;
        bool shared;
        bool subscribed;
        int64_t count;
        std::optional<std::string> expected;
    } cases[] = {
        {"shared, one", true, false, 1, "RadioSingleFollower"},
        {"shared, many", true, false, 1234, "RadioMultipleFollowersFormat"},
        {"followed", false, true, 5, "RadioMultipleFollowingFormat"},
        {"neither", false, false, 5, std::nullopt},
        {"none", true, true, 0, std::nullopt},
        {"negative", true, false, -3, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = station({{kKRXDataPropertyStationIsShared, V(c.shared)},
                          {kKRXDataPropertyStationIsSubscribed, V(c.subscribed)},
                          {kKRXDataPropertyStationSubscriberCount, V(c.count)}});
        // The texts expected here are bare string keys with no place for a number, so the number's
        // own format is checked separately below.
        EXPECT_EQ(stationFollowersStringValue(*s), c.expected);
    }
    EXPECT_EQ(formattedStringForNumberOfFollowers(*station({{kKRXDataPropertyStationSubscriberCount, V(1234)}})), "1,234");
    EXPECT_EQ(formattedStringForNumberOfFollowers(*station({{kKRXDataPropertyStationSubscriberCount, V(5)}})), "5");
}

TEST(KRXRadioAdditions, OnlyATrailingSuffixGetsTheSuffixAttributes) {
    V base = V::dictionary({{"role", "base"}});
    V suffix = V::dictionary({{"role", "suffix"}});
    // Without a string table the suffix's text is its key.
    const std::string tail = "RadioStationNameSuffix";
    auto styled = attributedStationNameWithBaseAttributesSuffixAttributes(*station({{kKRXDataPropertyName, V("Jazz " + tail)}}),
                                                                          base, suffix);
    ASSERT_TRUE(styled);
    EXPECT_EQ(styled->string(), "Jazz " + tail);
    EXPECT_EQ(styled->attributesAtIndex(0), base);
    // "Jazz " is five characters long: index 4 is the space, the last with the base attributes,
    // and index 5 is the first of the suffix.
    EXPECT_EQ(styled->attributesAtIndex(4), base);
    EXPECT_EQ(styled->attributesAtIndex(5), suffix);
    EXPECT_EQ(styled->attributesAtIndex(styled->length() - 1), suffix);

    // The same text at the front of the name is no suffix, so every index keeps the base
    // attributes.
    auto inside = attributedStationNameWithBaseAttributesSuffixAttributes(
        *station({{kKRXDataPropertyName, V(tail + " Jazz")}}), base, suffix);
    ASSERT_TRUE(inside);
    for (size_t i = 0; i < inside->length(); ++i) EXPECT_EQ(inside->attributesAtIndex(i), base) << i;

    // A station without a name gives no string at all, not an empty one.
    EXPECT_FALSE(attributedStationNameWithBaseAttributesSuffixAttributes(*station({}), base, suffix));
}

// The host pattern is anchored at both ends and must fit the whole host, while the path pattern
// may match anywhere.
V rule(V mapping) {
    return V::dictionary({{"scheme-mapping", mapping},
                          {"host-patterns", V::array({"^radio\\.test$"})},
                          {"path-patterns", V::array({"/station/"})}});
}

TEST(KRXRadioAdditions, StoreLinksMapByTheBagsRules) {
    // Three entries must be passed over before the last one maps the link: a string instead of a
    // dictionary, a mapping to a scheme that is not radio's, and a host pattern that does not
    // compile.
    V rules = V::array({V("not a rule"), rule(V::dictionary({{"https", "http"}})),
                        V::dictionary({{"scheme-mapping", V::dictionary({{"https", "lmsradio"}})},
                                       {"host-patterns", V::array({"(unclosed"})},
                                       {"path-patterns", V::array({"."})}}),
                        rule(V::dictionary({{"https", "lmsradio"}}))});
    struct {
        const char* link;
        const char* expected;  // "" none
        // Whether the rules callback ran. An ftp link or one with mt=12 is refused before the
        // rules are asked for.
        bool bagRead;
    } cases[] = {
        {"https://radio.test/station/9?x=1", "lmsradio://radio.test/station/9?x=1", true},
        {"HTTPS://RADIO.test/STATION/9", "lmsradio://radio.test/STATION/9", true},
        {"https://radio.test/station/9?x=1&MT=12", "", false},
        {"https://radio.test/station/9?mt=11", "lmsradio://radio.test/station/9?mt=11", true},
        {"ftp://radio.test/station/9", "", false},
        {"http://radio.test/station/9", "", true},
        {"https://other.test/station/9", "", true},
        {"https://radio.test/album/9", "", true},
        {"https://radio.test/album/9?from=/station/", "lmsradio://radio.test/album/9?from=/station/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        bool read = false;
        // Patterns ignore case, so "/STATION/9" matches and keeps its capitals in the result. The
        // path pattern also sees the query, which is why "/album/9?from=/station/" maps while
        // "/album/9" does not. An http link does reach the rules, but none of them maps that
        // scheme.
        pf::URL mapped = krx_lumoraStoreURLWithRules(pf::URL::URLWithString(c.link), [&] {
            read = true;
            return rules;
        });
        EXPECT_EQ(mapped.absoluteString(), c.expected);
        EXPECT_EQ(read, c.bagRead);
    }
    // Rules that are not an array count as no rules, and the result is an empty URL.
    EXPECT_FALSE(krx_lumoraStoreURLWithRules(pf::URL::URLWithString("https://radio.test/station/9"), [] { return V("x"); }));
}

TEST(KRXRadioAdditions, ABagPatternThatWouldBacktrackWithoutEndMatchesNothingAndTheNextRuleStillCounts) {
    // The service's patterns are run within a bounded count of steps: this one would take 2^40.
    const V stalling = V::dictionary({{"scheme-mapping", V::dictionary({{"https", "lmsradio"}})},
                                      {"host-patterns", V::array({"^radio\\.test$"})},
                                      {"path-patterns", V::array({"^/(a+a+)+$"})}});
    // The stalling rule stands first, so the second is reached only if giving up on a pattern
    // counts as no match and does not end the search.
    const V rules = V::array({stalling, rule(V::dictionary({{"https", "lmsradio"}}))});
    // The forty letters can be divided among the nested repeats in a huge number of ways, and the
    // "b" makes each of them fail at the end anchor. The "/station/" behind it is what the second
    // rule matches.
    const std::string path = "/" + std::string(40, 'a') + "b/station/9";
    pf::URL mapped = krx_lumoraStoreURLWithRules(pf::URL::URLWithString("https://radio.test" + path), [&] { return rules; });
    EXPECT_EQ(mapped.absoluteString(), "lmsradio://radio.test" + path);
}

// GoogleTest wants one fixture class for a whole suite, so the test that needs the fake store has
// a suite of its own.
class KRXRadioAdditionsBag : public FakeStoreTest {};

TEST_F(KRXRadioAdditionsBag, RadioURLsAreTheirSchemesOrMappedStoreLinks) {
    store.setScript(V::dictionary(
        {{"bag", V::dictionary({{"p2-url-resolution", V::array({rule(V::dictionary({{"https", "lmsradio"}}))})}})}}));
    // The bag is shared, so what an earlier load left is dropped once the script is set, and the
    // new one is in before the first URL is tried.
    QVURLBag::URLBagForContext()->invalidate();
    ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    struct {
        const char* url;
        bool radio;
    } cases[] = {
        {"lumoraradio://x", true},     {"lmsradios://stations", true}, {"radio://x", false},
        {"LMSRADIO://x", false},       {"https://radio.test/station/9?x=1", true},
        {"https://radio.test/x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(KRXRadioUtilites::isRadioURL(pf::URL::URLWithString(c.url)), c.radio);
    }
    EXPECT_EQ(krx_lumoraStoreURL(pf::URL::URLWithString("https://radio.test/station/9?x=1")).absoluteString(),
              "lmsradio://radio.test/station/9?x=1");
    // An empty URL is answered with no.
    EXPECT_FALSE(KRXRadioUtilites::isRadioURL(pf::URL()));
}

}  // namespace
