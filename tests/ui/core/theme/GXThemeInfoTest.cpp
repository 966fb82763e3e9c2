/*
 * Checks what a theme answers for row metrics, shelf geometry, constants and text-attribute
 * dictionaries, including the colours of rentals about to end. Most tests walk a table of expected
 * values and name the row in the failure message, so one wrong value does not hide the others. Row
 * metrics are read at the theme's own size, while the shelf test keeps one theme and changes the
 * screen around it. Text roles are compared by content and by storage address, because some roles
 * must hand out one dictionary shared between calls and themes while others build a new one each
 * time. The rental test runs under a manual clock, so its one-day limit can be checked to the
 * second.
 */
#include "ui/core/theme/GXThemeInfo.h"

#include "platform/graphics/PFColor.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "tests/ui/doubles/ScreenFixture.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <type_traits>

namespace {

// Makes a fresh theme on each call, so no size carries over from another check. The returned
// reference owns the theme; when it is used as a temporary, the theme lives until the end of the
// full expression.
pf::Ref<GXThemeInfo> themeOfSize(double width, double height) {
    auto theme = pf::make<GXThemeInfo>();
    theme->setSize({width, height});
    return theme;
}

// Compares the foreground colour by component, which also works for roles that promise no
// particular colour object. The array parameter lets callers pass a braced list of red, green,
// blue and alpha directly.
void expectColor(const pf::Value& attributes, const float (&rgba)[4], const std::string& role) {
    auto color = attributes[PFForegroundColorKey].objectValueAs<PFColor>();
    // Without a colour the dereferences below would be invalid, so the helper stops here. ASSERT
    // returns from this helper only; the calling test carries on with its next check.
    ASSERT_TRUE(color) << role;
    // The tolerance absorbs the gap between float table values and components computed in another
    // precision: 0.9f, for example, is about 2.4e-8 away from 0.9.
    EXPECT_NEAR(color->red(), rgba[0], 1e-6) << role;
    EXPECT_NEAR(color->green(), rgba[1], 1e-6) << role;
    EXPECT_NEAR(color->blue(), rgba[2], 1e-6) << role;
    EXPECT_NEAR(color->alpha(), rgba[3], 1e-6) << role;
}

// Compares addresses, not contents, so two equal dictionaries built separately count as different.
// Both values must still be alive when this runs, otherwise a freed address could be reused and
// look like sharing.
bool sameStorage(const pf::Value& a, const pf::Value& b) { return &a.dictionaryValue() == &b.dictionaryValue(); }

}  // namespace

