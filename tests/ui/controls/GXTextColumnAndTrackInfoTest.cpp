/*
 * Checks the layout sums of three controls: a title over a stack of controls, a box with artwork
 * beside lines of text, and an image scaled into a box. Text widths depend on the font, so the
 * tests measure the text first and build the expected frames from that, while pictures and
 * controls of fixed size supply the known numbers. Nothing is put on screen, so
 * layoutSubcontrols() is called by hand after a change and before frames are read.
 */
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextColumnControl.h"
#include "ui/controls/GXTrackInfoLayer.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

pf::Ref<KRXImage> picture(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff808080);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()), true);
}

// A control of a fixed size whatever it is offered.
class Fixed final : public GXControl {
public:
    explicit Fixed(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

// The column takes its spacings in normalised form; this converts units at 720 lines, so
// normalised(10) is laid out as 10.
float normalised(double height) { return float(KRXNormFromHeight(height, kKRXReferenceResolution720)); }

class GXTextColumnControlTest : public vtest::UIHarnessTest {};
class GXTrackInfoLayerTest : public vtest::UIHarnessTest {
protected:
    // A box laid out at 600 x 120.
    pf::Ref<GXTrackInfoLayer> box(const std::vector<std::string>& lines, bool art, int32_t maxLines = 3) {
        auto made = pf::make<GXTrackInfoLayer>();
        // The limit is set before the lines so that it already holds when they arrive, and the
        // frame is set before the layout that depends on it.
        made->setMaxLines(maxLines);
        made->setLinesWithImage(lines, art ? picture(40, 40) : nullptr);
        made->setFrame({0, 0, 600, 120});
        made->layoutSubcontrols();
        return made;
    }
};
using GXImageControlAspectFitTest = GXTextColumnControlTest;

}  // namespace

TEST_F(GXTextColumnControlTest, SizesFromTheTopAndLaysOutFromTheBottom) {
    ui();
    auto column = pf::make<GXTextColumnControl>();
    EXPECT_NEAR(KRXNormToHeight(column->columnTitleSpacing()), 20, 1e-3);
    EXPECT_NEAR(KRXNormToHeight(column->controlSpacing()), 15, 1e-3);
    column->setColumnTitle(pf::AttributedString::withString("Cast"));
    const double titleHeight = column->titleControl()->renderedSizeWithMaxSize({300, 400}).height;
    const double titleWidth = column->titleControl()->renderedSizeWithMaxSize({300, 400}).width;
    ASSERT_GT(titleHeight, 0);

    // No controls: the title's height and its spacing, the title at the bottom.
    column->setFrame({0, 0, 300, 400});
    EXPECT_EQ(column->sizeThatFits({300, 400}), pf::Size(titleWidth, titleHeight + 20));
    column->layoutSubcontrols();
    EXPECT_EQ(column->titleControl()->frame().origin.y, 0);

    auto first = pf::make<Fixed>(pf::Size{120, 25});
    auto second = pf::make<Fixed>(pf::Size{80, 25});
    column->setStackedTextControls({first, second});
    EXPECT_EQ(first->superview(), column.get());
    // One control spacing more than the layout places.
    EXPECT_EQ(column->sizeThatFits({300, 400}), pf::Size(std::max(titleWidth, 120.0), titleHeight + 20 + 40 + 40));
    // The last control lies at the bottom: second at 0, first at 25 + 15 = 40, the title at 40 +
    // 25 + 20 = 85. The layout puts no spacing below the last control, though the measured height
    // counts 25 + 15 for both.
    column->layoutSubcontrols();
    EXPECT_EQ(second->frame(), pf::Rect(0, 0, 80, 25));
    EXPECT_EQ(first->frame(), pf::Rect(0, 40, 120, 25));
    EXPECT_EQ(column->titleControl()->frame().origin.y, 85);

    column->setColumnTitleSpacing(normalised(10));
    column->setControlSpacing(normalised(5));
    column->layoutSubcontrols();
    // With the new spacings first stands at 25 + 5 = 30 and the title at 30 + 25 + 10 = 65.
    EXPECT_EQ(first->frame().origin.y, 30);
    EXPECT_EQ(column->titleControl()->frame().origin.y, 65);

    // Replaced controls leave the column.
    auto only = pf::make<Fixed>(pf::Size{10, 10});
    column->setStackedTextControls({only});
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(second->superview(), nullptr);
    EXPECT_EQ(only->superview(), column.get());
    // A title control set is only stored.
    auto title = GXTextControl::textControl();
    column->setTitleControl(title);
    EXPECT_EQ(column->titleControl(), title.get());
    EXPECT_EQ(title->superview(), nullptr);
}

TEST_F(GXTrackInfoLayerTest, TwoShortLinesBesideArtworkNarrowTheBoxToTheLongestLine) {
    ui();
    auto info = box({"Title", "Artist"}, true);
    double widest = 0;
    for (const auto& line : info->lineControls()) widest = std::max(widest, line->renderedSize().width);
    // The text area is 600 - 115 - 15 = 470 wide. A line that filled it would leave the box at its
    // full width, and the sums below would not apply.
    ASSERT_LT(widest, 470);
    EXPECT_EQ(info->background()->layer()->cornerRadius(), 6);
    ASSERT_TRUE(info->artControl());
    // The art is a square of the height less 15 above and below: 120 - 30 = 90. Text starts 10 to
    // the right of it, at 15 + 90 + 10 = 115, and the box ends 15 after the longest line, hence
    // 130 + widest.
    EXPECT_EQ(info->artControl()->frame(), pf::Rect(15, 15, 90, 90));
    EXPECT_EQ(info->artControl()->contentMode(), 1);
    ASSERT_EQ(info->lineControls().size(), 2u);
    EXPECT_EQ(info->lineControls()[0]->frame().origin, pf::Point(115, 60));
    EXPECT_EQ(info->lineControls()[1]->frame().origin, pf::Point(115, 32));
    EXPECT_NEAR(info->background()->frame().size.width, 130 + widest, 1e-3);
    EXPECT_EQ(info->background()->frame().size.height, 120);
    EXPECT_EQ(info->subviews().size(), 1u);
    EXPECT_EQ(info->background()->subviews().size(), 3u);
    EXPECT_EQ(info->accessibilityLabel(), "Title, Artist");
}

TEST_F(GXTrackInfoLayerTest, TheArtworkShiftsTheTextByItsWidthAloneWithoutLines) {
    ui();
    // No lines: the shift is the artwork's width, and with no text the box narrows to the art.
    auto artOnly = box({}, true);
    EXPECT_EQ(artOnly->artControl()->frame(), pf::Rect(15, 15, 90, 90));
    // With no text the artwork takes up 90 of the 570 between the margins and the box gives up the
    // other 480, which leaves 15 + 90 + 15 = 120.
    EXPECT_EQ(artOnly->background()->frame().size.width, 600 - (570 - 90));
    // Long lines never widen the box beyond its bounds, and are held to the text area.
    std::string longLine(200, 'W');
    auto wide = box({longLine, longLine}, true);
    EXPECT_EQ(wide->background()->frame(), pf::Rect(0, 0, 600, 120));
    EXPECT_LE(wide->lineControls()[0]->frame().size.width, 470);
    auto noArt = box({longLine}, false);
    EXPECT_EQ(noArt->lineControls()[0]->frame().origin.x, 15);
    EXPECT_EQ(noArt->artControl(), nullptr);
}

TEST_F(GXTrackInfoLayerTest, MoreLinesThanSlotsStayInsideTheBox) {
    ui();
    struct Case {
        int32_t maxLines;
        size_t lines;
        int32_t stored;
    };
    // Limits below 1 are stored as 1. The first two cases have more lines than the limit allows,
    // which is where lines could run out of the box.
    for (const Case& c : {Case{3, 5, 3}, Case{0, 2, 1}, Case{-4, 1, 1}, Case{5, 5, 5}}) {
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.lines; ++i) lines.push_back("Line " + std::to_string(i));
        auto info = box(lines, false, c.maxLines);
        EXPECT_EQ(info->maxLines(), c.stored);
        // The block starts inside the padded area and no line leaves the rounded box.
        for (const auto& line : info->lineControls()) {
            EXPECT_GE(line->frame().origin.y, 15) << c.maxLines << "/" << c.lines;
            EXPECT_LE(line->frame().origin.y + line->frame().size.height, 120 - 6) << c.maxLines << "/" << c.lines;
        }
    }
    // Lines past the fifth are dropped.
    auto capped = box({"1", "2", "3", "4", "5", "6"}, false);
    // Five lines are kept although the limit is 3, so this cap does not depend on setMaxLines().
    EXPECT_EQ(capped->lines().size(), 5u);
}

