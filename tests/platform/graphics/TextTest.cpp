/*
 * Checks the text stack from font lookup up to drawn pixels. Most tests build an attributed string
 * through the two helpers, lay it out as a line or paragraph, and compare its measurements with
 * those of another line instead of fixed numbers, so they hold whatever the exact glyph widths
 * are. The face names and the truncated strings are the exception: they depend on the installed
 * fonts. The drawing tests render into bitmaps and count pixels.
 */
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/TextLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using pf::AttributedString;
using pf::Ref;
using pf::TextLine;
using pf::Value;

namespace {

// The white text suits a bitmap that starts out transparent, where ink is recognised by alpha; the
// smoothing test brings black attributes of its own.
Value attributes(const char* face = "HelveticaNeue", double size = 27) {
    return Value::dictionary({{pf::kTextFontNameAttribute, face},
                              {pf::kTextFontSizeAttribute, size},
                              {pf::kTextForegroundColorAttribute, Value(PFColor::colorWithRGBA(1, 1, 1, 1))}});
}

Ref<TextLine> line(const std::string& text, Value attrs = attributes()) {
    return TextLine::lineWithAttributedString(AttributedString::withString(text, attrs));
}

// Rows of the bitmap that have ink, counted in its top and bottom halves.
std::pair<int, int> inkTopAndBottom(const pf::Image& image) {
    int top = 0, bottom = 0;
    // A pixel counts when its alpha, the top byte, is above 128, which leaves out faint edges.
    // With an odd height the middle row goes to the bottom: of 5 rows, 0 and 1 are top.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelAt(x, y) >> 24 > 128) (y < image.height() / 2 ? top : bottom)++;
    return {top, bottom};
}

}  // namespace

TEST(Text, ShellFacesResolveThroughTheAliasFile) {
    struct Case {
        const char* name;
        const char* family;
        bool bold, italic;
    };
    // Light is expected to fall back to the regular weight and Medium to go up to bold.
    const Case cases[] = {
        {"HelveticaNeue", "Nimbus Sans", false, false},
        {"HelveticaNeue-Light", "Nimbus Sans", false, false},
        {"HelveticaNeue-Medium", "Nimbus Sans", true, false},
        {"HelveticaNeue-Italic", "Nimbus Sans", false, true},
        {"HelveticaNeue-LightItalic", "Nimbus Sans", false, true},
        {"HelveticaNeue-MediumItalic", "Nimbus Sans", true, true},
        {"HelveticaNeue-Bold", "Nimbus Sans", true, false},
        {"Marker Felt", "Comic Neue", false, false},
    };
    for (const auto& c : cases) {
        auto font = pf::Font::fontWithName(c.name, 20);
        ASSERT_TRUE(font) << c.name;
        const std::string& face = font->resolvedFaceName();
        EXPECT_NE(face.find(c.family), std::string::npos) << c.name << " -> " << face;
        // Comparing the search result with the flag checks both ways: a bold face must say Bold,
        // and a face that is not bold must not.
        EXPECT_EQ(face.find("Bold") != std::string::npos, c.bold) << c.name << " -> " << face;
        EXPECT_EQ(face.find("Italic") != std::string::npos, c.italic) << c.name << " -> " << face;
    }
    // An unknown name gives null instead of some default face, so callers have to test the result.
    // An unknown family and a size of 0 do the same.
    EXPECT_FALSE(pf::Font::fontWithName("No Such Face Anywhere", 20));
    auto boldItalic = pf::Font::fontWithFamily("Nimbus Sans", 20, true, true);
    ASSERT_TRUE(boldItalic);
    EXPECT_NE(boldItalic->resolvedFaceName().find("Bold Italic"), std::string::npos) << boldItalic->resolvedFaceName();
    EXPECT_FALSE(pf::Font::fontWithFamily("No Such Family", 20, false, false));
    EXPECT_FALSE(pf::Font::fontWithName("HelveticaNeue", 0));
}

TEST(Text, FontMetricsScaleWithTheSize) {
    auto small = pf::Font::fontWithName("HelveticaNeue", 27);
    auto large = pf::Font::fontWithName("HelveticaNeue", 54);
    ASSERT_TRUE(small && large);
    EXPECT_GT(small->ascent(), 15);
    EXPECT_GT(small->descent(), 3);
    EXPECT_GE(small->boundingBoxHeight(), small->ascent() + small->descent() - 1);
    // Doubling the size must double the box almost exactly, while the ascent is held only to
    // within 0.6.
    EXPECT_NEAR(large->boundingBoxHeight(), 2 * small->boundingBoxHeight(), 0.01);
    EXPECT_NEAR(large->ascent(), 2 * small->ascent(), 0.6);
}

