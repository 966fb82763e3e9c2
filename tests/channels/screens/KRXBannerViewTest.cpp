// The banner's layout at 1920 x 1080: the title column by alignment, the decorator on the far
// side, and the summary, footer row and buttons rising from the bottom; its size and its focus.

#include "channels/screens/KRXBannerView.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXNormalization.h"
#include "tests/channels/screens/KRXStoreFeedControlsDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vtest::FixedSizeControl;

// A text part of a fixed size that records the boxes it was offered.
class SizedText final : public GXTextControl {
public:
    explicit SizedText(pf::Size size) : _size(size) {}
    // Whatever room is offered, the answer stays the same, so a test can read the room the banner
    // worked out separately from the size the part asks for. The method is const, which is why the
    // list it appends to is mutable.
    pf::Size sizeThatFits(pf::Size proposed) const override {
        offered.push_back(proposed);
        return _size;
    }
    mutable std::vector<pf::Size> offered;

private:
    // A private destructor rules out instances on the stack: a SizedText lives only behind a
    // reference such as the one pf::make returns.
    ~SizedText() override = default;
    pf::Size _size;
};

// Ignores the offer as SizedText does but keeps no record of it, because the tests look at where
// the pictures end up and not at what they were offered.
class SizedImage final : public GXImageControl {
public:
    explicit SizedImage(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    ~SizedImage() override = default;
    pf::Size _size;
};

class KRXBannerViewTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        ui();
    }
    // Runs one layout pass directly, without putting the banner on a screen. Frames have their
    // origin at the lower left, so with the default height of 500 a part touching the top has y
    // plus height equal to 500.
    void layOut(KRXBannerView& banner, pf::Size size = {1920, 500}) {
        banner.setFrame({0, 0, size.width, size.height});
        banner.layoutSubcontrols();
    }
    // A title far taller than its 90-point line.
    pf::Ref<GXTextControl> tallTitle() {
        auto title = GXTextControl::textControl();
        title->setTextWithAttributes("A title long enough to wrap onto a second and a third line of the column",
                                     GXTextAttributesForFontStyle(72, 6, nullptr, 2, 0));
        return title;
    }
};

// Alignment 1 centres the column: 556 + 808 / 2 = 960, the middle of 1920. Alignment 2 ends it at
// the right edge, 1320 + 600 = 1920, and 0 starts it at the left. The decorator is 200 wide, so on
// the right it starts at 1720, and only alignment 2 sends it to x 0.
TEST_F(KRXBannerViewTest, TheTitleColumnFollowsTheAlignmentAndTheDecoratorTakesTheFarSide) {
    struct Case {
        int64_t alignment;
        double titleX, titleWidth, decoratorX;
    };
    for (const Case& c : {Case{1, 556, 808, 1720}, Case{2, 1320, 600, 0}, Case{0, 0, 600, 1720}}) {
        auto banner = pf::make<KRXBannerView>();
        banner->setImageTitleAlignment(c.alignment);
        banner->setTitleView(tallTitle());
        auto subtitle = pf::make<SizedText>(pf::Size{300, 40});
        banner->setSubtitleView(subtitle);
        banner->setDecoratorImage(pf::make<SizedImage>(pf::Size{200, 100}));
        layOut(*banner);
        EXPECT_EQ(banner->titleView()->frame(), (pf::Rect{c.titleX, 410, c.titleWidth, 90})) << c.alignment;
        ASSERT_FALSE(subtitle->offered.empty());
        // The title takes 90 of the 174, which leaves 84. The last offer is the one compared, as
        // the part may be measured more than once in a pass.
        EXPECT_EQ(subtitle->offered.back(), (pf::Size{c.titleWidth, 84})) << "what the title leaves of 174";
        EXPECT_EQ(subtitle->frame(), (pf::Rect{c.titleX, 370, c.titleWidth, 40})) << "the full column width";
        EXPECT_EQ(banner->decoratorImage()->frame(), (pf::Rect{c.decoratorX, 400, 200, 100})) << c.alignment;
    }
}

TEST_F(KRXBannerViewTest, ATitlePictureTakesThePlaceOfTheTexts) {
    auto banner = pf::make<KRXBannerView>();
    banner->setImageTitleAlignment(1);
    // This title has a real size, so the empty frame expected below can only mean that the layout
    // passed it over.
    auto title = pf::make<SizedText>(pf::Size{100, 50});
    banner->setTitleView(title);
    banner->setImageView(pf::make<SizedImage>(pf::Size{400, 150}));
    layOut(*banner);
    // Centred and against the top: (1920 - 400) / 2 = 760 and 500 - 150 = 350.
    EXPECT_EQ(banner->imageView()->frame(), (pf::Rect{760, 350, 400, 150}));
    EXPECT_EQ(title->frame(), (pf::Rect{})) << "not laid out";
}