TEST(GXThemeInfo, MetricsFollowTheInterfaceSize) {
    // Each metric is turned into a list of doubles so that single numbers, inset pairs and whole
    // rectangles can share one table and one exact comparison.
    struct Case { const char* name; std::function<std::vector<double>(GXThemeInfo&)> metric; std::vector<double> at720, at1080; };
    auto one = [](float (GXThemeInfo::*metric)() const) {
        // The member pointer is captured by value because the returned closure outlives this call.
        // Widening the float to double is exact, so a fractional expectation has to be rounded to
        // float first, as in float(19.968); the plain double 19.968 would not compare equal.
        return [metric](GXThemeInfo& t) { return std::vector<double>{(t.*metric)()}; };
    };
    // Flattens a rectangle as x, y, width, height; the expected lists follow the same order.
    auto rect = [](const pf::Rect& r) { return std::vector<double>{r.origin.x, r.origin.y, r.size.width, r.size.height}; };
    // The second column is not simply the first times 1.5: listRowHeight goes from 52 to 79, not
    // 78, and downsampleSize from 600 to 899, not 900. The safe frames are exact insets, with 5%
    // of 1280 by 720 giving 64 and 36 for the action frame and 10% giving 128 and 72 for the title
    // frame. The header frame keeps its x, y and width at both sizes and only its height changes,
    // from 85 to 127.
    const Case cases[] = {
        {"listRowHeight", one(&GXThemeInfo::listRowHeight), {52}, {79}},
        {"smallHeightListRowHeight", one(&GXThemeInfo::smallHeightListRowHeight), {42}, {63}},
        {"dividerRowHeight", one(&GXThemeInfo::dividerRowHeight), {32}, {48}},
        {"smallHeightDividerRowHeight", one(&GXThemeInfo::smallHeightDividerRowHeight), {41}, {62}},
        {"settingsAboutRowHeight", one(&GXThemeInfo::settingsAboutRowHeight), {41}, {61}},
        {"comboRowHeight", one(&GXThemeInfo::comboRowHeight), {116}, {174}},
        {"textImageRowHeight", one(&GXThemeInfo::textImageRowHeight), {75}, {112}},
        {"textImageNoThumbnailRowHeight", one(&GXThemeInfo::textImageNoThumbnailRowHeight), {68}, {102}},
        {"oneLineWithThumbRowHeight", one(&GXThemeInfo::oneLineWithThumbRowHeight), {85}, {127}},
        {"twoLineRowHeight", one(&GXThemeInfo::twoLineRowHeight), {85}, {127}},
        {"listIconHeight", one(&GXThemeInfo::listIconHeight), {85}, {127}},
        {"paragraphRowHeight", one(&GXThemeInfo::paragraphRowHeight), {43}, {64}},
        {"textMenuItemLeftInsetAndRightInset",
         [](GXThemeInfo& t) {
             // Starts at a value no row expects, so an out-parameter that is never written shows
             // up as -1 instead of 21 or 32.
             float right = -1;
             float left = t.textMenuItemLeftInsetAndRightInset(&right);
             // The second call leaves out the pointer, which proves that the right inset is
             // optional and that the left one does not depend on asking for it.
             return std::vector<double>{left, right, t.textMenuItemLeftInsetAndRightInset()};
         },
         {24, 21, 24}, {36, 32, 36}},
        {"textMenuItemLeftInsetFromOuterMenuEdge", one(&GXThemeInfo::textMenuItemLeftInsetFromOuterMenuEdge), {49}, {74}},
        {"roundRectCornerRadius", one(&GXThemeInfo::roundRectCornerRadius), {14}, {21}},
        {"thinBorderWidth", one(&GXThemeInfo::thinBorderWidth), {1}, {2}},
        {"minimumHorizontalTextLayerSpacing", one(&GXThemeInfo::minimumHorizontalTextLayerSpacing),
         {float(19.968)}, {float(29.952)}},
        {"downsampleSize",
         [](GXThemeInfo& t) { return std::vector<double>{t.downsampleSize().width, t.downsampleSize().height}; },
         {600, 600}, {899, 899}},
        {"actionSafeFrame", [&](GXThemeInfo& t) { return rect(t.actionSafeFrame()); }, {64, 36, 1152, 648}, {96, 54, 1728, 972}},
        {"titleSafeFrame", [&](GXThemeInfo& t) { return rect(t.titleSafeFrame()); }, {128, 72, 1024, 576}, {192, 108, 1536, 864}},
        {"centeredMenuHeaderFrameForMasterFrame",
         [&](GXThemeInfo& t) { return rect(t.centeredMenuHeaderFrameForMasterFrame({10, 20, 300, 400})); },
         {10, 328, 300, 85}, {10, 328, 300, 127}},
    };
    // One theme that is resized, as the window resizes the shared one, and one made at each size.
    auto resized = themeOfSize(1280, 720);
    // Every metric is read at 720 lines before the resize. This pass is also what gives the theme
    // a chance to hold on to a value from the old size.
    for (const auto& c : cases) EXPECT_EQ(c.metric(*resized), c.at720) << c.name << " at 720 lines";
    // Any value remembered from the first pass would now be stale. The resized theme would then
    // fail while the newly made one passes, which tells a caching mistake from a wrong formula.
    resized->setSize({1920, 1080});
    auto made = themeOfSize(1920, 1080);
    for (const auto& c : cases) {
        EXPECT_EQ(c.metric(*resized), c.at1080) << c.name << " after setSize to 1080 lines";
        EXPECT_EQ(c.metric(*made), c.at1080) << c.name << " at 1080 lines";
    }
}

// The limits are reached from both sides. In proportion to height, the radius of 14 at 720 lines
// would be about 4 at 200 lines and about 29 at 1500, so the expected 8 and 24 can only come from
// the bounds.
TEST(GXThemeInfo, TheCornerRadiusStaysWithinEightToTwentyFourPoints) {
    EXPECT_EQ(themeOfSize(300, 200)->roundRectCornerRadius(), 8);
    EXPECT_EQ(themeOfSize(2000, 1500)->roundRectCornerRadius(), 24);
}

// Adds nothing to ScreenTest except a suite name of its own. GoogleTest does not allow TEST and
// TEST_F under the same suite name, so the shelf test cannot join the GXThemeInfo suite.
class GXThemeInfoShelfTest : public ScreenTest {};

