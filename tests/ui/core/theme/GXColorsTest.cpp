/*
 * Checks how colours are parsed from text, which named colours are shared objects, and how style
 * codes become text attribute dictionaries. Colour checks go through one helper that compares the
 * four components, while sharing is checked by comparing pointers. The last case switches a
 * preference and the build kind in turn to show that the page background depends on both at the
 * time of the call.
 */
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/PFColor.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Components run from 0 to 1 by convention but are not limited to it: a parsed 300 is expected as
// 300 / 255, about 1.18.
struct RGBA {
    float r, g, b, a;
};

// The null check returns from this helper alone, so the calling test goes on to its next case; the
// text in what tells the cases apart.
void expectColor(const PFColor* color, RGBA want, const std::string& what) {
    ASSERT_NE(color, nullptr) << what;
    EXPECT_FLOAT_EQ(color->red(), want.r) << what;
    EXPECT_FLOAT_EQ(color->green(), want.g) << what;
    EXPECT_FLOAT_EQ(color->blue(), want.b) << what;
    EXPECT_FLOAT_EQ(color->alpha(), want.a) << what;
}

}  // namespace

TEST(GXColors, RGBAStringsParseOrFallBackToOpaqueBlack) {
    const RGBA black{0, 0, 0, 1};
    struct Case {
        const char* text;
        RGBA want;
    };
    // Case and surrounding blanks do not matter, and 51 / 255 gives the 0.2. Any other departure
    // from the form yields opaque black, not null, so callers still get a colour.
    const Case cases[] = {
        {" rgba(255, 128, 0, 0.5) ", {1, 128 / 255.0f, 0, 0.5f}},
        {"\n\tRGBA(0,255,51,1.0)\r\n", {0, 1, 0.2f, 1}},
        {"rgba(255, 128, 0, 1)", black},         // alpha without a decimal point
        {"rgba(255, 128, 0)", black},            // three components
        {"rgba(1234, 0, 0, 0.5)", black},        // four digits
        {"rgb(255, 128, 0, 0.5)", black},
        {"x rgba(255, 128, 0, 0.5)", black},     // not at the start
        {"rgba(255, 128, 0, 2.5)", black},
        {"rgba(300, 0, 0, 0.5)", {300 / 255.0f, 0, 0, 0.5f}},  // not clamped
    };
    for (const auto& c : cases) expectColor(GXCreateColorFromRGBAString(c.text).get(), c.want, c.text);
    // Empty text is the exception: it gives no colour at all, so callers must be ready for null.
    EXPECT_EQ(GXCreateColorFromRGBAString(""), nullptr);
}

TEST(GXColors, AnRGBAStringWithLongRunsOfDigitsOrBlanksIsReadWithoutOverflowingTheStack) {
    // A channel page may carry any text: long runs are read in one pass.
    const std::string blanks(100000, ' '), fives(100000, '5');
    // The fraction's hundred thousand fives must still round to the nearest float, and the blanks
    // around the numbers must not count as content.
    expectColor(GXCreateColorFromRGBAString("rgba(" + blanks + "255," + blanks + "0, 0, 0." + fives + blanks + ")").get(),
                {1, 0, 0, 0.5555556f}, "long runs");
    expectColor(GXCreateColorFromRGBAString("rgba(255, 0, 0, 0." + fives).get(), {0, 0, 0, 1}, "no closing parenthesis");
}

TEST(GXColors, HexStringsNeedExactlySixDigits) {
    expectColor(GXCreateColorFromHexString("ff0000").get(), {1, 0, 0, 1}, "ff0000");
    expectColor(GXCreateColorFromHexString("00FF80").get(), {0, 1, 128 / 255.0f, 1}, "00FF80");
    expectColor(GXCreateColorFromHexString("f00").get(), {0, 0, 0, 1}, "f00");
    // The leading # makes seven characters, so the length check turns it into black.
    expectColor(GXCreateColorFromHexString("#ff0000").get(), {0, 0, 0, 1}, "#ff0000");
    // Six characters long but not all hex digits: the pair "zz" reads as 0 while 00 and ff are
    // still used, which gives blue.
    expectColor(GXCreateColorFromHexString("zz00ff").get(), {0, 0, 1, 1}, "zz00ff");
    expectColor(GXColorLightGrayE9(), {233 / 255.0f, 233 / 255.0f, 233 / 255.0f, 1}, "E9");
}

