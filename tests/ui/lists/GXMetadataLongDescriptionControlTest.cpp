/*
 * Checks the long description page in two layers. The static layout function is fed plain sizes
 * and its frames are compared with exact numbers, and then a real control is filled in and must
 * give the same arrangement with measured text. The y axis points up from the bottom of the
 * bounds, so the text below the artwork gets smaller y values the further down it stands. The
 * remaining tests cover how a summary is cut and decoded, and which state the setters keep or
 * forget.
 */
#include "ui/lists/GXMetadataLongDescriptionControl.h"

#include "platform/graphics/AttributedString.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/text/AttributedStringDrawing.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Input = GXMetadataLongDescriptionControl::LayoutInput;

// A 600 x 600 description with 200 x 300 artwork, a 30-high title, a 2:1 rating badge, a
// 100-high summary and a 12-high copyright.
Input nominal() {
    // The two measuring functions stand in for text: the title is 300 wide unless the box is
    // narrower, the summary takes the full width and at most 100 of height. The layout can so be
    // checked without fonts.
    Input in;
    in.bounds = {600, 600};
    in.artworkSize = {200, 300};
    in.facts = {{0, 0}, {80, 20}, {60, 20}};
    in.titleHeight = 30;
    in.copyrightHeight = 12;
    in.ratingAspectRatio = 2;
    in.titleSizeWithin = [](pf::Size box) { return pf::Size(std::min(300.0, box.width), 30); };
    in.summarySizeWithin = [](pf::Size box) { return pf::Size(box.width, std::min(100.0, box.height)); };
    return in;
}

class GXMetadataLongDescriptionTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { ui(); }
};

// Uses a new control for each summary, so that no earlier text can influence the result, and
// answers what the layer holds after cutting and decoding.
std::string shownSummary(const std::string& summary) {
    auto control = pf::make<GXMetadataLongDescriptionControl>();
    control->setSummary(summary);
    return control->summaryLayer()->text();
}

}  // namespace

TEST_F(GXMetadataLongDescriptionTest, FactsStandBesideTheArtworkAndTheTextRunsDownBelowIt) {
    Input in = nominal();
    auto frames = GXMetadataLongDescriptionControl::layoutFramesForInput(in);
    ASSERT_EQ(frames.facts.size(), 3u);
    // The artwork's width of 200 plus a gap of 24.
    for (const pf::Rect& fact : frames.facts) EXPECT_EQ(fact.origin.x, 224);
    // The artwork hangs from the top of the bounds, so its foot is at 600 - 300 = 300. The facts
    // stack upwards from there; the first has no height and the second therefore starts at the
    // same y.
    EXPECT_EQ(frames.facts[0].origin.y, 300);  // no user rating: the column starts at the artwork's foot
    EXPECT_EQ(frames.facts[1].origin.y, 300);
    EXPECT_EQ(frames.facts[2].origin.y, 320);
    EXPECT_EQ(frames.title, pf::Rect(0, 246, 300, 30));
    // The width is the height of 21 times the ratio of 2, and 600 - 42 = 558. Centring it on the
    // 30-high title gives 250.5, which stands at 251.
    EXPECT_EQ(frames.ratingBadge, pf::Rect(558, 251, 42, 21));  // touching the right edge
    EXPECT_EQ(frames.topRightImage, pf::Rect());
    EXPECT_EQ(frames.topDivider, pf::Rect(0, 226, 600, 20));
    EXPECT_EQ(frames.summary, pf::Rect(0, 126, 600, 100));
    EXPECT_EQ(frames.bottomDivider, pf::Rect(0, 106, 600, 20));
    EXPECT_EQ(frames.copyright, pf::Rect(0, 94, 600, 12));
    EXPECT_EQ(frames.totalHeight, 506);

    // A 3:2 top-right image stands at the end of the title row; the badge moves left of it.
    in.topRightAspectRatio = 1.5;
    frames = GXMetadataLongDescriptionControl::layoutFramesForInput(in);
    // The image is 30 * 1.5 = 45 wide and begins at 555. The badge ends at 542, which leaves 13
    // between them.
    EXPECT_EQ(frames.ratingBadge, pf::Rect(500, 251, 42, 21));
    EXPECT_EQ(frames.topRightImage, pf::Rect(555, 246, 45, 30));

    // A user rating stands 7 under the artwork's foot and the column on it.
    in.hasUserRating = true;
    EXPECT_EQ(GXMetadataLongDescriptionControl::layoutFramesForInput(in).facts[1].origin.y, 293);

    // An empty summary: the bottom divider keeps its place with no height, the copyright under it.
    in.summarySizeWithin = [](pf::Size) { return pf::Size(0, 0); };
    frames = GXMetadataLongDescriptionControl::layoutFramesForInput(in);
    EXPECT_EQ(frames.bottomDivider, pf::Rect(0, 206, 600, 0));
    EXPECT_EQ(frames.copyright.origin.y, 194);
}

