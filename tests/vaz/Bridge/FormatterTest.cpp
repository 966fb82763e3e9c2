#include "vaz/app/zud/formatters/Factory.h"
#include "vaz/app/zud/formatters/JSONFormatter.h"
#include "vaz/app/zud/formatters/XMLFormatter.h"

#include "tests/vaz/support/ToolVerdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

using duzuraz::zud::Factory;
using duzuraz::zud::Formatter;
using duzuraz::zud::JSONFormatter;
using duzuraz::zud::Variant;
using duzuraz::zud::XMLFormatter;

namespace {

using vaztest::jqAccepts;

}  // namespace

TEST(Formatter, WritesJsonByTheRules) {
    const std::pair<Variant, std::string> cases[] = {
        {Variant(std::string("\t\"\x01", 3)), "\"\\t\\\"\\u0001\""},
        {Variant("\x0B"), "\"\\u000b\""},
        {Variant("\b\f\r\n\\/\x7F\xC3\xA9"), "\"\\b\\f\\r\\n\\\\/\x7F\xC3\xA9\""},
        {Variant(1.0 / 3.0), "0.333333333333333"},
        {Variant(1e21), "1e+21"},
        {Variant(0.1), "0.1"},
        {Variant(100.0), "100"},
        {Variant(std::nan("")), "null"},
        {Variant(std::numeric_limits<double>::infinity()), "null"},
        {Variant(int32_t{-5}), "-5"},
        {Variant(), "null"},
        {Variant(Variant::VariantArray{}), "[]"},
        {Variant(Variant::VariantMap{}), "{}"},
        {Variant(Variant::VariantMap{{"b", Variant(true)}, {"a", Variant(false)}}), "{\"a\":false,\"b\":true}"},
        {Variant(Variant::VariantMap{{"a.b", Variant(int32_t{1})}}), "{\"a.b\":1}"},
    };
    std::string all = "[";
    for (const auto& [value, json] : cases) {
        const std::string text = JSONFormatter().format(value);
        EXPECT_EQ(text, json);
        all += (all.size() > 1 ? "," : "") + text;
    }
    EXPECT_TRUE(jqAccepts(all + "]")) << all;
}

TEST(Formatter, WritesXmlByTheRules) {
    const std::pair<Variant, std::string> cases[] = {
        {Variant(), "<result></result>"},
        {Variant("<&\n"), "<result>&lt;&amp;&#xA;</result>"},
        {Variant("\x0B\"'>"), "<result>\x0B&quot;&apos;&gt;</result>"},
        {Variant(Variant::VariantArray{}), "<result></result>"},
        {Variant(Variant::VariantArray{Variant(int32_t{1}), Variant(0.5)}), "<result><item>1</item><item>0.5</item></result>"},
        {Variant(Variant::VariantMap{{"b", Variant(true)}, {"a", Variant(int32_t{-5})}}), "<result><a>-5</a><b>true</b></result>"},
        {Variant(Variant::VariantMap{{"<k", Variant("v")}}), "<result><&lt;k>v</&lt;k></result>"},
    };
    for (const auto& [value, xml] : cases) EXPECT_EQ(XMLFormatter().format(value), xml);

    EXPECT_TRUE(vaztest::xmllintAccepts(
        XMLFormatter().format(Variant(Variant::VariantMap{{"list", Variant(Variant::VariantArray{Variant("<&\n")})}}))));
}

TEST(Formatter, RegistryRefusesASecondNameAndDeletesWhatItRefused) {
    static int alive = 0;
    struct Counted : Formatter {
        Counted() { ++alive; }
        ~Counted() override { --alive; }
        std::string format(const Variant&) const override { return "counted"; }
        const char* mimeType() const override { return "x"; }
    };
    {
        Factory<Formatter> registry;
        auto* first = new Counted();
        EXPECT_TRUE(registry.registerInstance(first, "json"));
        EXPECT_FALSE(registry.registerInstance(new Counted(), "json"));
        EXPECT_EQ(alive, 1) << "the refused formatter is gone at once";
        EXPECT_EQ(registry.get("json"), first);
        EXPECT_EQ(registry.get("xml"), nullptr);
        EXPECT_FALSE(registry.registerFactory(nullptr));
    }
    EXPECT_EQ(alive, 0);
}
