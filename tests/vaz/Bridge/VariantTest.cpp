#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/UrlEncoder.h"
#include "vaz/app/zud/Variant.h"
#include "vaz/app/zud/ZUD.h"

#include <gtest/gtest.h>

#include <cmath>

using duzuraz::zud::Request;
using duzuraz::zud::StringMap;
using duzuraz::zud::UrlEncoder;
using duzuraz::zud::Variant;
using duzuraz::zud::ZUD;

namespace {

std::string describe(const Variant& value) { return value.isNull() ? "null" : value.toString(); }

}  // namespace

TEST(Variant, ConvertsScalarsByTheTable) {
    struct Case {
        Variant from;
        Variant::Type target;
        const char* expected;  // JSON text of the result
    };
    const Case cases[] = {
        {Variant("42"), Variant::Integer, "42"},
        {Variant(" 42"), Variant::Integer, "42"},
        {Variant("42 "), Variant::Integer, "null"},
        {Variant(""), Variant::Integer, "null"},
        {Variant("12.5"), Variant::Integer, "null"},
        {Variant("99999999999"), Variant::Integer, "null"},
        {Variant("-7"), Variant::Integer, "-7"},
        {Variant("1f"), Variant::Integer, "31"},
        {Variant("0x1f"), Variant::Integer, "31"},
        {Variant("ff"), Variant::Integer, "255"},
        {Variant(2.9), Variant::Integer, "2"},
        {Variant(-2.9), Variant::Integer, "-2"},
        {Variant(1e300), Variant::Integer, "null"},
        {Variant(true), Variant::Integer, "1"},
        {Variant("2.5"), Variant::Double, "2.5"},
        {Variant("1e3"), Variant::Double, "1000"},
        {Variant("x"), Variant::Double, "null"},
        {Variant(int32_t{3}), Variant::Double, "3"},
        {Variant("true"), Variant::Boolean, "true"},
        {Variant("false"), Variant::Boolean, "false"},
        {Variant("True"), Variant::Boolean, "null"},
        {Variant("0"), Variant::Boolean, "false"},
        {Variant("1"), Variant::Boolean, "true"},
        {Variant("0.5"), Variant::Boolean, "true"},
        {Variant(int32_t{0}), Variant::Boolean, "false"},
        {Variant(Variant::VariantArray{Variant(int32_t{1})}), Variant::Integer, "null"},
        {Variant(Variant::VariantArray{Variant(int32_t{1})}), Variant::Boolean, "null"},
        {Variant("k", Variant("v")), Variant::Double, "null"},
        {Variant(Variant::VariantArray{Variant(int32_t{1}), Variant("a")}), Variant::String, "\"[1,\\\"a\\\"]\""},
        {Variant(), Variant::String, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(c.from.convert(c.target)), c.expected) << describe(c.from) << " to " << c.target;
}

TEST(Variant, TypedAccessorsReportWhetherTheConversionWorked) {
    bool ok = false;
    EXPECT_EQ(Variant("10").value<int>(&ok, -1), 10);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Variant("ten").value<int>(&ok, -1), -1);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Variant(int32_t{5}).value<std::string>(&ok, "x"), "5");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Variant().value<std::string>(&ok, "x"), "x");
    EXPECT_FALSE(ok);
}

TEST(Variant, CopiesShareTheRecordAndOutliveTheOriginal) {
    auto first = std::make_unique<Variant>(Variant::VariantMap{{"a", Variant(Variant::VariantArray{Variant("x")})}});
    Variant second = *first;
    EXPECT_TRUE(second.sharesRecordWith(*first));
    EXPECT_EQ(second.useCount(), 2);
    first.reset();
    EXPECT_EQ(second.useCount(), 1);
    EXPECT_EQ(second.map().at("a").array()[0].string(), "x");
}