TEST(Text, LinesMeasureWidthsTrailingBlanksAndPenOffsets) {
    auto hello = line("Hello");
    auto helloWorld = line("Hello world");
    auto padded = line("Hello   ");
    EXPECT_LT(hello->typographicWidth(), helloWorld->typographicWidth());
    EXPECT_GT(padded->trailingWhitespaceWidth(), 10);
    // The typographic width includes trailing blanks; taking them off must leave exactly the width
    // of the bare word.
    EXPECT_NEAR(padded->typographicWidth() - padded->trailingWhitespaceWidth(), hello->typographicWidth(), 0.01);
    // Centring ignores the trailing blanks. If the word were 60 wide, the pen would start at (300
    // - 60) / 2 = 120, the same as without them.
    EXPECT_NEAR(padded->penOffsetForFlush(0.5, 300), (300 - hello->typographicWidth()) / 2, 0.01);
    EXPECT_EQ(hello->penOffsetForFlush(0, 300), 0);
    EXPECT_EQ(helloWorld->penOffsetForFlush(1, 10), 0);  // wider than the width: no negative pen
    EXPECT_GT(hello->ascent(), 0);
    EXPECT_GT(hello->descent(), 0);
    // A line end at the end of the range counts in the range but is not drawn or measured.
    auto withNewline = TextLine::lineWithAttributedString(AttributedString::withString("Hello\n", attributes()));
    // Five letters and the line end make 6.
    EXPECT_EQ(withNewline->length(), 6u);
    EXPECT_NEAR(withNewline->typographicWidth(), hello->typographicWidth(), 0.01);
}

TEST(Text, TruncationKeepsWhatFitsBesideTheToken) {
    const std::string text = "The quick brown fox jumps over the lazy dog";
    auto full = line(text);
    auto token = line("\u2026");
    // Half the full width forces a cut in every case below.
    double width = full->typographicWidth() / 2;
    struct Case {
        pf::TruncationType type;
        bool withToken;
        const char* expected;  // with the bundled Nimbus Sans at 27 points
    };
    const Case cases[] = {
        {pf::TruncationType::End, true, "The quick brown fo\u2026"},
        {pf::TruncationType::Start, true, "\u2026s over the lazy dog"},
        {pf::TruncationType::Middle, true, "The quick \u2026 lazy dog"},
        {pf::TruncationType::End, false, "The quick brown fox j"},
    };
    for (const auto& c : cases) {
        auto cut = full->truncatedLine(width, c.type, c.withToken ? token.get() : nullptr);
        ASSERT_TRUE(cut);
        // With a token the whole cut line must fit. Without one, blanks left at the cut may hang
        // over the edge, so they are taken off before comparing.
        EXPECT_LE(cut->typographicWidth() - (c.withToken ? 0 : cut->trailingWhitespaceWidth()), width);
        EXPECT_LT(cut->typographicWidth(), full->typographicWidth());
        EXPECT_EQ(cut->attributedString().string(), c.expected);
    }
    // A line that already fits comes back as it is, without a token; the refs themselves are
    // compared.
    EXPECT_EQ(full->truncatedLine(full->typographicWidth() + 1, pf::TruncationType::End, token.get()), full);
    // When not even the token fits, the result is null and not an empty line.
    EXPECT_FALSE(full->truncatedLine(token->typographicWidth() / 2, pf::TruncationType::End, token.get()));
}

TEST(Text, JustifiedLinesFillTheWidthThroughTheirSpaces) {
    auto words = line("one two three");
    double width = words->typographicWidth() + 60;
    auto justified = words->justifiedLine(1.0, width);
    ASSERT_TRUE(justified);
    EXPECT_NEAR(justified->typographicWidth(), width, 1);
    // The factor is the share of the missing space to fill: 0.5 of 60 adds 30.
    auto half = words->justifiedLine(0.5, width);
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->typographicWidth(), words->typographicWidth() + 30, 1);
    // Stretching happens in the spaces, so a single word cannot be justified, and a line already
    // wider than the target is not squeezed. Both give null, and the caller has to keep the
    // original line.
    EXPECT_FALSE(line("unbroken")->justifiedLine(1.0, 500));
    EXPECT_FALSE(words->justifiedLine(1.0, words->typographicWidth() - 5));
}

