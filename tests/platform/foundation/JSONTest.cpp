#include "platform/foundation/JSON.h"

#include "platform/base/Error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pf::Value;

TEST(JSON, ReadsEveryKindAndKeepsIntegersApartFromReals) {
    auto value = pf::JSONObjectWithData(std::string_view(
        R"({"i": 3, "big": 9007199254740993, "neg": -1, "r": 3.0, "e": 1e2, "t": true,)"
        R"( "n": null, "s": "caf\u00e9 \ud83c\udfac", "a": [1, [2, {}]], "huge": 18446744073709551615})"));
    ASSERT_TRUE(value);
    EXPECT_EQ((*value)["i"], Value(3));
    EXPECT_EQ((*value)["big"], Value(int64_t(9007199254740993)));
    EXPECT_EQ((*value)["neg"], Value(-1));
    EXPECT_TRUE((*value)["r"].isReal());
    EXPECT_TRUE((*value)["e"].isReal());
    EXPECT_EQ((*value)["t"], Value(true));
    EXPECT_TRUE((*value)["n"].isNull());
    EXPECT_TRUE(value->containsKey("n"));
    EXPECT_EQ((*value)["s"].stringValue(), "café 🎬");
    EXPECT_EQ((*value)["a"], Value::array({1, Value::array({2, Value::dictionary()})}));
    EXPECT_TRUE((*value)["huge"].isReal());
    EXPECT_TRUE(pf::JSONObjectWithData(std::string_view("null"))->isNull());
}

TEST(JSON, WritesSortedKeysCompactOrPretty) {
    Value value = Value::dictionary(
        {{"b", Value::array({1, 2.5, "x"})}, {"a", true}, {"c", Value::dictionary()}, {"n", Value()}});
    EXPECT_EQ(pf::JSONStringWithObject(value).value(),
              R"({"a":true,"b":[1,2.5,"x"],"c":{},"n":null})");
    EXPECT_EQ(pf::JSONStringWithObject(value, pf::JSONWriting::Pretty).value(),
              "{\n  \"a\": true,\n  \"b\": [\n    1,\n    2.5,\n    \"x\"\n  ],\n  \"c\": {},\n"
              "  \"n\": null\n}");
    auto back = pf::JSONObjectWithData(*pf::JSONStringWithObject(value));
    EXPECT_EQ(*back, value);
}

TEST(JSON, MalformedInputIsAnError) {
    std::string deep(100000, '[');
    const std::string documents[] = {"", "{", "{\"a\":}", "[1,]", "tru", "\"unterminated",
                                     "{\"a\":1}}", "\"\\ud800\"", "\xff", "01", deep};
    for (const auto& document : documents) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::JSONObjectWithData(document, &error)) << document.substr(0, 20);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), pf::PFFoundationErrorDomain);
    }
    std::string nested;
    for (int i = 0; i < 1000; ++i) nested += "[";
    for (int i = 0; i < 1000; ++i) nested += "]";
    EXPECT_FALSE(pf::JSONObjectWithData(nested)) << "beyond the depth limit";
}

TEST(JSON, ValuesWithoutAJSONFormAreRefused) {
    const Value values[] = {Value::data("a", 1), Value(pf::Date(0)), Value(NAN),
                            Value(std::string("\xc3\x28")),
                            Value::dictionary({{"deep", Value::array({Value(INFINITY)})}})};
    for (const Value& value : values) {
        pf::Ref<pf::Error> error;
        EXPECT_FALSE(pf::JSONStringWithObject(value, pf::JSONWriting::Compact, &error))
            << value.description();
        EXPECT_TRUE(error);
    }
}

}  // namespace
