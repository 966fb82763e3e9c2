/*
 * Checks how the detailed metadata control divides its frame between a title, a divider, a summary
 * and its detail pages, and how toggling moves between those views and announces them. The fixture
 * links the built pictures into the test's bundle, starts the harness and installs a recorder that
 * tests read back for spoken text. Stub controls of fixed size keep the layout arithmetic
 * predictable. The same design sizes are checked on the default screen and at 1920 by 1080, where
 * they come out 1.5 times as large. Frames are y-up, so a lower row has a smaller y.
 */
#include "ui/controls/GXDetailedMetadataControl.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXMetadataDetailChunkControl.h"
#include "ui/controls/GXMetadataDetailControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMetadataTitleControl.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Reports one size whatever room it is offered, so the expected frames follow from the numbers
// written in the test.
class FixedSizeControl final : public GXControl {
public:
    explicit FixedSizeControl(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

pf::Ref<GXControl> fixed(double width, double height) {
    return pf::make<FixedSizeControl>(pf::Size{width, height});
}

// A detail page of a chosen height.
class FixedPage final : public GXMetadataDetailControl {
public:
    explicit FixedPage(double height) : _height(height) {}
    pf::Size sizeThatFits(pf::Size) const override { return {1000, _height}; }

private:
    double _height;
};

class GXDetailedMetadataTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        // The project's placeholder pictures (the extras badge among them) as the bundle's.
        std::string bundle = root().path() + "/Applications/Vimmera.app";
        // The parent directory has to exist before the link is made; create_directory_symlink
        // throws if it is missing or if the link's name is already taken.
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI",
                                                  bundle + "/NewUI");
        ui();
        // The theme is shared between tests, so its cache is emptied once the link stands; a
        // picture cached earlier would otherwise hide the one in this bundle.
        GXThemeInfo::sharedTheme()->purgeCache();
        _sayline = pf::make<RecordingSayline>();
        _sayline->setEnabled(true);
        GXSayline::setShared(_sayline);
    }
    void TearDown() override {
        // The shared object is static state. It is reset before the harness comes down, so a later
        // test does not speak into this test's recorder.
        GXSayline::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    pf::Ref<RecordingSayline> _sayline;
};

}  // namespace

TEST_F(GXDetailedMetadataTest, TogglingCyclesSummaryAndPagesAndSpeaksEachView) {
    // The state expected after one toggle: the display option, the index of the current page and
    // the key of the announcement.
    struct Step { int64_t option; int64_t page; const char* spoken; };
    struct Case { size_t pages; std::vector<Step> steps; };
    // Option 0 shows summary and page together, 1 the summary alone, and 2 plus the page index a
    // page alone. With three pages the cycle runs 1, 3, 4, 0: page 0 alone is skipped, since it
    // was already seen beside the summary. With one page just 1 and 0 remain.
    const Case cases[] = {
        {3, {{1, 0, "MetadataSummaryShownOnly"}, {3, 1, "MetadataShownOnly"},
             {4, 2, "MetadataShownOnly"}, {0, 0, "MetadataAndSummaryShown"}}},
        {1, {{1, 0, "MetadataSummaryShownOnly"}, {0, 0, "MetadataAndSummaryShown"}}},
    };
    for (const auto& c : cases) {
        _sayline->spoken.clear();
        auto control = pf::make<GXDetailedMetadataControl>();
        // A new control already owns one page, so the loop starts at 1 and adds two more for the
        // three-page case.
        for (size_t i = 1; i < c.pages; ++i) control->addDetailPage(pf::make<GXMetadataDetailControl>());
        ASSERT_EQ(control->detailControls().size(), c.pages);
        control->setSummary("A summary.");
        for (size_t i = 0; i < c.steps.size(); ++i) {
            control->toggleSummaryMetadataView();
            EXPECT_EQ(control->displayOption(), c.steps[i].option) << c.pages << " pages, step " << i;
            EXPECT_EQ(control->currentDetailIndex(), c.steps[i].page) << c.pages << " pages, step " << i;
            // The size must grow by exactly one per toggle, which also shows that setting the
            // summary spoke nothing. It is an ASSERT because the next check indexes the vector.
            ASSERT_EQ(_sayline->spoken.size(), i + 1);
            // The harness answers every lookup with its key.
            EXPECT_EQ(_sayline->spoken[i], c.steps[i].spoken);
        }
    }
}