TEST_F(GXThemeInfoShelfTest, ShelfGeometryFollowsTheCollectionTypeAndTheScreen) {
    // The theme stays at 1280 by 720 for the whole test. When the screen changes to 1080 lines the
    // expected heights and gaps change too, so they must follow the screen and not the theme's own
    // size.
    auto theme = themeOfSize(1280, 720);
    // Each flag has its own bit so that a table row can combine several, and has() turns them back
    // into the separate bool arguments. Combining two flags gives an int, which is why the rows
    // store an int and not a Flag.
    enum Flag { None = 0, Featured = 1, Related = 2, TitleAndSubtitle = 4, AllTitles = 8, MoreInfo = 16, TopShelf = 32 };
    auto has = [](int flags, Flag f) { return (flags & f) != 0; };
    struct Case { const char* type; int flags; double at720, at1080; };

    // The flags outrank the collection type: Movies is 356 on its own, but 150 when featured, 180
    // when related and 308 with title and subtitle. Halves round up at 1080 lines, so 291 times
    // 1.5 is 436.5 and the row expects 437.
    const Case heights[] = {
        {"Movies", Featured, 150, 225}, {"Movies", Related, 180, 270}, {"Video Clips", None, 291, 437},
        {"Screenshots", None, 297, 446}, {"Movies", None, 356, 534}, {"Music", None, 377, 566},
        {"Movies", TitleAndSubtitle, 308, 462}, {"TV Shows", None, 268, 402},
    };
    // The gaps round the same way, 33 to 49.5 to 50 and 13 to 19.5 to 20. Plain Movies has no gap
    // at either size.
    const Case gaps[] = {
        {"Screenshots", None, 60, 90}, {"Movies", Related, 33, 50}, {"Music", None, 13, 20},
        {"Movies", Featured, 13, 20}, {"Movies", None, 0, 0},
    };
    // The checks below treat 720 as the first column and any other height as the second, so a
    // third screen size would need a column of its own.
    for (auto [width, height] : {std::pair{1280.0, 720.0}, std::pair{1920.0, 1080.0}}) {
        // The screen has to be in place before the theme is asked, since the answers depend on it
        // at the time of the call.
        useScreen(width, height);
        for (const auto& c : heights) {
            float h = theme->shelfHeightForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
                c.type, has(c.flags, Featured), has(c.flags, Related), has(c.flags, TitleAndSubtitle),
                has(c.flags, AllTitles));
            EXPECT_EQ(h, height == 720 ? c.at720 : c.at1080) << c.type << " " << c.flags << " height at " << height;
        }
        for (const auto& c : gaps) {
            float gap = theme->shelfHorizontalGapForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
                c.type, has(c.flags, Featured), has(c.flags, Related), has(c.flags, TitleAndSubtitle),
                has(c.flags, AllTitles));
            EXPECT_EQ(gap, height == 720 ? c.at720 : c.at1080) << c.type << " " << c.flags << " gap at " << height;
        }
    }

    // From here on the screen stays at 1920 by 1080, the last size set by the loop above, so the
    // remaining shelf values are checked at that size only.
    struct Count { const char* type; int flags; int64_t columns; };
    // Flags interact here: Movies gets 8 columns when related, 5 when featured as well, and 3 when
    // featured with more-info content.
    const Count counts[] = {
        {"Movies", Related, 8}, {"Screenshots", MoreInfo, 1}, {"Movies", Featured | MoreInfo, 3},
        {"Movies", Featured | Related, 5}, {"Music", None, 6}, {"Audiobooks", None, 7},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(theme->shelfColumnCountForCollectionTypeFeaturedRelatedMoreInfoContentShowTitleAndSubtitleShowAllTitles(
                      c.type, has(c.flags, Featured), has(c.flags, Related), has(c.flags, MoreInfo),
                      has(c.flags, TitleAndSubtitle), has(c.flags, AllTitles)),
                  c.columns)
            << c.type << " " << c.flags;
    }

    struct Fraction { const char* type; int flags; float value; };
    // Featured wins over related: Movies reflects 0.175 when only related, but 0 when both flags
    // are set.
    const Fraction reflections[] = {
        {"Movies", Related, 0.175f}, {"Music", Related, 0.23f}, {"TV Shows", None, 0.165f},
        {"Movies", Featured | Related, 0}, {"Screenshots", None, 0}, {"Sport Teams", None, 0.136f},
    };
    for (const auto& c : reflections) {
        // This method takes the related flag last, while the height and gap methods take it right
        // after featured. All the flags are bools, so a swapped pair would still compile and only
        // the values would show it.
        EXPECT_FLOAT_EQ(theme->shelfReflectionAmountForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitlesRelated(
                            c.type, has(c.flags, Featured), has(c.flags, TitleAndSubtitle), has(c.flags, AllTitles),
                            has(c.flags, Related)),
                        c.value)
            << c.type << " " << c.flags;
    }
    // The same type gives 0.131 normally and 0 on the top shelf, so the top-shelf flag overrides
    // the type's own baseline.
    const Fraction baselines[] = {{"TV Shows", None, 0.131f}, {"TV Shows", TopShelf, 0}, {"Movies", None, 0.093f}};
    for (const auto& c : baselines) {
        EXPECT_FLOAT_EQ(
            theme->shelfReflectionBaselineForCollectionTypeFeaturedTopShelfRelatedShowTitleAndSubtitleShowAllTitles(
                c.type, has(c.flags, Featured), has(c.flags, TopShelf), has(c.flags, Related),
                has(c.flags, TitleAndSubtitle), has(c.flags, AllTitles)),
            c.value)
            << c.type << " " << c.flags;
    }
    // Related and featured pull Movies in different directions, to 0.05547 and 0. The two title
    // flags are passed as false for every row, so a row that sets them would have no effect.
    const Fraction margins[] = {{"Movies", Related, 0.05547f}, {"Screenshots", None, 0.0667f}, {"Movies", Featured, 0}};
    for (const auto& c : margins) {
        EXPECT_FLOAT_EQ(theme->shelfCoverflowMarginForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
                            c.type, has(c.flags, Featured), has(c.flags, Related), false, false),
                        c.value)
            << c.type << " " << c.flags;
    }
    // The two calls differ only in the featured flag, so that flag alone turns scrolling off.
    EXPECT_FALSE(theme->shelfScrollabilityForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitles("Movies", true, false, false));
    EXPECT_TRUE(theme->shelfScrollabilityForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitles("Movies", false, false, false));
}

