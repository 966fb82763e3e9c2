// The two headers of list pages that switch lists: the tab header's column of title, subtitle
// and tabs, and the tumbler header's text above or below its tumbler, at 1280 x 720 and
// 1920 x 1080; their fitted sizes and what they do with events.

#include "channels/screens/KRXTabWithTitleListHeaderControl.h"
#include "channels/screens/KRXTumblerWithTextListHeaderControl.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/KRXImage.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXTabControl.h"
#include "ui/controls/GXTabControlItem.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controls/GXTumblerControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/core/theme/GXTextAttributes.h"

#include <gtest/gtest.h>

namespace {

// The y axis points up: a frame's origin is its lower edge, so the upper edge is y plus height. A
// child at y 350 and 42 high has its top at 392.
double top(const GXControl& control) { return control.frame().origin.y + control.frame().size.height; }
double bottom(const GXControl& control) { return control.frame().origin.y; }

pf::Value attributes(float size) { return GXTextAttributesForFontStyle(size, 0, GXColorWhite(), 2, 3); }

// Fixture for headers that are tested alone, without a screen controller. Controls are made inside
// the tests, after SetUp has fixed the screen size, because some of their measures scale with it.
class HeaderSizesTest : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        // The size has to be chosen before ui() is called. A parameter of 720 keeps the harness's
        // default size.
        if (GetParam() == 1080) useSize(1920, 1080);
        ui();
    }
    // Passes a button-down directly to the header and returns whether it was handled; false means
    // the event is left for others.
    bool send(GXControl& header, int32_t action) {
        auto event = GXEvent::eventWithActionValueAtTimeOriginatorEventDictionary(action, kGXEventValueButtonDown,
                                                                                  ui().now(), kGXEventOriginatorRemote,
                                                                                  pf::Value());
        return header.gxEventAction(*event);
    }
};

std::string sizeName(const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param); }

// The two empty subclasses give each header its own suite name, and each name needs its own
// instantiation below.
class KRXTabWithTitleListHeaderTest : public HeaderSizesTest {};
class KRXTumblerWithTextListHeaderTest : public HeaderSizesTest {};

INSTANTIATE_TEST_SUITE_P(Sizes, KRXTabWithTitleListHeaderTest, testing::Values(720, 1080), sizeName);
INSTANTIATE_TEST_SUITE_P(Sizes, KRXTumblerWithTextListHeaderTest, testing::Values(720, 1080), sizeName);

// The fitted height is the three children plus 36. Of that, 8 lie above the title and 14 between
// subtitle and tabs, which leaves 14 below the tabs when the header gets exactly its fitted
// height.
TEST_P(KRXTabWithTitleListHeaderTest, StacksTitleSubtitleAndTabsAndFitsTheirHeightsWithRoomAround) {
    struct Case {
        const char* name;
        const char* subtitle;
    };
    for (const Case& c : std::vector<Case>{{"without subtitle", ""}, {"with subtitle", "Updated daily"}}) {
        SCOPED_TRACE(c.name);
        auto header = pf::make<KRXTabWithTitleListHeaderControl>();
        header->title()->setTextWithAttributes("Harbour Lights", attributes(30));
        header->subtitle()->setTextWithAttributes(c.subtitle, attributes(23));
        for (const char* label : {"Recent", "Popular"}) {
            auto tab = pf::make<GXTabControlItem>();
            tab->setLabel(std::string(label));
            header->tab()->addTabItem(tab);
        }
        // The children are measured with the same size that the header is later framed to, so
        // these heights also hold for the layout checks.
        const pf::Size offer{900, 400};
        const double title = header->title()->sizeThatFits(offer).height;
        const double subtitle = header->subtitle()->sizeThatFits(offer).height;
        const double tabs = header->tab()->sizeThatFits(offer).height;
        ASSERT_GT(title, 0);
        ASSERT_GT(tabs, 0);
        // An empty subtitle must measure zero, so it drops out of the sum without a special case.
        EXPECT_EQ(subtitle == 0, std::string(c.subtitle).empty());
        EXPECT_DOUBLE_EQ(header->sizeThatFits(offer).height, title + subtitle + tabs + 36);

        header->setFrame({0, 0, 900, 400});
        header->layoutIfNeeded();
        header->layoutSubcontrols();
        // The frame is 400 high and the column hangs from its upper edge, so the title's top is at
        // 392 and any spare height stays below the tabs.
        EXPECT_DOUBLE_EQ(top(*header->title()), 400 - 8);
        EXPECT_DOUBLE_EQ(top(*header->subtitle()), bottom(*header->title()));
        // Without a subtitle the tabs hang 14 pixels under the title itself.
        EXPECT_DOUBLE_EQ(top(*header->tab()), bottom(*header->title()) - subtitle - 14);
        // The casts give the list one element type, which a braced list in a range loop needs.
        // Each child spans the full width, even the empty subtitle.
        for (GXControl* child : {(GXControl*)header->title(), (GXControl*)header->subtitle(), (GXControl*)header->tab()})
            EXPECT_DOUBLE_EQ(child->frame().size.width, 900);
    }
}

