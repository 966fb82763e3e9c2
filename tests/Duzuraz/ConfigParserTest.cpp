#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/ConfigParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(BuiltinConfig, AFreshOneHoldsThe37TagsWithTheirDefaults) {
    pf::Ref<BuiltinConfig> config = pf::make<BuiltinConfig>();
    const auto items = config->parsableItems();
    EXPECT_EQ(items.size(), 37u);
    EXPECT_EQ(items.at("initial_bitrate_mask_wifi")->ivarName(), "initialBitrateCapKbps");
    EXPECT_EQ(items.at("zadoserverurl")->argumentClass(), ParsableExecutable::ArgumentClass::URL);
    EXPECT_EQ(items.at("cdn_ranking_method")->argumentClass(), ParsableExecutable::ArgumentClass::Number);
    const std::pair<const char*, pf::Value> defaults[] = {
        {"connectTimeoutMS", "6000"},
        {"connectTimeoutSlowMS", "16000"},
        {"connectRetries", "3"},
        {"prefetchTimeoutInSeconds", "60"},
        {"headerDownloaderCacheSize", "5"},
        {"manifestExpirationInSeconds", "7200"},
        {"initialBitrateCapKbps", "1750"},
        {"movieNorminalToPeakBandwidthMultiplier", "1.5"},
        {"movieIFrameBandwidthMultiplier", "0.3"},
        {"stallNotificationIntrplay", "false"},
        {"timePeriodForReconfiguration", 3600.0},
        {"loginWithString", "0"},
        {"country", pf::Value()},
    };
    for (const auto& [key, value] : defaults) EXPECT_EQ(config->valueForKey(key), value) << key;
}

struct DocumentCase {
    const char* document;
    bool wellFormed;
    const char* key;
    pf::Value expected;
};

TEST(ConfigParser, ReadsEachElementsOwnTextOnceItEnds) {
    const DocumentCase cases[] = {
        {"<config><unknown>1</unknown></config>", true, "connectTimeoutMS", "6000"},
        {"<c><user/></c>", true, "loginWithString", "0"},
        {"<c><user>x</user></c>", true, "loginWithString", "1"},
        {"<c><env>TEST</env></c>", true, "env", "1"},
        {"<c><env> test</env></c>", true, "env", "1"},
        {"<c><env>prod</env></c>", true, "env", "0"},
        {"<c><ui_boot_url>https://h/a?x=1&amp;y=2</ui_boot_url></c>", true, "uiBootUrl", "https://h/a?x=1&y=2"},
        {"<c><country>A&amp;B</country></c>", true, "country", "A&B"},
        {"<c>\n  <connection_timeout>\n    6000\n  </connection_timeout>\n</c>", true, "connectTimeoutMS", "6000"},
        {"<c><connection_timeout>\n\t</connection_timeout></c>", true, "connectTimeoutMS", "6000"},
        {"<c><cdn_ranking_method>2.7</cdn_ranking_method></c>", true, "cdnRankingMethod", 2},
        {"<c><cdn_ranking_method>x</cdn_ranking_method></c>", true, "cdnRankingMethod", 0},
        {"<c><time_period_for_reconfiguration>90.5s</time_period_for_reconfiguration></c>", true,
         "timePeriodForReconfiguration", 90.5},
        {"<a><b><c><country>NZ</country></c></b></a>", true, "country", "NZ"},
        {"<c><geolocation><country>NZ</country> tail </geolocation></c>", true, "geolocation", "tail"},
        {"<c><geolocation><country>NZ</country> tail </geolocation></c>", true, "country", "NZ"},
        {"<c><country>NZ</country><country>AU</country></c>", true, "country", "AU"},
        {"<c><ui_boot_url>https://h</ui_boot_url><ui_boot_url>/b</ui_boot_url></c>", true, "uiBootUrl", "https://h/b"},
        {"<c country='x'><country a='1'>NZ</country></c>", true, "country", "NZ"},
        {"<c><country>NZ</country><env>TEST</env><broken", false, "country", "NZ"},
        {"<c><country>NZ</country><env>TEST</env><broken", false, "env", "1"},
        {"<c><country>NZ</c>", false, "country", pf::Value()},
    };
    for (const DocumentCase& entry : cases) {
        ConfigParser parser;
        EXPECT_EQ(parser.parse(entry.document), entry.wellFormed) << entry.document;
        ASSERT_TRUE(parser.builtinConfig());
        EXPECT_EQ(parser.builtinConfig()->valueForKey(entry.key), entry.expected) << entry.document;
    }
}

