// What the framework asks of whichever theme is installed, seen through a recording double.
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/FakeThemeInfo.h"
#include "tests/ui/doubles/WindowScope.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/text/GXFontCache.h"
#include "ui/core/text/GXTypesetter.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

// One opaque white pixel is enough, because the tests compare the image by pointer and don't look
// at what it shows.
pf::Ref<KRXImage> someImage() {
    const uint32_t pixel = 0xFFFFFFFFu;
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(1, 1, &pixel), true);
}

}  // namespace

TEST(GXThemeSeam, NewWindowBoundsResizeTheThemeThenPurgeItsImages) {
    vtest::TestRoot root;
    WindowScope window;  // at 1280 x 720
    {
        // The inner scope ends the double before the bounds are put back below, so that last
        // resize is not part of what it records.
        FakeThemeInfo theme;
        GXWindow::setMaxBounds({0, 0, 1920, 1080});
        // The whole list is compared, so the order is checked as well: the theme hears its new
        // size before it is told to purge.
        EXPECT_EQ(theme.calls, (std::vector<std::string>{"setSize", "purgeCache"}));
        ASSERT_EQ(theme.sizes.size(), 1u);
        EXPECT_EQ(theme.sizes[0], (pf::Size{1920, 1080}));

        GXWindow::setMaxBounds({0, 0, 1920, 1080});  // unchanged bounds tell the theme nothing
        EXPECT_EQ(theme.calls.size(), 2u);

        // The theme follows the interface frame, the largest 16:9 part of the bounds.
        GXWindow::setMaxBounds({0, 0, 1280, 800});
        // At 1280 x 800 the width is the limit: 1280 * 9 / 16 is 720, which fits in 800, while the
        // full height would need a width of about 1422.
        ASSERT_EQ(theme.sizes.size(), 2u);
        EXPECT_EQ(theme.sizes[1], (pf::Size{1280, 720}));
    }
    // Puts back the size the test started from.
    GXWindow::setMaxBounds({0, 0, 1280, 720});
}

TEST(GXThemeSeam, TheRatingTransformerAsksTheThemeAndRetriesUpperCased) {
    FakeThemeInfo theme;
    pf::Ref<KRXImage> badge = someImage();
    theme.ratings["PG"] = badge;
    auto transformer = movieRatingStringTransformer();

    struct Case { const char* rating; std::vector<std::string> lookups; bool found; };
    const Case cases[] = {
        {"PG", {"PG"}, true},         // found at once: no second lookup
        {"pg", {"pg", "PG"}, true},   // the upper-cased retry finds it
        {"R", {"R", "R"}, false},     // nothing either way
    };
    for (const auto& c : cases) {
        // Emptied for each case, so the comparison sees the lookups of this rating alone.
        theme.ratingLookups.clear();
        pf::Value result = transformer->transformedValue(pf::Value(c.rating));
        // The retry is made even when upper-casing changes nothing, so "R" is looked up twice
        // before the transformer gives up.
        EXPECT_EQ(theme.ratingLookups, c.lookups) << c.rating;
        EXPECT_EQ(result.objectValue().get(), c.found ? badge.get() : nullptr) << c.rating;
    }
    theme.ratingLookups.clear();
    // A null value and a number both give null, without a lookup.
    EXPECT_TRUE(transformer->transformedValue(pf::Value()).isNull());
    EXPECT_TRUE(transformer->transformedValue(pf::Value(int64_t(13))).isNull());
    EXPECT_TRUE(theme.ratingLookups.empty()) << "only texts are looked up";
}

TEST(GXThemeSeam, TruncatedTextEndsInTheThemesEllipsis) {
    GXFontCache::sharedInstance()->setDisplaySize({1280, 720});
    FakeThemeInfo theme;
    theme.ellipsis = "~";
    auto string = pf::AttributedString::withString(
        "A line far too long to fit in the narrow box it is given here",
        GXTextAttributesWithFontName("HelveticaNeue", 24, nullptr, 0, 3));
    auto typesetter = pf::make<GXTypesetter>(*string, pf::Size{200, 0});
    // Both checks must stop the test when they fail: the first line is read below, and its end
    // matters only if the text was cut.
    ASSERT_EQ(typesetter->numLines(), 1u);
    ASSERT_TRUE(typesetter->isTruncated());
    std::string line = typesetter->lineStrings()[0];
    EXPECT_EQ(line.back(), '~') << line;
    // These bytes are the UTF-8 form of U+2026, the usual ellipsis; its absence shows that the
    // theme's text replaced it.
    EXPECT_EQ(line.find("\xE2\x80\xA6"), std::string::npos) << line;
}