// A limit of 0 means no limit, so an offer of 500 is taken whole. With a limit of 300, an offer of
// 200 gives 200 and an offer of 500 gives 300.
TEST_P(KRXTumblerWithTextListHeaderTest, SizesTheTumblerForTheSmallerOfItsLimitAndTheOffer) {
    struct Case {
        float limit;
        double offer;
        double tumblerWidth;
    };
    for (const Case& c : std::vector<Case>{{300, 200, 200}, {300, 500, 300}, {0, 500, 500}}) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " offer " << c.offer);
        auto header = pf::make<KRXTumblerWithTextListHeaderControl>();
        header->setTumblerMaxWidth(c.limit);
        const pf::Size fitted = header->sizeThatFits({c.offer, 300});
        EXPECT_DOUBLE_EQ(fitted.width, c.tumblerWidth);
        // Empty text and an empty tumbler: only the gaps are left.
        EXPECT_DOUBLE_EQ(fitted.height, GXScaleHeightToScreen(10) + 22);
    }
}

// One header goes through both arrangements in turn, so each case also proves that the other's
// positions are replaced.
TEST_P(KRXTumblerWithTextListHeaderTest, PutsTheTextAboveOrBelowTheTumblerAndLaysOutOnlyForAChange) {
    auto header = pf::make<KRXTumblerWithTextListHeaderControl>();
    header->customText()->setTextWithAttributes("Choose a day", attributes(24));
    // The limit is far below the header's width of 1000, so the tumbler has to be centred and
    // cannot simply fill the row.
    header->setTumblerMaxWidth(300);
    header->setFrame({0, 0, 1000, 200});
    header->layoutIfNeeded();
        header->layoutSubcontrols();
    struct Case {
        bool onTop;
        GXControl* upper;
        GXControl* lower;
    };
    for (const Case& c : std::vector<Case>{{true, header->customText(), header->tumbler()},
                                           {false, header->tumbler(), header->customText()}}) {
        SCOPED_TRACE(c.onTop ? "text on top" : "text below");
        header->setCustomTextOnTop(c.onTop);
        // This holds only if the value really changed. The first case sets true on a header that
        // was just laid out, so it also relies on the text starting out below.
        EXPECT_TRUE(header->layer()->needsLayout());
        header->layoutIfNeeded();
        header->layoutSubcontrols();
        // Layout has just cleared the flag, so a repeated value that still marked the header would
        // show here.
        header->setCustomTextOnTop(c.onTop);
        EXPECT_FALSE(header->layer()->needsLayout()) << "the same value again asks for no layout";
        // In a frame 200 high the upper child's top is at 189 and the lower child's bottom at 18,
        // whichever control fills which place.
        EXPECT_DOUBLE_EQ(top(*c.upper), 200 - 11);
        EXPECT_DOUBLE_EQ(bottom(*c.lower), 18);
        // Both centres should be at 500, half of 1000; one pixel of tolerance allows for rounded
        // positions.
        EXPECT_NEAR(c.upper->frame().origin.x + c.upper->frame().size.width / 2, 500, 1);
        EXPECT_NEAR(c.lower->frame().origin.x + c.lower->frame().size.width / 2, 500, 1);
    }
    EXPECT_DOUBLE_EQ(header->tumbler()->frame().size.width, 300);
}

// The header's answer follows its tabs: right moves from tab 0 to tab 1 and is handled, while up
// means nothing to a row of tabs and comes back false. The tumbler header treats up the same way,
// even with no items.
TEST_P(KRXTabWithTitleListHeaderTest, ReportsAnEventItsTabsDoNotTakeAsUnhandled) {
    auto tabs = pf::make<KRXTabWithTitleListHeaderControl>();
    for (const char* label : {"A", "B"}) {
        auto tab = pf::make<GXTabControlItem>();
        tab->setLabel(std::string(label));
        tabs->tab()->addTabItem(tab);
    }
    // Starts from a known tab, so that there is one to the right to move to.
    tabs->tab()->selectTabItemAtIndex(0);
    EXPECT_TRUE(send(*tabs, kGXRemoteRightButton));
    EXPECT_EQ(tabs->tab()->selectedTabItemIndex(), 1);
    EXPECT_FALSE(send(*tabs, kGXRemoteUpButton));
    EXPECT_FALSE(send(*pf::make<KRXTumblerWithTextListHeaderControl>(), kGXRemoteUpButton));
}

}  // namespace