TEST(GXThemeInfo, ConstantsAnswerTheirValues) {
    auto theme = themeOfSize(1280, 720);
    // Both the answer and the expected value are floats, which makes exact comparison sound:
    // 0.344f matches 0.344f, where the double 0.344 would not.
    struct Case { const char* name; float (GXThemeInfo::*constant)() const; float value; };
    const Case cases[] = {
        {"minTitlePointSize", &GXThemeInfo::minTitlePointSize, 23},
        {"spinnerSizeToRowHeightRatio", &GXThemeInfo::spinnerSizeToRowHeightRatio, 0.75f},
        {"menuMinimumWidthFactor", &GXThemeInfo::menuMinimumWidthFactor, 0.344f},
        {"menuMaximumWidthFactor", &GXThemeInfo::menuMaximumWidthFactor, 0.65f},
        {"arrowSizeToRowHeightRatio", &GXThemeInfo::arrowSizeToRowHeightRatio, 0.73f},
        {"previewDelayDuration", &GXThemeInfo::previewDelayDuration, 0.3f},
        {"osdTimeOutValue", &GXThemeInfo::osdTimeOutValue, 2.5f},
        {"osdShortTimeOutValue", &GXThemeInfo::osdShortTimeOutValue, 5},
        {"osdMediumTimeOutValue", &GXThemeInfo::osdMediumTimeOutValue, 15},
        {"osdLongTimeOutValue", &GXThemeInfo::osdLongTimeOutValue, 30},
        {"menuTransitionDuration", &GXThemeInfo::menuTransitionDuration, 0.25f},
        {"trickPlayFrameTransitionDuration", &GXThemeInfo::trickPlayFrameTransitionDuration, 0.25f},
        {"pageLoadSpinnerDelay", &GXThemeInfo::pageLoadSpinnerDelay, 2},
        {"dimValue", &GXThemeInfo::dimValue, 0.45f},
        {"slightDimValue", &GXThemeInfo::slightDimValue, 0.7f},
        {"textMenuItemHDBadgeIconScaleFactor", &GXThemeInfo::textMenuItemHDBadgeIconScaleFactor, 0.44f},
        {"textMenuItemHDBadgeIconInsetFactor", &GXThemeInfo::textMenuItemHDBadgeIconInsetFactor, 0.2f},
        {"textMenuDividerInset", &GXThemeInfo::textMenuDividerInset, 0.05f},
        {"storeRentalIconHorizontalOffset", &GXThemeInfo::storeRentalIconHorizontalOffset, 0},
        {"storeRentalIconKerningFactor", &GXThemeInfo::storeRentalIconKerningFactor, 0.05f},
        {"lumoraAccountSetupHorizontalOffset", &GXThemeInfo::lumoraAccountSetupHorizontalOffset, 0},
        {"lumoraAccountSetupKerningFactor", &GXThemeInfo::lumoraAccountSetupKerningFactor, 0.2f},
        {"lumoraAccountSetupScaleFactor", &GXThemeInfo::lumoraAccountSetupScaleFactor, 0.6f},
        {"wirelessIconHorizontalOffset", &GXThemeInfo::wirelessIconHorizontalOffset, 0},
        {"wirelessIconKerningFactor", &GXThemeInfo::wirelessIconKerningFactor, 0.2f},
        {"wirelessIconScaleFactor", &GXThemeInfo::wirelessIconScaleFactor, 0.6f},
        {"vimmeraIconOOBVerticalOffset", &GXThemeInfo::vimmeraIconOOBVerticalOffset, 56},
        {"verticalSpacingOOB", &GXThemeInfo::verticalSpacingOOB, 11},
    };
    // The parentheses are required because a call binds tighter than the member-pointer operator.
    // The raw pointer is used because the built-in operator does not work on a smart reference.
    for (const auto& c : cases) EXPECT_EQ((theme.get()->*c.constant)(), c.value) << c.name;
    // The comparison with 3 would also accept 3.0f, so the integer type is pinned separately, at
    // compile time.
    static_assert(std::is_integral_v<decltype(theme->paradeCountThreshold())>);
    EXPECT_EQ(theme->paradeCountThreshold(), 3);
    // These bytes are the UTF-8 form of the single character U+2026; three full stops would not
    // match.
    EXPECT_EQ(theme->truncationEllipsis(), "\xE2\x80\xA6");
}