TEST_F(GXDetailedMetadataTest, EmptySummaryShowsThePageAloneAndStopsToggling) {
    auto control = pf::make<GXDetailedMetadataControl>();
    control->setSummary("A summary.");
    EXPECT_EQ(control->summaryControl()->superview(), control.get());
    // Clearing the summary detaches its control and forces option 2, the page alone. From there a
    // toggle has no other view to go to, so it changes nothing and stays silent.
    control->setSummary("");
    EXPECT_EQ(control->summaryControl()->superview(), nullptr);
    EXPECT_EQ(control->displayOption(), 2);
    control->toggleSummaryMetadataView();
    EXPECT_EQ(control->displayOption(), 2);
    EXPECT_TRUE(_sayline->spoken.empty());
}

TEST_F(GXDetailedMetadataTest, TitleReachesTheTitleControlOnlyWhileShown) {
    auto control = pf::make<GXDetailedMetadataControl>();
    control->setTitle("First");
    control->setShouldDisplayTitle(false);
    EXPECT_TRUE(control->topDivider()->isHidden());
    // While the title is hidden, new texts are not passed on: the title control still holds
    // "First" and an empty subtext.
    control->setTitle("Second");
    control->setTitleSubtext("Sub");
    EXPECT_EQ(control->titleControl()->title(), "First");
    EXPECT_EQ(control->titleControl()->titleSubtext(), "");
}

TEST_F(GXDetailedMetadataTest, LaysOutTitleDividerSummaryAndPageByOption) {
    auto control = pf::make<GXDetailedMetadataControl>();
    control->setTitle("Night Ferry");
    control->setSummary("A summary of the film that runs a little.");
    control->setFrame({0, 0, 800, 400});
    control->layoutSubcontrols();
    // The title line takes the height its content needs at the top, the full width.
    auto line = pf::make<GXMetadataTitleControl>();
    // A separate title control given the same text and frame supplies the expected height, so the
    // test does not depend on the metrics of a particular font.
    line->setTitle("Night Ferry");
    line->setFrame({0, 0, 800, 400});
    const double h = line->renderedSize().height;
    ASSERT_GT(h, 20);
    EXPECT_EQ(control->titleControl()->frame(), pf::Rect(0, std::floor(400 - h), 800, h));
    // The title's origin is rounded down before the 10-point divider is taken off. With h = 30.4
    // the title would start at 369, the divider at 359, and 359 points would be left for summary
    // or page.
    const double below = std::floor(400 - h) - 10;
    EXPECT_EQ(control->topDivider()->frame(), pf::Rect(0, below, 800, 10));

    control->setDisplayOption(1);
    control->layoutSubcontrols();
    EXPECT_EQ(control->summaryControl()->frame(), pf::Rect(0, 0, 800, below));
    // The part that is not shown gets an empty frame here; it is not checked for removal from the
    // view tree.
    EXPECT_EQ(control->currentDetailControl()->frame(), pf::Rect());

    control->setDisplayOption(2);
    control->layoutSubcontrols();
    EXPECT_EQ(control->summaryControl()->frame(), pf::Rect());
    EXPECT_EQ(control->currentDetailControl()->frame(), pf::Rect(0, 0, 800, below));
}

TEST_F(GXDetailedMetadataTest, PreferredSizesFollowTheDesignSpace) {
    auto control = pf::make<GXDetailedMetadataControl>();
    control->addDetailPage(pf::make<FixedPage>(500));
    control->setCurrentDetailIndex(1);
    // The current page asks for 500 points of height but the control grants 120, so a tall page
    // cannot push the design apart.
    EXPECT_DOUBLE_EQ(control->metadataSizeThatFits({640, 0}).height, 120);
    // An offered width of 500 is raised to the minimum of 851.333, which is 1277 / 1.5; an offered
    // 900 is already wider and is returned as it is.
    EXPECT_NEAR(control->sizeThatFits({500, 0}).width, 851.333, 0.001);
    EXPECT_DOUBLE_EQ(control->sizeThatFits({900, 0}).width, 900);
}

TEST_F(GXDetailedMetadataTest, HiddenExtrasBadgeKeepsItsRoomUntilCleared) {
    auto control = pf::make<GXDetailedMetadataControl>();
    control->setHasLumoraExtrasBadge(true);
    EXPECT_NE(control->titleControl()->rightImage2(), nullptr);
    // Hiding takes the picture away but leaves the fixed height reserved, so the title row does
    // not shift when the badge returns. Clearing the badge itself gives the room back.
    control->setLumoraExtrasBadgeIsVisible(false);
    EXPECT_EQ(control->titleControl()->rightImage2(), nullptr);
    EXPECT_GT(control->titleControl()->rightImageFixedHeight(), 0);
    control->setHasLumoraExtrasBadge(false);
    EXPECT_EQ(control->titleControl()->rightImageFixedHeight(), 0);
    // Without the badge, visibility is ignored.
    control->setLumoraExtrasBadgeIsVisible(true);
    EXPECT_EQ(control->titleControl()->rightImage2(), nullptr);
}