TEST_F(KRXBannerViewTest, TheFooterRowGivesGapsOnlyAfterPartsThatAreThere) {
    {
        auto banner = pf::make<KRXBannerView>();
        banner->setBadgesView(pf::make<FixedSizeControl>(pf::Size{100, 26}));
        banner->setButtonsPanel(pf::make<FixedSizeControl>(pf::Size{800, 64}));
        layOut(*banner);
        EXPECT_EQ(banner->badgesView()->frame(), (pf::Rect{0, 0, 100, 26}));
        // The badges are 26 high and the buttons start 52 above them, 26 + 52 = 78, although
        // footer text and rating are absent.
        EXPECT_EQ(banner->buttonsPanel()->frame().origin.y, 78);
    }
    {
        // Declared before the banner, so it is destroyed after it and its badge size holds for the
        // whole life of the banner.
        vtest::RecordingStoreControls store;
        store.renderedBadgesSize = {150, 26};
        auto banner = pf::make<KRXBannerView>();
        banner->setFooterView(pf::make<SizedText>(pf::Size{1900, 30}));
        banner->setRatingView(pf::make<SizedImage>(pf::Size{100, 27}));
        banner->setBadgesView(pf::make<FixedSizeControl>(pf::Size{999, 99}));
        layOut(*banner);
        EXPECT_TRUE(banner->ratingView()->sizeIgnoresPixelBounds());
        // The row is filled from the right: 1920 - 150 for the badges, - 9, - 100 for the rating,
        // - 35 leaves 1626 for a footer text that asked for 1900.
        EXPECT_EQ(banner->footerView()->frame(), (pf::Rect{0, 0, 1626, 30})) << "narrowed to fit the row exactly";
        EXPECT_EQ(banner->ratingView()->frame(), (pf::Rect{1661, 2, 100, 27}));
        EXPECT_EQ(banner->badgesView()->frame(), (pf::Rect{1770, 0, 150, 26})) << "the strip's rendered size";
    }
    {
        auto banner = pf::make<KRXBannerView>();
        auto summary = pf::make<SizedText>(pf::Size{1000, 50});
        banner->setSummaryView(summary);
        banner->setButtonsPanel(pf::make<FixedSizeControl>(pf::Size{800, 64}));
        layOut(*banner);
        EXPECT_EQ(summary->frame(), (pf::Rect{0, 0, 1000, 50}));
        EXPECT_EQ(summary->offered.back(), (pf::Size{1920, 111})) << "74 of the 720-line grid";
        // The summary is 50 high and the gap after it 35, so the buttons stand at 85; the footer
        // row, having no parts, adds nothing.
        EXPECT_EQ(banner->buttonsPanel()->frame(), (pf::Rect{0, 85, 800, 64}));
    }
    {
        auto banner = pf::make<KRXBannerView>();
        banner->setPadding(KRXNormFromInsets({10, 20, 30, 40}, kKRXReferenceResolution1080));
        banner->setButtonsPanel(pf::make<FixedSizeControl>(pf::Size{800, 64}));
        layOut(*banner);
        EXPECT_EQ(banner->buttonsPanel()->frame().origin, (pf::Point{20, 30})) << "at y0 without a summary";
    }
}

TEST_F(KRXBannerViewTest, SizesFromItsPartsUnlessItFills) {
    auto banner = pf::make<KRXBannerView>();
    banner->setButtonsPanel(pf::make<FixedSizeControl>(pf::Size{800, 64}));
    banner->setFooterView(pf::make<SizedText>(pf::Size{500, 30}));
    banner->setSummaryView(pf::make<SizedText>(pf::Size{500, 50}));
    // The total equals 50 for the summary + 35 + 30 for the footer + 52 + 64 for the buttons +
    // 174, the same gaps and title allowance as in the layout tests above. The proposed height of
    // 0 has no part in it.
    EXPECT_EQ(banner->sizeThatFits({1920, 0}), (pf::Size{1920, 405}));
    banner->setSizesToFill(true);
    EXPECT_EQ(banner->sizeThatFits({1234, 567}), (pf::Size{1234, 567}));
}

// Focus depends on what the panel holds, not on its presence: no panel and an empty panel both
// refuse it. Replacing or clearing the panel must also take the old one out of the subviews, which
// the counts below check.
TEST_F(KRXBannerViewTest, TakesFocusOnlyThroughAPanelWithButtons) {
    auto banner = pf::make<KRXBannerView>();
    EXPECT_FALSE(banner->acceptsFocus());
    EXPECT_TRUE(banner->ignoreDirectionalInfoForFocus());
    banner->setButtonsPanel(GXControl::control());
    EXPECT_FALSE(banner->acceptsFocus()) << "an empty panel";
    auto panel = GXControl::control();
    panel->addSubview(pf::make<FixedSizeControl>(pf::Size{200, 60}, true));
    banner->setButtonsPanel(panel);
    EXPECT_TRUE(banner->acceptsFocus());
    banner->setButtonsPanel(panel);
    EXPECT_EQ(banner->subviews().size(), 1u) << "setting the same panel again changes nothing";
    banner->setButtonsPanel(nullptr);
    EXPECT_FALSE(banner->acceptsFocus());
    EXPECT_TRUE(banner->subviews().empty());
    EXPECT_EQ(banner->focusCursorFrame(), (pf::Rect{}));
}

}  // namespace
