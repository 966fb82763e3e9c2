// The hockey line-score preview at 1280 x 720: its fixed layout, the banners the factory makes for
// it (or cannot), the cycler's pace, and the score table under its background picture.

#include "channels/screens/KRXFeedTextTable.h"
#include "channels/screens/KRXQuillanGamePreviewControl.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXCyclerControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/lists/GXTableView.h"

#include <gtest/gtest.h>

namespace {

// Builds one table row. Each cell is stored as text, so a score such as "0" goes in as a string
// and not as a number.
pf::Value strings(std::initializer_list<const char*> texts) {
    pf::Value row = pf::Value::array();
    for (const char* text : texts) row.append(pf::Value(text));
    return row;
}

class KRXQuillanGamePreviewTest : public FeedMakerTest {
protected:
    // The view gets its merchant and its 700 by 700 frame here but is not laid out. A test that
    // checks subcontrol frames calls layoutSubcontrols itself, after its own content is set.
    pf::Ref<KRXQuillanGamePreviewControl> preview() {
        auto made = pf::make<KRXQuillanGamePreviewControl>();
        made->setMerchant(merchant);
        made->setFrame({0, 0, 700, 700});
        return made;
    }
};

TEST_F(KRXQuillanGamePreviewTest, WithoutBannersTheTextsLabelsAndTableStillTakeTheirPlaces) {
    auto p = preview();
    p->setBannerItems(pf::Value::array());
    p->setText("Final");
    p->setRightJustifiedText("Rivermouth Arena");
    p->setTopTableLabel("GUL");
    p->setBottomTableLabel("HAW");
    auto set = pf::make<KRXFeedTextTableDataSet>();
    set->setHeaderLabels(std::vector<std::string>{"1", "2", "3", "T"});
    set->addRow(strings({"1", "0", "2", "3"}));
    set->addRow(strings({"0", "1", "0", "1"}));
    p->setDataSet(set);
    p->layoutSubcontrols();

    EXPECT_EQ(p->numberOfItemsInCycler(*p->cycler()), 0);
    auto at = p->placement();
    EXPECT_EQ(at.text.origin, (pf::Point{73, 290}));
    EXPECT_EQ(at.topTableLabel.origin, (pf::Point{73, 190}));
    EXPECT_EQ(at.bottomTableLabel.origin, (pf::Point{73, 152}));
    // The text is measured and not given a fixed width, so the expected origin follows the font's
    // own metrics. Its right edge falls 39 short of the frame's, at 661, and the tolerance of 1
    // allows for rounding.
    const double w = typographicBounds(*pf::AttributedString::withString(
                                          "Rivermouth Arena", GXTextAttributesForFontStyle(22, 0, GXColorWhite(), 2, 3)))
                         .width;
    EXPECT_NEAR(at.rightJustifiedText.origin.x, 700 - w - 39, 1);
    EXPECT_EQ(at.rightJustifiedText.origin.y, 290);

    EXPECT_EQ(p->cycler()->frame(), (pf::Rect{71, 337, 572, 333}));
    // Three bands of 40 make up the height of 120: the two rows fill 142 to 222 and the header
    // sits above them, up to 262. The left edge of 210 plus 432 gives 642, the same right edge as
    // the dividers.
    EXPECT_EQ(p->summaryTable()->frame(), (pf::Rect{210, 142, 432, 120})) << "right edge at 73 + 569";
    EXPECT_EQ(p->topDivider()->frame().origin, (pf::Point{73, 265}));
    EXPECT_EQ(p->topDivider()->frame().size.width, 569);
    EXPECT_EQ(p->bottomDivider()->frame().origin, (pf::Point{73, 70}));
    EXPECT_EQ(p->bottomDivider()->frame().size, p->topDivider()->frame().size);
    EXPECT_EQ(p->summaryTable()->dataSource()->numberOfRowsInTableView(*p->summaryTable()), 2);
    EXPECT_EQ(p->dataSet(), set.get());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Whatever the label says after the four texts is left open.
    EXPECT_EQ(p->accessibilityLabel().rfind("Final, Rivermouth Arena, GUL, HAW", 0), 0u) << p->accessibilityLabel();
}

TEST_F(KRXQuillanGamePreviewTest, BannersThatTheFactoryCannotMakeAreLeftOutAndTheRestCycleEveryFourSeconds) {
    auto p = preview();
    // Two of the four entries can become banners. One of the others names an unknown type and the
    // other is not a dictionary at all, so both ways of failing are covered, and they sit between
    // the good ones to show that the gap closes up.
    p->setBannerItems(pf::Value::array({
        pf::Value::dictionary({{"type", "image-text-image-menu-item"}, {"center-text", "one"}}),
        pf::Value::dictionary({{"type", "no-such-banner"}}),
        pf::Value("not a dictionary"),
        pf::Value::dictionary({{"type", "image-text-image-menu-item"}, {"center-text", "two"}}),
    }));
    ASSERT_EQ(p->numberOfItemsInCycler(*p->cycler()), 2);
    EXPECT_EQ(p->bannerItems().arrayValue().size(), 4u) << "the items are kept as given";
    for (int32_t i = 0; i < 2; ++i) {
        auto banner = p->cyclerItemAtIndex(*p->cycler(), i);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->frame(), (pf::Rect{71, 337, 572, 333})) << i;
    }
    // Valid indexes are 0 and 1, and the first one past the end yields null.
    EXPECT_FALSE(p->cyclerItemAtIndex(*p->cycler(), 2));
    EXPECT_DOUBLE_EQ(p->cycler()->interval(), 4.0);
    EXPECT_DOUBLE_EQ(p->cycler()->startInterval(), 4.0);
    EXPECT_FALSE(p->cycler()->returnsToStart());

    p->setBannerItems(pf::Value::array());
    EXPECT_EQ(p->numberOfItemsInCycler(*p->cycler()), 0) << "rebuilt on every change";
}

TEST_F(KRXQuillanGamePreviewTest, TheScoreboardPictureCoversTheTwoRowsUnderTheHeader) {
    auto p = preview();
    // The source picture is 8 by 8 solid red, so wherever it is stretched the red channel reads
    // 255.
    auto context = pf::GraphicsContext::bitmapContext(8, 8, true);
    context->setFillColor(PFColor::colorWithRGBA(1, 0, 0, 1).get());
    context->fillRect({0, 0, 8, 8});
    p->setScoreboardBackgroundImage(KRXImage::imageWithCGImageRefPreserveAlpha(context->makeImage(), false));
    p->layoutSubcontrols();
    // The height is 80, two rows of 40, while the table itself is 120 high. The picture shares the
    // table's bottom edge at 142 and stops at 222, where the header begins.
    EXPECT_EQ(p->scoreboardBackgroundImageFrame(), (pf::Rect{210, 142, 432, 80}));

    auto bitmap = pf::GraphicsContext::bitmapContext(700, 700, true);
    // Drawing straight into a bitmap of the view's own size keeps view points and pixels one to
    // one, so the sample points below need no scaling.
    p->drawRect(p->bounds(), *bitmap);
    auto image = bitmap->makeImage();
    // The view's y runs upward while image rows count from the top, hence 699 - y: the point at y
    // 180 is read from row 519. The shift by 16 picks the red byte out of the packed pixel.
    auto redAt = [&](int x, int y) { return int((image->pixelAt(x, 699 - y) >> 16) & 0xff); };
    EXPECT_EQ(redAt(400, 180), 255) << "inside the rows";
    EXPECT_EQ(redAt(400, 240), 0) << "the header row stays clear";
}

}  // namespace