TEST_F(GXDetailedMetadataTest, PagesRefuseControlsThatTakeNoMetadata) {
    auto control = pf::make<GXDetailedMetadataControl>();
    // A plain control is dropped without an error, which leaves the one page the control started
    // with.
    control->addDetailPage(GXControl::control());
    EXPECT_EQ(control->detailControls().size(), 1u);
}

TEST_F(GXDetailedMetadataTest, ColumnsShareThePageAndOnlyTheFirstReachesBelow) {
    auto page = pf::make<GXMetadataDetailControl>();
    for (int i = 0; i < 4; ++i)
        page->addDetailsWithLabel(pf::Value::array({pf::Value(fixed(50, 20))}), fixed(50, 20));
    page->setFrame({0, 0, 1000, 100});
    page->layoutSubcontrols();
    ASSERT_EQ(page->subviews().size(), 4u);
    // Four columns share 1000 points, 250 each. The first also reaches 25 points below the page,
    // so its origin is -25 and its height 100 + 25 = 125.
    EXPECT_EQ(page->subviews()[0]->frame(), pf::Rect(0, -25, 250, 125));
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(page->subviews()[i]->frame(), pf::Rect(250.0 * double(i), 0, 250, 100));
}

TEST_F(GXDetailedMetadataTest, ColumnStacksLabelAndEntriesAndHidesWhatDoesNotFit) {
    auto column = pf::make<GXMetadataDetailChunkControl>();
    column->setMetadataWithLabels(
        pf::Value::array({pf::Value(fixed(80, 20)), pf::Value(fixed(90, 20))}),
        pf::Value::array({pf::Value(fixed(60, 20))}));
    // The width is that of the widest part, 90. The height is 72, which is 12 more than the three
    // 20-point parts together.
    EXPECT_EQ(column->sizeThatFits({}), pf::Size(90, 72));

    column->setFrame({0, 0, 200, 50});
    column->layoutSubcontrols();
    const auto& parts = column->subviews();
    ASSERT_EQ(parts.size(), 3u);
    // The label is first among the subviews although it is the second argument. It takes 30 to 50
    // and the first entry 10 to 30; the second entry would start at -10, so it gets an empty frame
    // instead of being cut.
    EXPECT_EQ(parts[0]->frame(), pf::Rect(0, 30, 60, 20));
    EXPECT_EQ(parts[1]->frame(), pf::Rect(0, 10, 80, 20));
    EXPECT_EQ(parts[2]->frame(), pf::Rect());
}

namespace {
class GXDetailedMetadata1080Test : public GXDetailedMetadataTest {
protected:
    void SetUp() override {
        // The size has to be chosen before the base SetUp, because that is where ui() starts the
        // harness.
        useSize(1920, 1080);
        GXDetailedMetadataTest::SetUp();
    }
};
}  // namespace

TEST_F(GXDetailedMetadata1080Test, DesignSizesScaleWithTheScreen) {
    auto control = pf::make<GXDetailedMetadataControl>();
    control->addDetailPage(pf::make<FixedPage>(500));
    control->setCurrentDetailIndex(1);
    // The 120-point limit becomes 120 * 1.5 = 180, and the minimum width comes out as the full
    // 1277.
    EXPECT_DOUBLE_EQ(control->metadataSizeThatFits({640, 0}).height, 180);
    EXPECT_NEAR(control->sizeThatFits({500, 0}).width, 1277, 0.001);

    auto page = pf::make<GXMetadataDetailControl>();
    for (int i = 0; i < 2; ++i)
        page->addDetailsWithLabel(pf::Value::array({pf::Value(fixed(50, 20))}), fixed(50, 20));
    page->setFrame({0, 0, 1000, 100});
    page->layoutSubcontrols();
    // The reach below the page scales as well: 25 * 1.5 = 37.5, which lands on 38 whole points.
    EXPECT_EQ(page->subviews()[0]->frame(), pf::Rect(0, -38, 500, 138));
    EXPECT_EQ(page->subviews()[1]->frame(), pf::Rect(500, 0, 500, 100));
}