TEST(Text, TypesetterSuggestsBreaksBetweenWordsAndAfterLineEnds) {
    auto text = AttributedString::withString("alpha beta gamma\ndelta", attributes());
    auto typesetter = pf::make<pf::Typesetter>(text);
    pf::Typesetter& setter = *typesetter;
    // The width covers ten characters and 2 units of slack, yet the suggested break is 11: the
    // blank after the second word belongs to the line without needing room.
    double twoWords = line("alpha beta")->typographicWidth() + 2;
    EXPECT_EQ(setter.suggestLineBreak(0, twoWords), 11u);      // "alpha beta "
    EXPECT_EQ(setter.suggestLineBreak(11, 10000), 6u);         // "gamma\n"
    EXPECT_EQ(setter.suggestLineBreak(17, 10000), 5u);         // "delta"
    // Even a width narrower than any glyph yields at least one character; a loop that advances by
    // the result would otherwise never end.
    EXPECT_GE(setter.suggestLineBreak(0, 1), 1u);              // always some progress
    // The text has 17 + 5 = 22 characters, so index 22 is its end and nothing is left to break.
    EXPECT_EQ(setter.suggestLineBreak(22, 100), 0u);
    // The range covers the line end too, but the measured width is that of the word alone.
    auto second = setter.lineForRange(11, 6);
    EXPECT_NEAR(second->typographicWidth(), line("gamma")->typographicWidth(), 0.01);
}

TEST(Text, RunsKeepTheirOwnAttributes) {
    auto text = AttributedString::withString("small LARGE", attributes("HelveticaNeue", 20));
    // Characters 6 to 10 are the second word, so the string splits into two runs. Asking at index
    // 8, in the middle of that run, must report the start and length of the whole run.
    text->addAttributeInRange(pf::kTextFontSizeAttribute, Value(40.0), 6, 5);
    EXPECT_EQ(text->runs().size(), 2u);
    size_t start = 0, length = 0;
    EXPECT_EQ(text->attributesAtIndex(8, &start, &length)[pf::kTextFontSizeAttribute].doubleValue(), 40);
    EXPECT_EQ(start, 6u);
    EXPECT_EQ(length, 5u);
    auto mixed = TextLine::lineWithAttributedString(text);
    auto plain = line("small LARGE", attributes("HelveticaNeue", 20));
    EXPECT_GT(mixed->typographicWidth(), plain->typographicWidth());
    EXPECT_GT(mixed->ascent(), plain->ascent());

    // The first six characters are exactly the first run; deleting them must drop that run and not
    // leave an empty one behind.
    text->replaceCharactersInRange(0, 6, "");
    EXPECT_EQ(text->string(), "LARGE");
    EXPECT_EQ(text->runs().size(), 1u);
}

TEST(Text, ParagraphsWrapLimitAndTruncate) {
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    // Wide enough for the first three words with 4 units of slack, so the twelve words need
    // several lines.
    double lineWidth = line("one two three")->typographicWidth() + 4;
    struct Case {
        const char* name;
        int64_t mode;
        double width;
        int maxLines;
        int expectLines;  // 0: more than one
        bool truncated;
    };
    // Mode 0 wraps, while modes 2 and 4 keep the text on one line even with no line limit. A width
    // or a line limit of 0 means unlimited. Truncated is expected only where text was left out, so
    // mode 4 with a width of 5000 is not.
    const Case cases[] = {
        {"no width: one line", 0, 0, 0, 1, false},
        {"word wrap", 0, lineWidth, 0, 0, false},
        {"two lines at most", 0, lineWidth, 2, 2, true},
        {"tail truncation", 4, lineWidth, 0, 1, true},
        {"clip", 2, lineWidth, 0, 1, true},
        {"fits", 4, 5000, 0, 1, false},
    };
    for (const auto& c : cases) {
        Value attrs = attributes();
        attrs.setObjectForKey(Value(c.mode), pf::kTextLineBreakModeAttribute);
        auto layout = pf::make<pf::ParagraphLayout>(AttributedString::withString(text, attrs), c.width, 0, c.maxLines);
        if (c.expectLines) EXPECT_EQ(layout->lineCount(), c.expectLines) << c.name;
        else EXPECT_GT(layout->lineCount(), 2) << c.name;
        EXPECT_EQ(layout->isTruncated(), c.truncated) << c.name;
        if (c.width > 0) {
            // The layout may round its width up to a whole unit, hence the ceiling.
            EXPECT_LE(layout->size().width, std::ceil(c.width)) << c.name;
        }
    }
}

