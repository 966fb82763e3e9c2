/*
 * Lays out attributed strings with a typesetter and checks the lines, truncation, bounds, shadow
 * offset, italic markup and drawn pixels that come out. Most cases build their input with one
 * helper that sets font, size, break mode and alignment, so a case names just what it varies. A
 * zero width or height in the size given to the typesetter sets no limit on that axis, which
 * yields the full layouts used for comparison. The fixture sets the shared font cache's display
 * size before a case lays anything out, and the two drawing cases read a bitmap back pixel by
 * pixel.
 */
#include "ui/core/text/GXTypesetter.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "platform/graphics/PFColor.h"
#include "ui/core/text/GXFontCache.h"
#include "ui/core/foundation/GXValueTransformer.h"
#include "ui/core/text/GXTypesetLine.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";
// One paragraph with no newline of its own, long enough to need at least four lines at 400 wide
// and 24 points.
const std::string kFourLines =
    "The quick brown fox jumps over the lazy dog while the cat sleeps on the warm mat and the "
    "bird sings a song about rivers mountains and the long road home through the quiet town";

pf::Ref<pf::AttributedString> text(const std::string& s, int64_t lineBreak = 0, double size = 24,
                                   int64_t alignment = 0) {
    return pf::AttributedString::withString(
        s, pf::Value::dictionary({{GXFontNameKey, "HelveticaNeue"},
                                  {GXFontPointSizeKey, size},
                                  {GXLineBreakModeKey, lineBreak},
                                  {GXTextAlignmentKey, alignment}}));
}

// The length test has to come first: for a 2-byte s and the 3-byte ellipsis, the unsigned 2 - 3
// would wrap to a huge position and compare would throw.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class GXTypesetterTest : public testing::Test {
protected:
    // The cache is one shared instance, so the size is set again before each case instead of
    // relying on what earlier tests left in it.
    void SetUp() override { GXFontCache::sharedInstance()->setDisplaySize({1280, 720}); }
    // The height of n lines of 24-point text.
    static double linesHeight(int n) {
        // Measured from a real unbounded line, so expected heights follow the font in use and not
        // fixed numbers.
        auto one = pf::make<GXTypesetter>(*text("Ag"), pf::Size{0, 0});
        float ascent = 0, descent = 0, leading = 0;
        one->lineAtIndex(0)->typographicBoundsDescentLeading(&ascent, &descent, &leading);
        return n * (ascent + descent + leading);
    }
};

}  // namespace

TEST_F(GXTypesetterTest, AFourLineTextInATwoLineBoxEndsInAnEllipsis) {
    auto unbounded = pf::make<GXTypesetter>(*text(kFourLines), pf::Size{400, 0});
    ASSERT_GE(unbounded->numLines(), 4u);
    EXPECT_FALSE(unbounded->isTruncated());

    // The 2 extra points are slack for rounding; they are far too few to let a third line in.
    auto boxed = pf::make<GXTypesetter>(*text(kFourLines), pf::Size{400, linesHeight(2) + 2});
    ASSERT_EQ(boxed->numLines(), 2u);
    EXPECT_TRUE(boxed->isTruncated());
    EXPECT_TRUE(endsWith(boxed->lineStrings()[1], kEllipsis)) << boxed->lineStrings()[1];
    // Truncation rewrites the last line that fits; the one above it breaks where it did without a
    // height limit.
    EXPECT_EQ(boxed->lineStrings()[0], unbounded->lineStrings()[0]);
    EXPECT_LE(boxed->typographicBounds().width, 400);
}

TEST_F(GXTypesetterTest, TruncationModesShortenOverlongLines) {
    // Clipping keeps the text on one line and cuts it at the width with no ellipsis, yet still
    // reports it as truncated.
    auto clipped = pf::make<GXTypesetter>(*text(kFourLines, kGXStoredLineBreakClip), pf::Size{300, 0});
    ASSERT_EQ(clipped->numLines(), 1u);
    EXPECT_TRUE(clipped->isTruncated());
    EXPECT_FALSE(endsWith(clipped->lineStrings()[0], kEllipsis));
    EXPECT_LT(clipped->lineStrings()[0].size(), kFourLines.size());

    auto head = pf::make<GXTypesetter>(*text(kFourLines, kGXStoredLineBreakTruncateHead),
                                       pf::Size{300, 0});
    // rfind with position 0 can match at the very start or not at all, so a result of 0 means
    // "begins with the ellipsis".
    EXPECT_EQ(head->lineStrings()[0].rfind(kEllipsis, 0), 0u);

    auto fits = pf::make<GXTypesetter>(*text("Short", kGXStoredLineBreakTruncateTail),
                                       pf::Size{300, 0});
    EXPECT_FALSE(fits->isTruncated());
    EXPECT_EQ(fits->lineStrings(), std::vector<std::string>{"Short"});

    // With no width there is nothing to shorten to, so the whole text stays on one line. The
    // height of 10, less than a 24-point line needs, does not drop that line or count as
    // truncation.
    auto noWidth = pf::make<GXTypesetter>(*text(kFourLines, kGXStoredLineBreakTruncateTail),
                                          pf::Size{0, 10});
    EXPECT_EQ(noWidth->numLines(), 1u);
    EXPECT_FALSE(noWidth->isTruncated());
}