TEST(GXThemeInfo, EveryTextRoleHasItsFaceSizeColourAndLayout) {
    auto theme = themeOfSize(1280, 720);
    // One row describes a whole role. The colour is given both as components and, where the role
    // must use a shared colour, as the object itself.
    struct Case {
        const char* name;
        // Holds either a plain member function or a lambda that fixes a bool argument, so roles
        // with a parameter fit the same table.
        std::function<pf::Value(GXThemeInfo&)> role;
        const char* face;
        float size;
        float rgba[4];
        PFColor* named;  // the shared colour the role must use, when it names one
        int64_t alignment, lineBreak;
        // True means that every call, even on another theme, returns the same dictionary; false
        // means that each call builds a new one with equal contents.
        bool kept;
    };
    // A null colour pointer leaves the identity unchecked and relies on the components alone.
    // Naming the object matters where components cannot decide: GXColorGray68 and
    // GXColorSecondaryTextGray are both expected to be 0.68 grey, yet each row says which one its
    // role must use.
    const Case cases[] = {
        {"topShelfSectionTitleAttributes", &GXThemeInfo::topShelfSectionTitleAttributes, "HelveticaNeue", 21, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"twoLinePosterTitleTextAttributes", &GXThemeInfo::twoLinePosterTitleTextAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 2, 4, true},
        {"twoLinePosterSubtitleTextAttributes", &GXThemeInfo::twoLinePosterSubtitleTextAttributes, "HelveticaNeue-Light", 18, {0.5, 0.5, 0.5, 1}, nullptr, 0, 4, true},
        {"menuItemTextAttributes", &GXThemeInfo::menuItemTextAttributes, "HelveticaNeue", 27, {1, 1, 1, 1}, GXColorWhite(), 0, 4, true},
        {"menuItemBoldTextAttributes", &GXThemeInfo::menuItemBoldTextAttributes, "HelveticaNeue-Medium", 23, {1, 1, 1, 1}, GXColorWhite(), 0, 4, true},
        {"menuItemRightTextAttributes", &GXThemeInfo::menuItemRightTextAttributes, "HelveticaNeue", 19, {1, 1, 1, 1}, GXColorWhite(), 0, 4, true},
        {"menuItemDetailedTextAttributes", &GXThemeInfo::menuItemDetailedTextAttributes, "HelveticaNeue", 19, {0.9, 0.9, 0.9, 1}, GXColorGray90(), 0, 4, true},
        {"menuItemBrightDetailedTextAttributes", &GXThemeInfo::menuItemBrightDetailedTextAttributes, "HelveticaNeue", 19, {0.68, 0.68, 0.68, 1}, GXColorGray68(), 0, 4, true},
        {"wrappingDetailedTextAttributes", &GXThemeInfo::wrappingDetailedTextAttributes, "HelveticaNeue", 19, {0.4, 0.4, 0.4, 1}, GXColorGray40(), 0, 0, false},
        {"labelTextAttributes", &GXThemeInfo::labelTextAttributes, "HelveticaNeue", 28, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"smallMenuTitleTextAttributes", &GXThemeInfo::smallMenuTitleTextAttributes, "HelveticaNeue", 36, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"menuItemSmallTextAttributes", &GXThemeInfo::menuItemSmallTextAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 1, 4, false},
        {"menuTitleTextAttributes", &GXThemeInfo::menuTitleTextAttributes, "HelveticaNeue-Light", 39, {1, 1, 1, 1}, GXColorWhite(), 2, 4, true},
        {"menuTitleSubtextAttributes", &GXThemeInfo::menuTitleSubtextAttributes, "HelveticaNeue", 23, {1, 1, 1, 1}, GXColorWhite(), 2, 4, false},
        {"smallTextAttributes", &GXThemeInfo::smallTextAttributes, "HelveticaNeue", 36, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"errorFailureReasonAttributes", &GXThemeInfo::errorFailureReasonAttributes, "HelveticaNeue", 39, {1, 1, 1, 1}, GXColorWhite(), 2, 0, false},
        {"errorSuggestionAttributes", &GXThemeInfo::errorSuggestionAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 2, 0, false},
        {"metadataTitleAttributes", &GXThemeInfo::metadataTitleAttributes, "HelveticaNeue", 23, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"metadataTitleSubtextAttributes", &GXThemeInfo::metadataTitleSubtextAttributes, "HelveticaNeue", 17, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"metadataSummaryFieldAttributes", &GXThemeInfo::metadataSummaryFieldAttributes, "HelveticaNeue", 19, {0.73, 0.73, 0.73, 1}, nullptr, 0, 0, false},
        {"metadataLineAttributesNonDetailPage", &GXThemeInfo::metadataLineAttributesNonDetailPage, "HelveticaNeue", 19, {0.73, 0.73, 0.73, 1}, nullptr, 0, 4, false},
        {"metadataLineAttributes", &GXThemeInfo::metadataLineAttributes, "HelveticaNeue", 16, {0.73, 0.73, 0.73, 0.7}, nullptr, 0, 4, false},
        {"multiLineMetadataLineAttributes", &GXThemeInfo::multiLineMetadataLineAttributes, "HelveticaNeue", 16, {0.73, 0.73, 0.73, 0.7}, nullptr, 0, 0, false},
        {"metadataOrangeLineAttributes", &GXThemeInfo::metadataOrangeLineAttributes, "HelveticaNeue", 16, {0.792, 0.439, 0.196, 1}, nullptr, 0, 4, false},
        {"metadataLabelAttributesNonDetailPage", &GXThemeInfo::metadataLabelAttributesNonDetailPage, "HelveticaNeue-Medium", 19, {0.4, 0.4, 0.4, 1}, nullptr, 1, 4, false},
        {"metadataLabelAttributes", &GXThemeInfo::metadataLabelAttributes, "HelveticaNeue-Medium", 15, {0.73, 0.73, 0.73, 0.7}, nullptr, 1, 4, false},
        {"metadataNumReviewsAttributes", &GXThemeInfo::metadataNumReviewsAttributes, "HelveticaNeue", 16, {0.73, 0.73, 0.73, 0.7}, nullptr, 0, 4, false},
        {"movieMetadataLabelAttributes", &GXThemeInfo::movieMetadataLabelAttributes, "HelveticaNeue-Bold", 15, {0.73, 0.73, 0.73, 0.7}, nullptr, 0, 4, false},
        {"pairingPINTextAttributes", &GXThemeInfo::pairingPINTextAttributes, "HelveticaNeue-Light", 94, {1, 1, 1, 1}, GXColorWhite(), 2, 4, false},
        {"textEntryInputFieldAttributes", &GXThemeInfo::textEntryInputFieldAttributes, "HelveticaNeue", 28, {1, 1, 1, 1}, GXColorWhite(), 0, 3, false},
        {"textEntryPromptTextAttributesDuJour", &GXThemeInfo::textEntryPromptTextAttributesDuJour, "HelveticaNeue", 22, {0.75, 0.75, 0.75, 0.75}, nullptr, 0, 4, false},
        {"promptTextAttributes", &GXThemeInfo::promptTextAttributes, "HelveticaNeue-Light", 20, {1, 1, 1, 1}, GXColorWhite(), 2, 0, false},
        {"promptCenteredTextAttributes", &GXThemeInfo::promptCenteredTextAttributes, "HelveticaNeue", 21, {0.9, 0.9, 0.9, 1}, nullptr, 2, 0, false},
        {"waitSpinnerPromptAttributes", &GXThemeInfo::waitSpinnerPromptAttributes, "HelveticaNeue-Light", 39, {1, 1, 1, 1}, GXColorWhite(), 2, 0, false},
        {"settingsItemSmallTextAttributes", &GXThemeInfo::settingsItemSmallTextAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 1, 4, false},
        {"dividerLabelAttributes", &GXThemeInfo::dividerLabelAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 2, 4, false},
        {"smallHeightListDividerLabelAttributes", &GXThemeInfo::smallHeightListDividerLabelAttributes, "HelveticaNeue", 20, {0.5, 0.5, 0.5, 1}, GXColorGray50(), 0, 4, false},
        {"smallHeightListItemAttributes", &GXThemeInfo::smallHeightListItemAttributes, "HelveticaNeue", 25, {0.89, 0.89, 0.89, 1}, nullptr, 0, 4, false},
        {"copyrightAttributes", &GXThemeInfo::copyrightAttributes, "HelveticaNeue-Light", 10, {0.32, 0.32, 0.32, 1}, nullptr, 0, 4, false},
        {"summaryFootnoteAttributes", &GXThemeInfo::summaryFootnoteAttributes, "HelveticaNeue", 14, {0.73, 0.73, 0.73, 0.8}, nullptr, 0, 0, false},
        {"syncProgressMainAttributes", &GXThemeInfo::syncProgressMainAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"syncProgressSecondaryAttributes", &GXThemeInfo::syncProgressSecondaryAttributes, "HelveticaNeue-Light", 18, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"trackInfoPrimaryAttributes", &GXThemeInfo::trackInfoPrimaryAttributes, "HelveticaNeue", 20, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"trackInfoSecondaryAttributes", &GXThemeInfo::trackInfoSecondaryAttributes, "HelveticaNeue-Light", 18, {0.68, 0.68, 0.68, 1}, GXColorSecondaryTextGray(), 0, 4, false},
        {"spinnerDialogSubtextAttributes", &GXThemeInfo::spinnerDialogSubtextAttributes, "HelveticaNeue", 20, {0.45, 0.45, 0.45, 1}, nullptr, 2, 0, false},
        {"segmentedControlLabelTextAttributes", &GXThemeInfo::segmentedControlLabelTextAttributes, "HelveticaNeue", 18, {1, 1, 1, 1}, GXColorWhite(), 2, 4, false},
        {"photoMetadataHeaderAttributes", &GXThemeInfo::photoMetadataHeaderAttributes, "HelveticaNeue-Light", 17, {0.4, 0.4, 0.4, 1}, GXColorGray40(), 0, 4, true},
        {"photoCommentFooterAttributes", &GXThemeInfo::photoCommentFooterAttributes, "HelveticaNeue-Light", 12, {0.4, 0.4, 0.4, 1}, GXColorGray40(), 0, 4, true},
        {"likesBadgeTextAttributes", &GXThemeInfo::likesBadgeTextAttributes, "HelveticaNeue-Light", 18, {0.4, 0.4, 0.4, 1}, GXColorGray40(), 0, 4, true},
        {"stationsSubtitleAttributes", &GXThemeInfo::stationsSubtitleAttributes, "HelveticaNeue-Light", 18, {0.68, 0.68, 0.68, 1}, GXColorGray68(), 2, 4, true},
        {"headerActionButtonFocusedAttributes", &GXThemeInfo::headerActionButtonFocusedAttributes, "HelveticaNeue", 19, {0, 0, 0, 1}, GXColorBlack(), 0, 4, true},
        {"headerActionButtonUnfocusedAttributes", &GXThemeInfo::headerActionButtonUnfocusedAttributes, "HelveticaNeue", 19, {0.82, 0.82, 0.82, 0.82}, nullptr, 0, 4, true},
        {"floatingButtonFocusedAttributes", &GXThemeInfo::floatingButtonFocusedAttributes, "HelveticaNeue", 22, {0, 0, 0, 1}, GXColorBlack(), 2, 0, true},
        {"floatingButtonUnfocusedAttributes", &GXThemeInfo::floatingButtonUnfocusedAttributes, "HelveticaNeue", 22, {0.82, 0.82, 0.82, 0.82}, nullptr, 2, 0, true},
        {"checkForPurchasesTextAttributes", &GXThemeInfo::checkForPurchasesTextAttributes, "HelveticaNeue-Light", 18, {1, 1, 1, 1}, GXColorWhite(), 2, 0, false},
        {"downloadMenuItemPrimaryTextAttributes", &GXThemeInfo::downloadMenuItemPrimaryTextAttributes, "HelveticaNeue", 22, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"downloadMenuItemSecondaryTextAttributes", &GXThemeInfo::downloadMenuItemSecondaryTextAttributes, "HelveticaNeue", 18, {1, 1, 1, 0.52}, nullptr, 0, 4, false},
        {"numberBadgeAttributes", &GXThemeInfo::numberBadgeAttributes, "HelveticaNeue-Medium", 20, {1, 1, 1, 1}, GXColorWhite(), 2, 4, false},
        {"normalPosterTitleTextAttributesWithWordWrap:YES", [](GXThemeInfo& t) { return t.normalPosterTitleTextAttributesWithWordWrap(true); }, "HelveticaNeue", 19, {1, 1, 1, 1}, GXColorWhite(), 2, 0, true},
        {"normalPosterTitleTextAttributesWithWordWrap:NO", [](GXThemeInfo& t) { return t.normalPosterTitleTextAttributesWithWordWrap(false); }, "HelveticaNeue", 19, {1, 1, 1, 1}, GXColorWhite(), 2, 4, true},
        {"boxTitleAttributesForRelated:YES", [](GXThemeInfo& t) { return t.boxTitleAttributesForRelated(true); }, "HelveticaNeue", 19, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
        {"boxTitleAttributesForRelated:NO", [](GXThemeInfo& t) { return t.boxTitleAttributesForRelated(false); }, "HelveticaNeue", 22, {1, 1, 1, 1}, GXColorWhite(), 0, 4, false},
    };
    // Two roles differ from the rest in how they store the blur amount. The names are std::string
    // so that comparing them with a row's C string looks at the characters and not at the
    // pointers.
    const std::string noBlur = "topShelfSectionTitleAttributes";
    const std::string realBlur = "copyrightAttributes";
    for (const auto& c : cases) {
        // Both answers are kept in variables so that they are alive together; otherwise a newly
        // built dictionary might land at the address of the first and pass as shared.
        pf::Value first = c.role(*theme);
        pf::Value second = c.role(*theme);
        EXPECT_EQ(first[GXFontNameKey].stringValue(), c.face) << c.name;
        // Reading the size as a double may hide whether it was stored as an integer, so the stored
        // type is checked on its own.
        EXPECT_TRUE(first[GXFontPointSizeKey].isReal()) << c.name;
        EXPECT_EQ(first[GXFontPointSizeKey].doubleValue(), c.size) << c.name;
        expectColor(first, c.rgba, c.name);
        if (c.named) {
            // Checks for the very same object, since another colour with equal components would
            // pass expectColor.
            EXPECT_EQ(first[PFForegroundColorKey].objectValue().get(), c.named) << c.name;
        }
        // The -1 fallback tells a missing entry from a stored 0, which is the value most rows
        // expect here. The shadow and blur checks below use it for the same reason.
        EXPECT_EQ(first[GXTextAlignmentKey].intValue(-1), c.alignment) << c.name;
        EXPECT_EQ(first[GXLineBreakModeKey].intValue(-1), c.lineBreak) << c.name;
        EXPECT_EQ(first[GXShadowOffsetKey]["width"].doubleValue(-1), 0) << c.name;
        EXPECT_EQ(first[GXShadowOffsetKey]["height"].doubleValue(-1), 0) << c.name;
        const pf::Value& blur = first[GXShadowBlurAmountKey];
        if (c.name == noBlur) {
            EXPECT_TRUE(blur.isNull()) << c.name;
        } else {
            // Only one role stores its blur as a real number. The others must hold a zero that is
            // not real, so a change of stored type fails even though the amount is still 0.
            EXPECT_EQ(blur.isReal(), c.name == realBlur) << c.name << " blur type";
            EXPECT_EQ(blur.doubleValue(-1), 0) << c.name;
        }
        // Contents must match for both kinds of role, so one that is built on each call may not
        // vary between calls.
        EXPECT_EQ(first, second) << c.name;
        EXPECT_EQ(sameStorage(first, second), c.kept) << c.name << (c.kept ? " is kept" : " is built each call");
        // A kept dictionary is shared by themes of different sizes, so a kept role must not depend
        // on the theme's size; the first theme to ask would fix the answer for the rest. For the
        // other roles, a new dictionary cannot share an address with the first, which is still
        // alive.
        EXPECT_EQ(sameStorage(first, c.role(*themeOfSize(1920, 1080))), c.kept) << c.name << " kept across themes";
    }
    // The two poster roles are kept apart, one per flag.
    EXPECT_FALSE(sameStorage(theme->normalPosterTitleTextAttributesWithWordWrap(true),
                             theme->normalPosterTitleTextAttributesWithWordWrap(false)));
}

TEST(GXThemeInfo, TwoThreadsFirstAskingForAKeptRoleGetOneDictionary) {
    auto theme = themeOfSize(1280, 720);
    // Counts the threads that have started. Neither goes on until the count is 2, which brings the
    // two requests as close together as possible.
    std::atomic<int> ready{0};
    // Each thread writes only its own element and the test reads them after both joins, so the
    // answers need no lock.
    pf::Value answers[2];
    auto ask = [&](int i) {
        ++ready;
        // Spins instead of sleeping so that both threads leave the loop at almost the same moment;
        // a slow wake-up would let one finish before the other asks.
        while (ready.load() < 2) {
        }
        answers[i] = theme->headerActionButtonFocusedAttributes();
    };
    std::thread a(ask, 0), b(ask, 1);
    a.join();
    b.join();
    // If both threads built a dictionary and each returned its own, the contents would be equal
    // and only the address would give it away.
    EXPECT_TRUE(sameStorage(answers[0], answers[1]));
    EXPECT_EQ(answers[0][PFForegroundColorKey].objectValue().get(), GXColorBlack());
}

TEST(GXThemeInfo, RentalsEndingWithinADayAreShownInTheirWarningColour) {
    // Must come before the current time is read. With a running clock, a rental ending 86400
    // seconds from now would already be slightly less than a day away when the theme looks at it,
    // and the limit checks would fail.
    ManualClockScope clock;
    auto theme = themeOfSize(1280, 720);
    pf::Date now = pf::Date::now();
    // Gives a date relative to the fixed current time; a negative offset lies in the past.
    auto at = [&](double seconds) { return pf::Date(now.timeIntervalSinceReferenceDate() + seconds); };

    // Held for later, as the menu rental role must return this same dictionary once the end is a
    // full day away.
    pf::Value loading = theme->loadingVideoMenuItemAttributes();
    expectColor(loading, {174 / 255.0f, 166 / 255.0f, 163 / 255.0f, 1}, "loadingVideoMenuItemAttributes");
    EXPECT_EQ(loading[GXShadowOffsetKey]["width"].doubleValue(-1), 0);
    EXPECT_EQ(loading[GXShadowOffsetKey]["height"].doubleValue(), -2);
    // Looks for the key itself, because a stored zero would switch the blur off instead of leaving
    // it to the typesetter.
    EXPECT_FALSE(loading.dictionaryValue().count(GXShadowBlurAmountKey)) << "the typesetter's own blur applies";
    EXPECT_EQ(loading[GXLineBreakModeKey].intValue(-1), 4);
    EXPECT_EQ(loading[GXFontNameKey].stringValue(), "HelveticaNeue");
    EXPECT_EQ(loading[GXFontPointSizeKey].doubleValue(), 19);

    // This rental ended an hour ago and still gets the warning colour, so the rule has no lower
    // limit.
    pf::Value warning = theme->rentalPosterAttributesForDate(at(-3600));
    expectColor(warning, {1, 74 / 255.0f, 26 / 255.0f, 1}, "rentalPosterAttributesForDate");
    EXPECT_EQ(warning[GXTextAlignmentKey].intValue(-1), 0);
    // The limit is exclusive: 86399 seconds still returns the warning dictionary, while exactly
    // 86400 returns the ordinary loading one. Sharing storage also shows that the date only
    // selects a dictionary and is not part of it.
    EXPECT_TRUE(sameStorage(warning, theme->rentalPosterAttributesForDate(at(86399))));
    EXPECT_TRUE(sameStorage(theme->rentalPosterAttributesForDate(at(86400)), theme->loadingVideoPosterAttributes()));
    EXPECT_TRUE(sameStorage(theme->rentalMenuItemAttributesForDate(at(86400)), loading));
    // A rental ending right now gets a warning in the menu too, but from a dictionary separate
    // from the poster's. One shared slot would let the first role asked decide the layout of the
    // other.
    EXPECT_FALSE(sameStorage(theme->rentalMenuItemAttributesForDate(at(0)), warning)) << "each rental role has its slot";

    // This reference keeps the colour alive while raw pointers to it are passed to the theme and
    // compared below.
    auto blue = GXCreateColorRGBA(0, 0, 1, 1);
    // With ten minutes left, the warning colour takes precedence over the blue passed in.
    pf::Value details = theme->rentalDetailsAttributesForDateColor(at(600), blue.get());
    expectColor(details, {1, 74 / 255.0f, 26 / 255.0f, 1}, "rentalDetailsAttributesForDateColor within a day");
    EXPECT_EQ(details[GXTextAlignmentKey].intValue(-1), kGXStoredTextAlignmentCenter);
    // Two days is beyond the limit, so the caller's colour is used, and it must be the same object
    // and not a copy. The centred layout holds in both cases.
    pf::Value later = theme->rentalDetailsAttributesForDateColor(at(2 * 86400), blue.get());
    EXPECT_EQ(later[PFForegroundColorKey].objectValue().get(), blue.get());
    EXPECT_EQ(later[GXTextAlignmentKey].intValue(-1), kGXStoredTextAlignmentCenter);
    // With no colour given and the end more than a day away, the details fall back to opaque
    // white.
    expectColor(theme->rentalDetailsAttributesForDate(at(2 * 86400)), {1, 1, 1, 1}, "without a colour");
}
