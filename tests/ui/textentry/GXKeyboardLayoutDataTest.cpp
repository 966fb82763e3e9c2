#include "ui/textentry/GXKeyboardLayoutData.h"

#include "platform/graphics/PFColor.h"

#include <gtest/gtest.h>

namespace {

using pf::Value;

Value stringEntry(const char* name, const char* label, const char* text = "") {
    return Value::dictionary({{"RawGlyphDataName", name}, {"RawGlyphDataLocalizationLabel", label}, {"RawGlyphDataString", text}});
}

std::vector<std::string> namesOf(const Value& glyphs) {
    std::vector<std::string> names;
    for (const auto& glyph : glyphs.arrayValue()) names.push_back(glyph[kGXGlyphNameKey].stringValue());
    return names;
}

const GXGlyphLabelLookup kLabels = [](const std::string& key) { return "text of " + key; };
const GXGlyphImageLoader kImages = [](const std::string& image, const std::string& glyph) {
    return image == "missing" ? Value() : Value(image + " for " + glyph);
};

Value layoutFile() {
    return Value::dictionary({{kGXKeyDataChunksKey,
                               Value::array({
                                   Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter}, {kGXRawGlyphDataKey, "ae\xCC\x81"}}),
                                   Value::dictionary({{kGXGlyphTypeKey, "GlyphType-Unknown"}, {kGXRawGlyphDataKey, "zz"}}),
                                   Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeImage}, {kGXRawGlyphDataKey, "missing"},
                                                      {kGXGlyphNameKey, "Gone"}}),
                                   Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeImage}, {kGXRawGlyphDataKey, "KeySpace"},
                                                      {kGXGlyphNameKey, "Space"}}),
                                   Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeString}, {kGXGlyphNameKey, "SwitchInput"},
                                                      {kGXRawGlyphDataKey, Value::array({stringEntry("SwitchInput", "NoLocalizationLabel", "EN")})}}),
                                   Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeString},
                                                      {kGXRawGlyphDataKey, Value::array({stringEntry(".org", "TextInputORGLabel"),
                                                                                         stringEntry("Done", "NoLocalizationLabel", "OK")})}}),
                               })}});
}

TEST(GXKeyboardLayoutData, ChunksBecomeGlyphsInKeyOrder) {
    const Value glyphs = GXGlyphsForKeyboardData(GXFilterKeyboardData(layoutFile(), nullptr, false), kLabels, kImages);
    // The unknown chunk and the image that cannot be loaded give nothing; the rest move up.
    EXPECT_EQ(namesOf(glyphs), (std::vector<std::string>{"a", "e\xCC\x81", "Space", "SwitchInput", ".org", "Done"}));
    const auto& list = glyphs.arrayValue();
    EXPECT_EQ(list[1][kGXGlyphTypeKey].stringValue(), kGXGlyphTypeCharacter);
    EXPECT_EQ(list[1][kGXGlyphValueKey].stringValue(), "e\xCC\x81");
    EXPECT_EQ(list[2][kGXGlyphValueKey].stringValue(), "KeySpace for Space");
    EXPECT_TRUE(list[2][kGXGlyphAttributesKey].isNull());
    EXPECT_EQ(list[3][kGXGlyphValueKey].stringValue(), "EN");
    EXPECT_EQ(list[4][kGXGlyphValueKey].stringValue(), "text of TextInputORGLabel");
    EXPECT_EQ(list[5][kGXGlyphValueKey].stringValue(), "OK");
}

TEST(GXKeyboardLayoutData, LanguageSwitchKeyGoesOnlyWhenAsked) {
    EXPECT_EQ(namesOf(GXGlyphsForKeyboardData(GXFilterKeyboardData(layoutFile(), nullptr, true), kLabels, kImages)),
              (std::vector<std::string>{"a", "e\xCC\x81", "Space", ".org", "Done"}));
    EXPECT_TRUE(GXFilterKeyboardData(Value("not a dictionary"), nullptr, false).isNull());
}

TEST(GXKeyboardLayoutData, PopupFilesGiveTheChunkOfTheirBaseKey) {
    Value file = Value::dictionary(
        {{kGXKeyDataChunksKey, Value::array({Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter}, {kGXRawGlyphDataKey, "\xC3\xA0\xC3\xA1"}}),
                                             Value::dictionary({{kGXGlyphTypeKey, kGXGlyphTypeCharacter}, {kGXRawGlyphDataKey, "\xC3\xA8"}})})},
         {kGXKeyDataChunksIndexKey, Value::array({"a", "e", "o"})}});
    struct Case {
        std::string base;
        std::vector<std::string> names;
        bool none;
    } cases[] = {{"a", {"\xC3\xA0", "\xC3\xA1"}, false}, {"e", {"\xC3\xA8"}, false}, {"o", {}, true}, {"x", {}, true}};
    for (const auto& c : cases) {
        const Value filtered = GXFilterKeyboardData(file, &c.base, false);
        EXPECT_EQ(filtered.isNull(), c.none) << c.base;
        if (c.none) continue;
        EXPECT_TRUE(filtered[kGXKeyDataChunksIndexKey].isNull());
        EXPECT_EQ(namesOf(GXGlyphsForKeyboardData(filtered, kLabels, kImages)), c.names) << c.base;
    }
}

TEST(GXKeyboardLayoutData, ColourValuesBecomeAColour) {
    const Value converted = GXConvertGlyphAttributes(Value::dictionary(
        {{"GXFontPoints", 28},
         {kGXTextColorValuesKey, Value::dictionary({{"red", 1.0}, {"green", 0.5}, {"blue", 0.0}, {"alpha", 1.0}})}}));
    EXPECT_TRUE(converted[kGXTextColorValuesKey].isNull());
    EXPECT_EQ(converted["GXFontPoints"].doubleValue(), 28);
    auto colour = converted[kGXForegroundColorAttributeKey].objectValueAs<PFColor>();
    ASSERT_TRUE(colour);
    EXPECT_TRUE(colour->isEqual(*PFColor::colorWithRGBA(1, 0.5, 0, 1)));
}

}  // namespace

namespace {

TEST(GXKeyboardLayoutData, KeyNamesGiveTheirActions) {
    const auto append = [](const char* text, bool flush) {
        Value::Dictionary d{{"Action", "_inputActionAppendText:"}, {"Append Text Parameter", text}};
        if (flush) d["Flush"] = true;
        return Value(d);
    };
    const std::pair<std::string, Value> cases[] = {
        {"Space", append(" ", false)},
        {".org", append("text of TextInputORGLabel", true)},
        {".com", append("text of TextInputCOMLabel", true)},
        {"Back", Value::dictionary({{"Action", "_inputActionDeleteText:"}})},
        {"Clear", Value::dictionary({{"Action", "_inputActionClearText:"}, {"Flush", true}})},
        {"Done", Value::dictionary({{"Action", "_inputActionEscape:"}})},
        {"SwitchInput", Value::dictionary({{"Action", "_inputActionSwitchInputMethod:"}})},
        {"More", Value::dictionary()},
        {"", Value::dictionary()},
        {"q", append("q", true)},
        {"back", append("back", true)},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(GXBaseActionDictionaryForKeyNamed(name, kLabels), expected) << name;
}

}  // namespace
