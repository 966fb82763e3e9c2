#include "channels/pages/KRXFeedReading.h"

#include "channels/screens/PFColorFeedAdditions.h"
#include "platform/graphics/PFColor.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Text = std::optional<std::string>;

TEST(KRXFeedReading, BooleansLookAtTheFirstSignificantCharacter) {
    struct Case {
        Text text;
        bool value;
    };
    const Case cases[] = {
        {"YES", true}, {"t", true},   {" +007", true}, {"true", true}, {"yes", true},
        {"1", true},   {"-9", true},  {"no", false},   {"0", false},   {"00", false},
        {"", false},   {"  ", false}, {"false", false}, {std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KRXFeedBoolValue(c.text), c.value) << c.text.value_or("(absent)");
}

TEST(KRXFeedReading, NumbersAreTheLeadingDecimalNumber) {
    struct Case {
        Text text;
        int64_t integer;
        double real;
    };
    const Case cases[] = {
        {"12abc", 12, 12},   {"abc", 0, 0},      {"2.5", 2, 2.5},  {" +7", 7, 7},
        {"-3.25x", -3, -3.25}, {"", 0, 0},       {"1e3", 1, 1000},
        {"99999999999999999999", 0, 1e20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KRXFeedIntegerValue(c.text), c.integer) << *c.text;
        EXPECT_DOUBLE_EQ(KRXFeedDoubleValue(c.text), c.real) << *c.text;
    }
    EXPECT_EQ(KRXFeedIntegerValue(std::nullopt, 44), 44);
    EXPECT_EQ(KRXFeedIntegerValue(Text("abc"), 44), 0) << "the default is for absent text only";
    EXPECT_FLOAT_EQ(KRXFeedFloatValue(std::nullopt, -1), -1);
    EXPECT_FLOAT_EQ(KRXFeedFloatValue(Text("1e300")), 0) << "beyond a float is no number";
}

TEST(KRXFeedReading, ColoursAreSevenOrFourCharacterHexTexts) {
    struct Case {
        const char* text;
        bool valid;
        double red, green, blue;
    };
    const Case cases[] = {
        {"#F00", true, 1, 0, 0},
        {"#f80", true, 1, 0x88 / 255.0, 0},
        {"#FF0000", true, 1, 0, 0},
        {"#0a8", true, 0, 0xaa / 255.0, 0x88 / 255.0},
        {"#12aBcD", true, 0x12 / 255.0, 0xab / 255.0, 0xcd / 255.0},
        {"#FFFF", false, 0, 0, 0},
        {"FF0000", false, 0, 0, 0},
        {"#GG0000", false, 0, 0, 0},
        {"#FF 000", false, 0, 0, 0},
        {"#", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto color = colorWithRGBHexString(c.text);
        ASSERT_EQ(bool(color), c.valid) << c.text;
        if (!color) continue;
        EXPECT_DOUBLE_EQ(color->red(), c.red) << c.text;
        EXPECT_DOUBLE_EQ(color->green(), c.green) << c.text;
        EXPECT_DOUBLE_EQ(color->blue(), c.blue) << c.text;
        EXPECT_DOUBLE_EQ(color->alpha(), 1) << c.text;
    }
}

}  // namespace
