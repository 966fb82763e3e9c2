#include "ui/controls/GXContextMenuControl.h"

#include "platform/graphics/GeometryValue.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXNormalization.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXBoxControl.h"
#include "ui/controls/GXBoxListControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

pf::IRef<GXProvider> entry(const std::string& text) {
    auto item = GXMenuItem::control();
    item->setText(text);
    return GXMediatorProvider::providerWithControlIdentifier(item, text);
}

// A screen with context-menu entries, a control to dim and, when asked, one to stand over.
class MenuScreen final : public GXController {
public:
    MenuScreen() {
        setBackgroundColor(PFColor::colorWithRGBA(0.6, 0.6, 0.6, 1));
        dim = GXControl::control();
        dim->setFrame({600, 0, 680, 720});
        addSubview(dim);
        anchor = GXControl::control();
        anchor->setFrame({100, 100, 200, 50});
        addSubview(anchor);
    }
    std::vector<pf::IRef<GXProvider>> entries;
    bool standOverAnchor = false;
    int dismissals = 0;
    pf::Ref<GXControl> dim;
    pf::Ref<GXControl> anchor;

    std::vector<pf::IRef<GXProvider>> providersForContextMenu() override { return entries; }
    GXControl* controlToDim() override { return dim.get(); }
    int32_t contextMenuDimOption() override { return 11; }
    GXControl* controlForContextMenuStart() override { return standOverAnchor ? anchor.get() : nullptr; }
    GXControl* controlForContextMenuPositioning() override { return standOverAnchor ? anchor.get() : nullptr; }
    void didDismissContextMenu() override { ++dismissals; }

private:
    ~MenuScreen() override = default;
};

class GXContextMenuControlTest : public vtest::UIHarnessTest {
protected:
    pf::Ref<MenuScreen> openMenu(int entries, bool standOver = false) {
        screen = pf::make<MenuScreen>();
        for (int i = 0; i < entries - 1; ++i) screen->entries.push_back(entry("Entry " + std::to_string(i)));
        screen->standOverAnchor = standOver;
        ui().pushController(screen);
        ui().settle();
        ui().press(kGXRemoteContextMenu);
        return screen;
    }
    GXContextMenuControl* menu() const { return screen->contextMenu(); }
    pf::Ref<MenuScreen> screen;

    // The list of posted dialogs is process-wide: a menu left up would answer for the next
    // test's menu, which would then never be posted or laid out.
    void TearDown() override {
        if (screen && screen->contextMenuIsVisible()) {
            screen->dismissContextMenu();
            ui().settle();
        }
        UIHarnessTest::TearDown();
    }
};

double luminance(pf::Image& image, int x, int y) {
    uint32_t p = image.pixelAt(x, y);
    return ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
}

}  // namespace

TEST_F(GXContextMenuControlTest, TheBoxFitsWholeRowsAndGrowsInTheMiddleOfTheScreen) {
    openMenu(3);
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->isVisible());
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier(kGXContextMenuControlIdentifier));
    GXBoxListControl* box = menu()->contextBox();
    EXPECT_EQ(box->bounds(), (pf::Rect{0, 0, 528, 206}));
    EXPECT_EQ(box->center(), (pf::Point{640, 360}));
    EXPECT_DOUBLE_EQ(box->frame().origin.x, std::round(box->frame().origin.x));
    EXPECT_EQ(box->list()->frame().origin, (pf::Point{27, 0}));
    EXPECT_DOUBLE_EQ(box->list()->frame().size.width, 476);

    auto* grow = dynamic_cast<PFBasicAnimation*>(box->layer()->animationForKey("transform"));
    ASSERT_NE(grow, nullptr);
    EXPECT_DOUBLE_EQ(pf::transformFromValue(grow->fromValue())->m11, 0.001);
    EXPECT_TRUE(grow->timingFunction()->isEqual(*pf::TimingFunction::easeOut()));
    EXPECT_DOUBLE_EQ(grow->duration(), 0.24);
    auto* dim = dynamic_cast<PFBasicAnimation*>(menu()->dimPanel()->layer()->animationForKey("backgroundColor"));
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->duration(), 0.24);
    EXPECT_DOUBLE_EQ(menu()->dimPanel()->backgroundColor()->alpha(), 0.75);
    EXPECT_NE(menu()->dimControl(), nullptr);
    EXPECT_EQ(menu()->_dimControlFrame(), (pf::Rect{600, 0, 680, 720}));
    EXPECT_EQ(menu()->dimPanel()->frame(), (pf::Rect{600, 0, 600, 720}));

    ui().settle();
    pf::Ref<pf::Image> shot = ui().screenshot();
    EXPECT_LT(luminance(*shot, 1100, 700), luminance(*shot, 300, 700));
}

TEST_F(GXContextMenuControlTest, ALongMenuStopsAtWholeRowsWithinItsMaximum) {
    openMenu(10);
    EXPECT_EQ(menu()->contextBox()->bounds(), (pf::Rect{0, 0, 528, 362}));
}

TEST_F(GXContextMenuControlTest, AMenuWithStartAndEndGrowsFromAndShrinksIntoIt) {
    openMenu(3, true);
    GXBoxListControl* box = menu()->contextBox();
    auto* move = dynamic_cast<PFBasicAnimation*>(box->layer()->animationForKey("position"));
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(pf::pointFromValue(move->fromValue()), (pf::Point{200, 125}));
    EXPECT_EQ(box->center(), (pf::Point{200, 125}));
    ui().settle();

    pf::Ref<GXContextMenuControl> shown(menu());
    ui().press(kGXRemoteMenuButton);
    EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier(kGXContextMenuControlIdentifier));
    auto* shrink = dynamic_cast<PFBasicAnimation*>(box->layer()->animationForKey("transform"));
    ASSERT_NE(shrink, nullptr);
    EXPECT_DOUBLE_EQ(shrink->duration(), 0.18);
    EXPECT_TRUE(shrink->timingFunction()->isEqual(*pf::TimingFunction::easeIn()));
    ui().advance(0.2);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kGXContextMenuControlIdentifier));
    EXPECT_EQ(screen->dismissals, 1);
    EXPECT_FALSE(shown->isVisible());
}