TEST(StringMap, SplitsAndDecodesQueries) {
    struct Case {
        const char* query;
        bool decode;
        std::vector<std::pair<std::string, std::optional<std::string>>> items;
    };
    const Case cases[] = {
        {"object=vizo.system&method=quit", true, {{"object", "vizo.system"}, {"method", "quit"}}},
        {"v=x%41%62+y", true, {{"v", "xAb y"}}},
        {"v=ab%4", true, {{"v", "ab"}}},
        {"v=%", true, {{"v", ""}}},
        {"v=%zz", true, {{"v", "%zz"}}},
        {"a=1&&b", false, {{"a", "1"}, {"", std::nullopt}, {"b", std::nullopt}}},
        {"a=1&&b", true, {{"a", "1"}, {"", ""}, {"b", ""}}},
        {"k=a=b", true, {{"k", "a=b"}}},
        {"a=1&", true, {{"a", "1"}, {"", ""}}},
        {"object=vizo.device&property=x&value", false, {{"object", "vizo.device"}, {"property", "x"}, {"value", std::nullopt}}},
    };
    for (const Case& c : cases) {
        StringMap map;
        EXPECT_TRUE(map.setQuery(c.query, c.decode));
        ASSERT_EQ(map.count(), static_cast<int>(c.items.size())) << c.query;
        for (int i = 0; i < map.count(); ++i) {
            EXPECT_EQ(map.key(i), c.items[i].first) << c.query << " #" << i;
            EXPECT_EQ(map.value(i), c.items[i].second) << c.query << " #" << i;
        }
    }
    StringMap empty;
    EXPECT_FALSE(empty.setQuery("", true));
    EXPECT_EQ(empty.count(), 0);
}

TEST(StringMap, LooksUpByNameAndPositionAndCopies) {
    StringMap map;
    ASSERT_TRUE(map.setQuery("a=1&a=2&b", false));
    EXPECT_EQ(map.value("a"), "1") << "the first of equal keys";
    EXPECT_EQ(map.value("b", "fallback"), std::nullopt) << "a key without a value has none, not the fallback";
    EXPECT_EQ(map.value("c", "fallback"), "fallback");
    EXPECT_EQ(map.value(5, "fallback"), "fallback");
    std::unique_ptr<StringMap> copy = map.copy();
    map.clear();
    EXPECT_EQ(map.count(), 0);
    EXPECT_EQ(copy->count(), 3);
    EXPECT_EQ(copy->value("a"), "1");
    EXPECT_EQ(copy->value("b", "x"), std::nullopt);
}

TEST(StringMap, RequestTypesFollowTheirArguments) {
    struct Case {
        const char* query;
        bool decode;
        int type;
    };
    const Case cases[] = {
        {"object=vizo.device&property=ESN&value=", true, ZUD::SetProperty},
        {"object=vizo.device&property=ESN", true, ZUD::GetProperty},
        {"object=vizo.device&property=ESN&value", false, ZUD::SetProperty},
        {"object=vizo&method=quit", true, ZUD::Method},
        {"method=quit", true, ZUD::Error},
        {"object=vizo", true, ZUD::Error},
    };
    for (const Case& c : cases) {
        StringMap map;
        (void)map.setQuery(c.query, c.decode);
        EXPECT_EQ(Request(&map).type(), c.type) << c.query;
    }
    StringMap undecoded;
    (void)undecoded.setQuery("object=vizo.device&property=UIVersion&value", false);
    EXPECT_TRUE(Request(&undecoded).value("value").isNull()) << "a set of null";
    bool ok = true;
    EXPECT_EQ(Request(&undecoded).value<int>("count", &ok, 7), 7);
    EXPECT_FALSE(ok);
}

TEST(UrlEncoder, KeepsUnreservedAndEscapesEverythingElse) {
    const std::pair<std::string, std::string> cases[] = {
        {"a b&c", "a%20b%26c"},
        {"\n", "%0A"},
        {"\xE9", "%E9"},
        {"~user_(1).txt", "~user_(1).txt"},
        {std::string("a\0b", 3), "a%00b"},
        {"x=1/2?#", "x%3D1%2F2%3F%23"},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(UrlEncoder::encode(text), encoded);
}