TEST(GXColors, NamedColoursAreSharedAndTwinsStaySeparate) {
    EXPECT_EQ(GXColorWhite(), GXColorWhite());
    // The creating functions make a new object on each call, unlike the named colours.
    EXPECT_NE(GXCreateColorRGBA(1, 1, 1, 1), GXCreateColorRGBA(1, 1, 1, 1));
    // Two names with equal components stay two objects, so pointer comparison can tell them apart.
    EXPECT_NE(GXColorSecondaryTextGray(), GXColorGray68());
    EXPECT_TRUE(GXColorSecondaryTextGray()->isEqual(*GXColorGray68()));
    EXPECT_NE(GXColorDividerGray(), GXColorGray40());
    expectColor(GXColorTranslucentOrange(), {0.9f, 0.6f, 0.3f, 0.5f}, "orange");
    expectColor(GXColorClear(), {0, 0, 0, 0}, "clear");
}

TEST(GXTextAttributes, FontStyleBuildsTheFullShadowlessDictionary) {
    pf::Value attributes = GXTextAttributesForFontStyle(27, 0, nullptr, 0, 3);
    EXPECT_EQ(attributes.count(), 7u);
    EXPECT_EQ(attributes[GXFontNameKey].stringValue(), "HelveticaNeue");
    EXPECT_DOUBLE_EQ(attributes[GXFontPointSizeKey].doubleValue(), 27);
    // No colour was passed, so the shared white object stands in for it.
    EXPECT_EQ(attributes[PFForegroundColorKey].objectValue().get(), GXColorWhite());
    // Stored as the drawing layer's own colour, which text is drawn in as it stands.
    EXPECT_NE(attributes[pf::kTextForegroundColorAttribute].objectValueAs<PFColor>(), nullptr);
    EXPECT_EQ(attributes[GXTextAlignmentKey], pf::Value(0));
    // The caller's break code 3 is converted to the stored value 4, as in the table of codes
    // below.
    EXPECT_EQ(attributes[GXLineBreakModeKey], pf::Value(4));
    EXPECT_EQ(attributes[GXShadowBlurAmountKey], pf::Value(0));
    // Zero is written out because a typesetter without a given offset would derive one from the
    // point size.
    EXPECT_EQ(attributes[GXShadowOffsetKey],
              pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}}));
    EXPECT_FALSE(attributes.containsKey(GXShadowColorKey));

    auto red = GXCreateColorRGBA(1, 0, 0, 1);
    EXPECT_EQ(GXShadowlessTextAttributesForFontStyle(20, 6, red.get(), 2, 1)[PFForegroundColorKey]
                  .objectValue().get(), red.get());
}

TEST(GXTextAttributes, CodesConvertByTheTables) {
    struct Case {
        int code;
        int64_t alignment, lineBreak;
        const char* face;
    };
    // The three tables end at different codes. Code 4 is past the alignments and gives 0 but still
    // has its own break mode and face; 7 and -1 fall back in all three.
    const Case cases[] = {
        {0, 0, 2, "HelveticaNeue"},          {1, 1, 0, "HelveticaNeue-Light"},
        {2, 2, 3, "HelveticaNeue-Medium"},   {3, 3, 4, "HelveticaNeue-Italic"},
        {4, 0, 5, "HelveticaNeue-LightItalic"}, {5, 0, 2, "HelveticaNeue-MediumItalic"},
        {6, 0, 2, "HelveticaNeue-Bold"},     {7, 0, 2, "HelveticaNeue"},
        {-1, 0, 2, "HelveticaNeue"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GXTextAlignmentToPFText(c.code), c.alignment) << c.code;
        EXPECT_EQ(GXLineBreakModeToPFText(c.code), c.lineBreak) << c.code;
        EXPECT_EQ(GXFontNameForStyle(c.code), c.face) << c.code;
    }
}

TEST(GXColors, PageBackgroundIsPurpleOnlyOnInternalBuildsThatAskForIt) {
    vtest::TestRoot root;
    FakeSettingsFacade facade;
    auto store = pf::PreferenceStore::sharedInstance();
    // The preference is on from the start, so the first checks show that it has no effect outside
    // an internal build.
    store->setAppValue("NewUIColorPageBackground", pf::Value(true), kGXShellPreferenceDomain);
    facade.internalBuild = false;
    // The palette's dark background, not black.
    EXPECT_EQ(GXColorPageBackground(), GXColorPaletteBackground());
    expectColor(GXColorPageBackground(), {0.047f, 0.063f, 0.094f, 1}, "palette");
    facade.internalBuild = true;
    expectColor(GXColorPageBackground(), {0.4f, 0.2f, 0.6f, 1}, "internal");
    store->setAppValue("NewUIColorPageBackground", pf::Value(false), kGXShellPreferenceDomain);
    // Switching the preference off takes effect on the next call, so the choice is not remembered.
    EXPECT_EQ(GXColorPageBackground(), GXColorPaletteBackground());
}