TEST_F(GXTrackInfoLayerTest, NoLinesAndNoImageShowNothing) {
    ui();
    auto info = box({"Title"}, true);
    // Starting from a filled box shows that the old background is taken away too. Setting an image
    // alone is then enough to bring a subview back.
    info->setLinesWithImage({}, nullptr);
    EXPECT_TRUE(info->subviews().empty());
    EXPECT_EQ(info->image(), nullptr);
    EXPECT_EQ(info->accessibilityLabel(), "");
    auto image = picture(10, 10);
    info->setImage(image);
    EXPECT_EQ(info->image(), image.get());
    EXPECT_EQ(info->subviews().size(), 1u);
}

TEST_F(GXImageControlAspectFitTest, ScalesDownToTheBoxWithoutDistortion) {
    ui();
    struct Case {
        int width, height;
        pf::Size box, fitted;
    };
    // The scale is the smaller of the two ratios and never above 1: 1000 x 500 in 400 x 400 has
    // 0.4 and 0.8, giving 400 x 200, while 100 x 50 is left as it is. In the last case 100 / 333
    // makes the height 30.03, which comes out as 30.
    for (const Case& c : {Case{1000, 500, {400, 400}, {400, 200}}, Case{300, 600, {400, 400}, {200, 400}},
                          Case{100, 50, {400, 400}, {100, 50}}, Case{1000, 3000, {300, 600}, {200, 600}},
                          Case{333, 100, {100, 100}, {100, 30}}}) {
        auto control = GXImageControl::imageControl();
        control->setImage(picture(c.width, c.height));
        EXPECT_EQ(control->sizeThatReallyFitsMaintainingAspectRatio(c.box), c.fitted) << c.width << "x" << c.height;
    }
    EXPECT_EQ(GXImageControl::imageControl()->sizeThatReallyFitsMaintainingAspectRatio({100, 100}), pf::Size(0, 0));
}