TEST_F(GXMetadataLongDescriptionTest, TheControlLaysItsTextOutAndAnswersItsHeight) {
    auto control = pf::make<GXMetadataLongDescriptionControl>();
    control->setFrame({0, 0, 600, 600});
    control->setArtworkSize({200, 300});
    control->setTitle("Night Ferry");
    control->setLabel("Drama");
    control->setPrice("$9.99");
    control->setSummary("Two strangers cross a dark sea.");
    control->setCopyright("(c) 2009 Northern Films");
    control->setRating("PG");
    // Asking for the size is what lays the control out, so it comes before any frame is read.
    pf::Size size = control->renderedSize();
    // The text heights depend on the font, so they are measured from the layers, and the frames
    // are checked as distances from them.
    const double th = control->titleLayer()->renderedSizeWithMaxSize({600, 600}).height;
    const double ch = control->copyrightLayer()->renderedSizeWithMaxSize({600, 600}).height;
    ASSERT_GT(th, 0);
    EXPECT_EQ(control->titleLayer()->frame().origin.y, 300 - th - 24);
    EXPECT_EQ(control->topDivider()->frame().origin.y, 300 - th - 44);
    const pf::Rect summary = control->summaryLayer()->frame();
    EXPECT_GT(summary.size.height, 0);
    // The summary hangs directly from the top divider: its upper edge is that divider's y, 24 + 20
    // = 44 below the title's height.
    EXPECT_EQ(summary.maxY(), 300 - th - 44);
    EXPECT_EQ(control->copyrightLayer()->frame().origin.y, summary.origin.y - 20 - ch);
    EXPECT_EQ(size, pf::Size(600, 600 - control->copyrightLayer()->frame().origin.y));
    for (GXTextControl* fact : control->factLayers()) EXPECT_EQ(fact->frame().origin.x, 224);
    // The label heads the column, the price stands under it.
    EXPECT_GT(control->factLayers()[0]->frame().origin.y, control->factLayers()[2]->frame().origin.y);
    // A setter forgets the height; the next question lays out again.
    control->setSummary("");
    EXPECT_EQ(control->renderedSize().height, 600 - (300 - th - 44 - 20 - ch));
    EXPECT_EQ(control->bottomDivider()->frame().size.height, 0);
}

TEST_F(GXMetadataLongDescriptionTest, SummariesCutAtTheFeedLimitAndDecodeEscapesWithoutMarkup) {
    const std::string ellipsis = GXThemeInfo::sharedTheme()->truncationEllipsis();
    struct Case {
        std::string given, shown;
    };
    // The cut applies to exactly 255 characters, the last of which gives way to the ellipsis; 254
    // and 256 pass unchanged. Escapes are decoded once, so a doubly escaped ampersand keeps one
    // level. The byte sequences are the UTF-8 forms of the two characters.
    const Case cases[] = {
        {std::string(255, 'a'), std::string(254, 'a') + ellipsis},
        {std::string(254, 'a'), std::string(254, 'a')},
        {std::string(256, 'a'), std::string(256, 'a')},
        {"a &lt;i&gt; b", "a <i> b"},
        {"&amp;amp;", "&amp;"},
        {"caf&eacute; &#38; &#x263A;", "caf\xC3\xA9 & \xE2\x98\xBA"},
        {"<i>Blue</i> &amp; green", "Blue & green"},
    };
    for (const Case& c : cases) EXPECT_EQ(shownSummary(c.given), c.shown) << c.given;

    // Escaped markup stays plain text: the whole summary keeps one style.
    auto control = pf::make<GXMetadataLongDescriptionControl>();
    control->setSummary("a &lt;i&gt; b");
    // One run means one style. Were the escapes decoded before the markup is read, the decoded tag
    // would be taken as markup and change the text.
    EXPECT_EQ(control->summaryLayer()->attributedString()->runs().size(), 1u);
    control->setSummary("a <i>b</i> c");
    EXPECT_EQ(control->summaryLayer()->text(), "a b c");
    // Real markup splits the text into the part before the tag, the italic part and the part after
    // it.
    EXPECT_EQ(control->summaryLayer()->attributedString()->runs().size(), 3u);
}

TEST_F(GXMetadataLongDescriptionTest, TrackNumbersRowsAndResets) {
    auto control = pf::make<GXMetadataLongDescriptionControl>();
    control->setTitle("Blue");
    control->setTrackNumber(3);
    EXPECT_EQ(control->titleLayer()->text(), "3. Blue");
    // The number is a prefix built onto the title, so giving it a second time must not end in "3.
    // 3. Blue".
    control->setTrackNumber(3);
    EXPECT_EQ(control->titleLayer()->text(), "3. Blue");

    control->setMetadataWithLabels({pf::Value("2009")}, {pf::Value("Year")});
    // Two values with one label do not match up, so the whole call is ignored and the earlier pair
    // stays.
    control->setMetadataWithLabels({pf::Value("a"), pf::Value("b")}, {pf::Value("Year")});
    EXPECT_EQ(control->metadataObjs(), std::vector<pf::Value>{pf::Value("2009")});

    // The test holds its own reference to the badge and can still ask for its superview after the
    // control has dropped it.
    auto badge = GXControl::control();
    control->setFormatControl(badge);
    EXPECT_EQ(badge->superview(), control.get());
    control->setFormatControl(nullptr);
    EXPECT_EQ(badge->superview(), nullptr);

    control->setStudioName("Northern");
    // The screen content uses the title as shown, with its number, and leaves out the fields that
    // were not set.
    EXPECT_EQ(control->accessibilityScreenContent(), "3. Blue, Northern");
    control->resetAllFields();
    EXPECT_EQ(control->titleLayer()->text(), "");
    EXPECT_TRUE(control->metadataObjs().empty());
    control->setTitle("Red");
    // The same number as before the reset. It has to take effect again, which shows that the reset
    // also forgot the track number and not just the texts.
    control->setTrackNumber(3);
    EXPECT_EQ(control->titleLayer()->text(), "3. Red");
}