TEST(Text, LinesDrawUprightInEitherCoordinateSystem) {
    auto bar = line("TTTT", attributes("HelveticaNeue", 40));
    for (bool yUp : {false, true}) {
        // The bitmap is 60 high, so y = 44 counted down and y = 16 counted up are the same row.
        // Text drawn in either system must therefore land in the same place, and not upside down.
        auto context = pf::GraphicsContext::bitmapContext(200, 60, yUp);
        // The baseline a little below the middle of the bitmap, on screen.
        double baseline = yUp ? 60 - 44 : 44;
        bar->drawAtPoint(*context, {5, baseline});
        auto [top, bottom] = inkTopAndBottom(*context->makeImage());
        EXPECT_GT(top, 0) << "y up " << yUp;
        // A T has its bar at the top: more ink above its middle than below.
        EXPECT_GT(top, bottom) << "y up " << yUp;
    }
}

TEST(Text, CaretPositionsAndLineRangesFollowTheCharacters) {
    auto text = AttributedString::withString("Hello world", attributes());
    auto full = TextLine::lineWithAttributedString(text);
    double afterHello = line("Hello")->typographicWidth();
    EXPECT_EQ(full->offsetForStringIndex(0), 0);
    EXPECT_NEAR(full->offsetForStringIndex(5), afterHello, 0.01);
    // An index past the end is taken as the end.
    EXPECT_NEAR(full->offsetForStringIndex(99), full->typographicWidth(), 0.01);
    // A position just right of the fifth letter maps to the boundary at 5; positions left of the
    // line or beyond it give the first and last boundary.
    EXPECT_EQ(full->stringIndexForPosition(afterHello + 0.1), 5u);
    EXPECT_EQ(full->stringIndexForPosition(-3), 0u);
    EXPECT_EQ(full->stringIndexForPosition(10000), 11u);

    auto words = AttributedString::withString("alpha beta gamma", attributes());
    // The second argument is the width, so the text wraps after its second word.
    auto layout = pf::make<pf::ParagraphLayout>(words, line("alpha beta")->typographicWidth() + 2);
    ASSERT_EQ(layout->lineCount(), 2);
    EXPECT_EQ(layout->lineRange(0).location, 0u);
    EXPECT_EQ(layout->lineRange(0).length, 11u);  // "alpha beta "
    EXPECT_EQ(layout->lineRange(1).location, 11u);
    EXPECT_EQ(layout->lineRange(1).length, 5u);
    // Asking for a line past the last gives an empty range.
    EXPECT_EQ(layout->lineRange(2).length, 0u);
}

TEST(Text, KerningAddsItsSpaceBetweenTheCharacters) {
    auto plain = line("1234");
    Value spaced = attributes();
    spaced.setObjectForKey(8.0, pf::kTextKernAttribute);
    auto kerned = line("1234", spaced);
    // Four characters have three gaps, 3 * 8 = 24. A further 8 after the last character would miss
    // the tolerance of 1, so the kern must not count there.
    EXPECT_NEAR(kerned->typographicWidth() - plain->typographicWidth(), 3 * 8.0, 1.0);
}

TEST(Text, SmoothedFontsTakeColouredEdgesAndUnsmoothedOnesStayGrey) {
    Value black = Value::dictionary({{pf::kTextFontNameAttribute, "HelveticaNeue"},
                                     {pf::kTextFontSizeAttribute, 27},
                                     {pf::kTextForegroundColorAttribute, Value(PFColor::colorWithRGBA(0, 0, 0, 1))}});
    auto words = line("Wavy lines", black);
    for (bool smooth : {false, true}) {
        auto context = pf::GraphicsContext::bitmapContext(200, 40, false);
        context->setFillColor(PFColor::colorWithRGBA(1, 1, 1, 1).get());
        // An opaque white ground under black text makes plain antialiasing pure grey, with red,
        // green and blue equal; any difference between the channels then comes from smoothing.
        context->fillRect({0, 0, 200, 40});
        context->setShouldSmoothFonts(smooth);
        words->drawAtPoint(*context, {4, 30});
        auto image = context->makeImage();
        int inked = 0, coloured = 0;
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const uint32_t pixel = image->pixelAt(x, y);
                const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                // Red alone is enough to find dark pixels here. A channel difference of up to 8
                // still passes as grey.
                inked += r < 128;
                coloured += std::abs(r - b) > 8 || std::abs(r - g) > 8;
            }
        }
        // Without this check the unsmoothed case would also pass on a bitmap with no text at all.
        EXPECT_GT(inked, 50) << smooth;
        if (smooth) EXPECT_GT(coloured, 20);
        else EXPECT_EQ(coloured, 0);
    }
}
