/*
 * Checks the pictures made from a title's initials: which letters are picked, the size and label
 * of the result, and the drawing itself, examined pixel by pixel. Two pictures of one title must
 * match exactly and another title's must differ, so the look has to follow from the title alone.
 */
#include "ui/core/theme/GXInitialsArtwork.h"

#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/theme/GXPalette.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Drops the alpha byte and scales the rest to 0..1: 0xFF336699 becomes 0.2, 0.4, 0.6.
GXPaletteColor colourOf(uint32_t pixel) {
    return {float((pixel >> 16) & 0xff) / 255.0f, float((pixel >> 8) & 0xff) / 255.0f, float(pixel & 0xff) / 255.0f};
}

class GXInitialsArtworkTest : public vtest::UIHarnessTest {};

}  // namespace

TEST(GXInitialsArtwork, InitialsAreTheFirstLettersOfTheFirstTwoWords) {
    struct Case {
        const char* title;
        const char* initials;
    };
    // Punctuation separates words and is skipped: "(500) Days" gives 5 and D, and "AC/DC" counts
    // as two words. Digits count as letters, upper-casing reaches beyond ASCII, and a title with
    // neither letters nor digits gives an empty string.
    const Case cases[] = {
        {"night train", "NT"},         {"The Harbour, Episode 3", "TH"}, {"Ölmühle", "Ö"},
        {"x", "X"},                    {"(500) Days of Summer", "5D"},   {"AC/DC", "AD"},
        {"  spaced   out  ", "SO"},    {"...", ""},                      {"", ""},
        {"été indien", "ÉI"},          {"3 Idiots", "3I"},
    };
    for (const Case& c : cases) EXPECT_EQ(GXInitialsArtwork::initialsForTitle(c.title), c.initials) << c.title;
}

TEST_F(GXInitialsArtworkTest, DrawnAtTheSizeAskedTheSameForATitleAndReadable) {
    ui();
    // A poster's shape and a square, each exactly as asked.
    for (auto [w, h] : {std::pair{167, 250}, std::pair{200, 200}, std::pair{320, 180}}) {
        auto image = GXInitialsArtwork::imageForTitle("Night Train", w, h);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->image()->width(), w);
        EXPECT_EQ(image->image()->height(), h);
        EXPECT_EQ(image->accessibilityLabel(), "Night Train");
    }
    auto a = GXInitialsArtwork::imageForTitle("Night Train", 167, 250)->image();
    auto again = GXInitialsArtwork::imageForTitle("Night Train", 167, 250)->image();
    auto other = GXInitialsArtwork::imageForTitle("The Harbour", 167, 250)->image();
    bool same = true, differs = false;
    std::set<uint32_t> colours;
    size_t light = 0;
    // One pass gathers all the evidence; the three pictures were asked for at the same size, so
    // a's bounds hold for each.
    for (int y = 0; y < a->height(); ++y) {
        for (int x = 0; x < a->width(); ++x) {
            same = same && a->pixelAt(x, y) == again->pixelAt(x, y);
            differs = differs || a->pixelAt(x, y) != other->pixelAt(x, y);
            colours.insert(a->pixelAt(x, y));
            // Counts near-white pixels by blue and red, which picks out the text against the
            // darker gradient.
            if ((a->pixelAt(x, y) & 0xff) > 0xf0 && ((a->pixelAt(x, y) >> 16) & 0xff) > 0xf0) ++light;
        }
    }
    EXPECT_TRUE(same) << "the same title draws the same picture";
    EXPECT_TRUE(differs) << "another title draws another picture";
    // A gradient, not a flat tile, with the initials in the text colour on it.
    EXPECT_GT(colours.size(), 50u);
    EXPECT_GT(light, 100u);
    // The text keeps its contrast on every part of the gradient (its corners are its ends).
    for (auto [x, y] : {std::pair{0, 0}, std::pair{a->width() - 1, a->height() - 1}, std::pair{0, a->height() - 1}})
        EXPECT_GE(gxpalette::contrastRatio(gxpalette::kText, colourOf(a->pixelAt(x, y))), gxpalette::kMinimumTextContrast)
            << x << "," << y;
    // An empty title has no initials to draw, and a zero side or one of 1048576 is refused, so
    // callers must handle a null picture.
    EXPECT_FALSE(GXInitialsArtwork::imageForTitle("", 100, 100));
    EXPECT_FALSE(GXInitialsArtwork::imageForTitle("Night Train", 0, 100));
    EXPECT_FALSE(GXInitialsArtwork::imageForTitle("Night Train", 100, 1 << 20));
}