TEST_F(GXTypesetterTest, EmptyTextHasNoLinesAndOneLineHasItsHeightPlusOne) {
    auto empty = pf::make<GXTypesetter>(*text(""), pf::Size{100, 100});
    EXPECT_EQ(empty->numLines(), 0u);
    EXPECT_EQ(empty->typographicBounds(), pf::Size(0, 0));
    // An index past the end answers null, so callers must test the line before using it.
    EXPECT_EQ(empty->lineAtIndex(0), nullptr);

    auto one = pf::make<GXTypesetter>(*text("Hello"), pf::Size{0, 0});
    float ascent = 0, descent = 0, leading = 0;
    double width = one->lineAtIndex(0)->typographicBoundsDescentLeading(&ascent, &descent, &leading);
    // Leading is left out of the height. With an ascent of 22.8 and a descent of 5.1, for example,
    // 27.9 rounds up to 28 and the result is 29.
    EXPECT_EQ(one->typographicBounds().height, std::ceil(ascent + descent) + 1);
    EXPECT_EQ(one->typographicBounds().width, std::ceil(width));
}

TEST_F(GXTypesetterTest, DefaultShadowFollowsThePointSize) {
    // The offset is not simply proportional: 27 points give 3, but 100 points give 5, where the
    // same ratio would give about 11.
    EXPECT_EQ(pf::make<GXTypesetter>(*text("a", 0, 27), pf::Size{0, 0})->shadowOffset(),
              pf::Size(0, -3));
    EXPECT_EQ(pf::make<GXTypesetter>(*text("a", 0, 100), pf::Size{0, 0})->shadowOffset(),
              pf::Size(0, -5));
}

TEST_F(GXTypesetterTest, AGivenShadowOffsetHoldsInEitherForm) {
    // An explicit zero offset is among the cases because it must be kept and not taken for "none
    // given", which would bring in the default by point size.
    for (const pf::Value& offset : {pf::Value::dictionary({{"width", 0.0}, {"height", 0.0}}), pf::valueWithSize({}),
                                    pf::valueWithSize({1, -2})}) {
        auto string = text("a");
        string->addAttributeInRange(GXShadowOffsetKey, offset, 0, 1);
        auto setter = pf::make<GXTypesetter>(*string, pf::Size{0, 0});
        ASSERT_TRUE(setter->lineAtIndex(0));
        // A form that sizeFromValue cannot read falls back to zero here, which is also what the
        // dictionary case holds.
        EXPECT_EQ(setter->shadowOffset(), pf::sizeFromValue(offset).value_or(pf::Size{0, 0}));
    }
}

TEST_F(GXTypesetterTest, ItalicMarkupInAnyCase) {
    auto parsed = GXTypesetter::parseTypographicMarkup(*text("A <I>great</I> film", 0, 24));
    EXPECT_EQ(parsed->string(), "A great film");
    // Indexes count in the text with the tags removed: "great" covers 2 to 6, so 3 lies inside it,
    // while 0 and 9 lie in the plain text on either side.
    const pf::Value& italic = parsed->attributesAtIndex(3);
    EXPECT_EQ(italic[GXFontNameKey].stringValue(), "HelveticaNeue-MediumItalic");
    // Italic text is set half a point smaller than the 24 points around it.
    EXPECT_EQ(italic[GXFontPointSizeKey].doubleValue(), 23.5);
    EXPECT_EQ(parsed->attributesAtIndex(0)[GXFontNameKey].stringValue(), "HelveticaNeue");
    EXPECT_EQ(parsed->attributesAtIndex(9)[GXFontNameKey].stringValue(), "HelveticaNeue");

    // An opening tag without its closing one is not markup, so the text keeps it as typed.
    auto unclosed = GXTypesetter::parseTypographicMarkup(*text("A <i>great film"));
    EXPECT_EQ(unclosed->string(), "A <i>great film");
}