TEST_F(GXContextMenuControlTest, MenuFlipsBackFromTheDetailMenuThenCloses) {
    openMenu(3);
    ui().settle();
    pf::Ref<GXContextMenuControl> shown(menu());
    screen->showDetailContextMenuWithProviderInitialSelection(entry("Detail"), 0);
    ui().settle();
    EXPECT_TRUE(shown->showingDetailContextBox());
    ui().clearRecords();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(shown->showingDetailContextBox());
    EXPECT_TRUE(shown->isVisible());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(shown->isVisible());
    EXPECT_THAT(ui().soundsPlayed(), testing::ElementsAre(2, 2));
    EXPECT_EQ(screen->dismissals, 1);
}

TEST_F(GXContextMenuControlTest, AnUntouchedMenuClosesAfterFiveMinutes) {
    openMenu(3);
    pf::Ref<GXContextMenuControl> shown(menu());
    // Only one context menu at a time.
    shown->setIsVisible(true);
    EXPECT_TRUE(shown->hasAutoDismissTimer());
    ui().advance(299);
    EXPECT_TRUE(shown->isVisible());
    ui().advance(1.5);
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(screen->dismissals, 1);
}

TEST_F(GXContextMenuControlTest, AutoDismissalClosesAtOnceAndTellsTheDelegateOnce) {
    openMenu(3);
    pf::Ref<GXContextMenuControl> shown(menu());
    EXPECT_TRUE(shown->autoDismiss());
    EXPECT_FALSE(shown->isVisible());
    EXPECT_EQ(screen->dismissals, 1);
    ui().advance(1);
    EXPECT_EQ(screen->dismissals, 1);
}

TEST_F(GXContextMenuControlTest, TheDimMaskPicksRowsAndColumnsOfTheDimFrame) {
    struct Case {
        int32_t option;
        pf::Rect expected;
    };
    // Dim frame (600, 100, 300, 200) in bounds (0, 0, 1280, 720).
    const Case cases[] = {
        {0, {600, 100, 300, 200}},  {1, {600, 100, 300, 620}}, {2, {600, 0, 300, 200}},
        {3, {600, 0, 300, 720}},    {4, {0, 100, 900, 200}},   {8, {600, 100, 980, 200}},
        {12, {0, 100, 1280, 200}},  {11, {600, 0, 980, 720}},
    };
    ui();
    auto root = GXControl::control();
    root->setFrame({0, 0, 1280, 720});
    auto dimmed = GXControl::control();
    dimmed->setFrame({600, 100, 300, 200});
    root->addSubview(dimmed);
    for (const auto& c : cases) {
        auto menu = pf::make<GXContextMenuControl>();
        root->addSubview(menu);
        menu->setFrame({0, 0, 1280, 720});
        menu->setDimControl(dimmed.get());
        menu->setDimOption(c.option);
        menu->layoutSubcontrols();
        EXPECT_EQ(menu->dimPanel()->frame(), c.expected) << c.option;
        menu->removeFromSuperview();
    }
    // A dim control without area dims everything.
    auto flat = GXControl::control();
    flat->setFrame({10, 10, 0, 50});
    root->addSubview(flat);
    auto menu = pf::make<GXContextMenuControl>();
    root->addSubview(menu);
    menu->setFrame({0, 0, 1280, 720});
    menu->setDimControl(flat.get());
    menu->setDimOption(0);
    menu->layoutSubcontrols();
    EXPECT_EQ(menu->dimPanel()->frame(), (pf::Rect{0, 0, 1280, 720}));
}

// The content box.

TEST_F(GXContextMenuControlTest, AContentBoxPutsItsDividerAboveTheContent) {
    ui();
    auto box = pf::make<GXBoxControl>();
    box->setFrame({0, 0, 400, 100});
    auto content = GXControl::control();
    box->setContent(content);
    auto divider = pf::make<GXHorizontalDividerControl>();
    ASSERT_FLOAT_EQ(divider->recommendedHeight(), 26);
    box->setDivider(divider);
    EXPECT_EQ(box->subviews().front().get(), divider.get());
    box->setDividerSuggestedHeight(float(KRXNormFromHeight(10, kKRXReferenceResolutionScreen)));
    box->layoutSubcontrols();
    EXPECT_EQ(divider->frame(), (pf::Rect{0, 74, 400, 26}));
    EXPECT_EQ(content->frame(), (pf::Rect{0, 0, 400, 74}));

    box->setSpace(float(KRXNormFromHeight(10, kKRXReferenceResolutionScreen)));
    box->layoutSubcontrols();
    pf::Rect spaced = content->frame();
    EXPECT_NEAR(spaced.origin.x, 0, 1e-4);
    EXPECT_NEAR(spaced.origin.y, -10, 1e-4);
    EXPECT_EQ(spaced.size, (pf::Size{400, 74}));

    box->setDividerMargin(1.5f);
    EXPECT_FLOAT_EQ(box->dividerMargin(), 1);

    bool called = false;
    box->loadWithCompletionBlock([&](GXControl*) { called = true; });
    EXPECT_FALSE(box->hasPendingLoad());
    EXPECT_FALSE(called);
}