// A configuration of the embedding application's own, with one tag the built-in one knows too.
class ChannelConfig final : public pf::Object, public DuzurazConfigProtocol {
public:
    std::map<std::string, pf::Ref<ParsableExecutable>> parsableItems() override {
        const pf::IRef<DuzurazKeyValueCoding> self(pf::Ref<ChannelConfig>(this));
        return {{"country", pf::make<ParsableExecutable>(self, "country", ParsableExecutable::ArgumentClass::String)},
                {"rows", pf::make<ParsableExecutable>(self, "rows", ParsableExecutable::ArgumentClass::Number)},
                {"note", pf::make<ParsableExecutable>(self, "note", ParsableExecutable::ArgumentClass::None)}};
    }
    bool setValueForKey(const pf::Value& value, const std::string& key) override {
        values[key] = value;
        return true;
    }
    std::map<std::string, pf::Value> values;
};

TEST(ConfigParser, ACustomConfigurationReceivesItsTagsAndTheSharedOnes) {
    pf::Ref<ChannelConfig> made;
    DuzurazConfigClassRegistry::registerClass("ChannelConfig", [&made]() -> pf::IRef<DuzurazConfigProtocol> {
        made = pf::make<ChannelConfig>();
        return pf::IRef<DuzurazConfigProtocol>(made);
    });
    EXPECT_FALSE(DuzurazConfigClassRegistry::factoryNamed("OtherConfig"));
    ConfigParser parser(DuzurazConfigClassRegistry::factoryNamed("ChannelConfig"));
    DuzurazConfigClassRegistry::registerClass("ChannelConfig", nullptr);
    ASSERT_TRUE(parser.parse("<c><country>NZ</country><rows>12</rows><note>n</note></c>"));
    ASSERT_TRUE(made);
    EXPECT_EQ(parser.customDuzurazConfig().get(), made.get());
    EXPECT_EQ(made->values, (std::map<std::string, pf::Value>{{"country", "NZ"}, {"rows", 12}}))
        << "an item without a class takes nothing";
    EXPECT_EQ(parser.builtinConfig()->country(), std::optional<std::string>("NZ"));
}

TEST(ConfigParser, ConvertsTextsByClassAndDumpsTheOpenTags) {
    using Class = ParsableExecutable::ArgumentClass;
    EXPECT_EQ(ConfigParser::textToObject(" 42abc", Class::Number), pf::Value(42));
    EXPECT_EQ(ConfigParser::textToObject("-3", Class::Number), pf::Value(-3));
    EXPECT_EQ(ConfigParser::textToObject("99999999999999", Class::Number), pf::Value(2147483647));
    EXPECT_EQ(ConfigParser::textToObject("1e999.", Class::Number), pf::Value(3.4028234663852886e38f));
    EXPECT_EQ(ConfigParser::textToObject("x", Class::URL), pf::Value("x"));
    EXPECT_TRUE(ConfigParser::textToObject("x", Class::None).isNull());

    ConfigParser parser;
    EXPECT_FALSE(parser.parse("<a><b>"));
    EXPECT_EQ(parser.parserDepth(), 2);
    EXPECT_EQ(parser.dumpTags(), "tags!\n0: a\n1: b\n");
}

}  // namespace