TEST_F(GXTypesetterTest, ShrinkingStopsWhenTheTextFits) {
    auto title = text("A rather long title for a small label", 4, 40);
    // The size already equals the minimum of 40, so there is no room to shrink and the same string
    // comes back, though it is still too wide for 200.
    EXPECT_EQ(attributedStringShrunkToFitWidthMinPointSize(title, 200, 40), title);
    auto shrunk = attributedStringShrunkToFitWidthMinPointSize(title, 300, 10);
    ASSERT_NE(shrunk, title);
    EXPECT_LE(typographicBounds(*shrunk).width, 300);
    EXPECT_LT(shrunk->attributesAtIndex(0)[GXFontPointSizeKey].doubleValue(), 40);
    // Asks for at most two lines within 1200 and a width of at least 100.
    auto balanced = typographicBoundsWithConstraintMaxLinesMinWidth(*text(kFourLines),
                                                                    {1200, 400}, 2, 100);
    EXPECT_LE(balanced.width, 1200);
    // At the width it settled on the text takes no more lines than it was allowed, and is no
    // narrower than the least width.
    auto atBalancedWidth = pf::make<GXTypesetter>(*text(kFourLines), pf::Size{balanced.width, 0});
    EXPECT_LE(atBalancedWidth->numLines(), 2u);
    EXPECT_GE(balanced.width, 100);
    // The extra 1 matches the point that the measured bounds add to the height.
    EXPECT_LE(balanced.height, linesHeight(2) + 1);
    // A line limit of 0 turns the narrowing off, leaving the plain constrained bounds.
    EXPECT_EQ(typographicBoundsWithConstraintMaxLinesMinWidth(*text(kFourLines), {500, 0}, 0, 100),
              typographicBoundsWithConstraint(*text(kFourLines), {500, 0}));
}

TEST_F(GXTypesetterTest, JustifiedLinesFillTheWidthExceptParagraphEnds) {
    auto justified = pf::make<GXTypesetter>(
        *text(kFourLines + "\nShort end.", kGXStoredLineBreakWordWrap, 24,
              kGXStoredTextAlignmentJustified),
        pf::Size{400, 0});
    // At least four lines also keeps widths.size() - 2 below from wrapping around.
    ASSERT_GE(justified->numLines(), 4u);
    std::vector<double> widths;
    for (size_t i = 0; i < justified->numLines(); ++i)
        widths.push_back(justified->lineAtIndex(i)->typographicBoundsDescentLeading(nullptr, nullptr, nullptr));
    EXPECT_GE(widths[0], 399);  // stretched (its width counts the trailing space too)
    EXPECT_LT(widths[widths.size() - 2], 390);  // the first paragraph's last line
    EXPECT_LT(widths.back(), 200);              // "Short end."
}

// Needs no fixture, since nothing is laid out: a null rating has to pass through as null.
TEST(GXMovieRatingStringTransformer, NoRatingGivesNoImage) {
    auto transformer = movieRatingStringTransformer();
    EXPECT_TRUE(transformer->transformedValue(pf::Value()).isNull());
}

TEST_F(GXTypesetterTest, TextIsDrawnInTheColourOfItsAttributes) {
    auto red = pf::make<PFColor>(1.0f, 0.0f, 0.0f, 1.0f);
    auto string = pf::AttributedString::withString(
        "HHHH", GXTextAttributesWithFontName("HelveticaNeue-Bold", 40, red.get(), 0, 0));
    auto context = pf::GraphicsContext::bitmapContext(200, 60, true);
    drawInRectContext(*string, {0, 0, 200, 60}, *context);
    auto image = context->makeImage();
    int reddish = 0, other = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            uint32_t p = image->pixelAt(x, y);
            // Partly covered pixels along the glyph edges are skipped, since their colour is mixed
            // with their coverage.
            if ((p >> 24) != 0xFF) continue;
            // Alpha is the top byte, then red, then green, and the shifts bind tighter than the
            // masks: 0xFFFF0000 gives red 0xFF and green 0, so it counts as reddish.
            if ((p >> 16 & 0xFF) == 0xFF && (p >> 8 & 0xFF) == 0) ++reddish; else ++other;
        }
    // Without this a blank bitmap would pass, as it has no wrongly coloured pixels either.
    EXPECT_GT(reddish, 100);
    EXPECT_EQ(other, 0);
}

TEST_F(GXTypesetterTest, DimmedTextKeepsItsColourAtAFractionOfItsAlpha) {
    auto red = pf::make<PFColor>(1.0f, 0.0f, 0.0f, 1.0f);
    auto string = pf::AttributedString::withString(
        "HHHH", GXTextAttributesWithFontName("HelveticaNeue-Bold", 40, red.get(), 0, 0));
    auto context = pf::GraphicsContext::bitmapContext(200, 60, true);
    drawInRectWithDimContext(*string, {0, 0, 200, 60}, 0.5f, *context);
    auto image = context->makeImage();
    // The highest alpha comes from a pixel wholly inside a letter, where edge smoothing does not
    // lower it.
    uint32_t maxAlpha = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) maxAlpha = std::max(maxAlpha, image->pixelAt(x, y) >> 24);
    // Half of 255 is 127.5; the tolerance of 2 takes up rounding.
    EXPECT_NEAR(double(maxAlpha), 128, 2);
}
