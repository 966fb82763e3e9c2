#include "channels/markupapps/KRXCarouselControllers.h"
#include "channels/markupapps/KRXShowcaseTemplateController.h"
#include "channels/markupapps/KRXShowcaseTemplateViews.h"
#include "channels/markupapps/KRXShowcaseViews.h"
#include "platform/graphics/AttributedString.h"
#include "platform/markupkit/LKElementClasses.h"
#include "tests/channels/markupapps/KRXAppTemplateTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"
#include "ui/controls/GXImageControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/widgets/KRXCarouselView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using vtest::findElement;
using vtest::markupDocument;

class KRXAppShowcaseTemplateTest : public vtest::KRXAppTemplateTest {
protected:
    void SetUp() override {
        KRXAppTemplateTest::SetUp();
        for (const char* path : {"/bg.png", "/bg2.png", "/p.png"}) art.serve(path, vtest::markedPNG(32, 18));
    }
    // A showcase with items of those auto-highlight identifiers ("" for none).
    std::string showcase(const std::string& mode, const std::vector<std::string>& items, const std::string& background = "",
                         const std::string& itemBody = "<title>T</title><description>D</description>") {
        std::string body;
        for (const auto& id : items)
            body += "<lockup" + (id.empty() ? std::string() : " autoHighlight=\"" + id + "\"") + "><img src=\"" +
                    art.url("/p.png") + "\" width=\"400\" height=\"225\"/>" + itemBody + "</lockup>";
        std::string backgroundElement = background.empty() ? "" : "<background><img src=\"" + art.url(background) + "\"/></background>";
        return "<showcaseTemplate mode=\"" + mode + "\">" + backgroundElement +
               "<documentBanner><title>Banner</title></documentBanner><carousel>" + body + "</carousel></showcaseTemplate>";
    }
    pf::Ref<KRXShowcaseTemplateController> screenFor(const std::string& body,
                                                     const pf::Ref<KRXShowcaseTemplateController>& current = nullptr) {
        document = markupDocument(body);
        return pf::dynamicCast<KRXShowcaseTemplateController>(control(findElement(document, "showcaseTemplate"), current));
    }
    void showScreen(const pf::Ref<KRXShowcaseTemplateController>& screen) {
        show(screen->view());
        ui().clearRecords();
    }
    bool press(KRXShowcaseTemplateController& screen, GXControl& control, int32_t action, int32_t value = 1) {
        auto event = GXEvent::eventWithActionValue(action, value);
        return screen.gxEventActionWithControl(*event, control);
    }
    bool select(KRXShowcaseTemplateController& screen) {
        return screen._handleDefaultActionForAppEventWithControl(kKRXAppEventSelect, *carouselOf(screen));
    }
    static KRXCarouselView* carouselOf(const KRXShowcaseTemplateController& screen) {
        return screen.modeContexts()[screen.currentModeIndex()]->showcaseView()->carouselView();
    }
    static KRXShowcaseTemplateOneupView* oneupOf(const KRXShowcaseTemplateController& screen) {
        return dynamic_cast<KRXShowcaseTemplateOneupView*>(screen.modeContexts()[screen.currentModeIndex()]->showcaseView().get());
    }
    static std::string overlayName(const KRXShowcaseTemplateController& screen) {
        auto* oneup = oneupOf(screen);
        return oneup && oneup->descriptionOverlayView() ? oneup->descriptionOverlayView()->name() : "";
    }

    vtest::ArtServer art;
};

TEST_F(KRXAppShowcaseTemplateTest, CoverflowAloneHasNoContainerAndNoModeSwitch) {
    auto screen = screenFor(showcase("showcase", {"", "", ""}));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->modeContexts().size(), 1u);
    EXPECT_FALSE(screen->containerView());
    EXPECT_FALSE(screen->transitioningController());
    EXPECT_EQ(screen->view().get(), screen->modeContexts()[0]->showcaseView().get());
    EXPECT_TRUE(dynamic_cast<KRXShowcaseTemplateCoverflowView*>(screen->view().get()));
    showScreen(screen);
    EXPECT_FALSE(select(*screen));
    EXPECT_FALSE(press(*screen, *carouselOf(*screen), kGXRemoteMenuButton));
    EXPECT_FALSE(press(*screen, *screen->view(), kGXRemoteMenuButton));
    EXPECT_TRUE(ui().soundsPlayed().empty());
    // The coverflow shows the selected item's title and description under the carousel.
    auto* coverflow = dynamic_cast<KRXShowcaseTemplateCoverflowView*>(screen->view().get());
    auto* description = dynamic_cast<KRXShowcaseDescriptionView*>(coverflow->descriptionView());
    ASSERT_TRUE(description);
    EXPECT_EQ(description->title()->string(), "T");
    EXPECT_EQ(coverflow->headerView()->accessibilityLabel().empty(), false);
}

TEST_F(KRXAppShowcaseTemplateTest, SelectStepsForwardMenuBackAndTransitionsSwallowPresses) {
    auto screen = screenFor(showcase("showcase oneup", {"", "", ""}));
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->containerView());
    ASSERT_TRUE(screen->transitioningController());
    EXPECT_EQ(screen->view().get(), screen->containerView());
    showScreen(screen);
    auto& container = *screen->containerView();
    // Menu in coverflow goes on to the hosting screens.
    EXPECT_FALSE(press(*screen, container, kGXRemoteMenuButton));

    EXPECT_TRUE(select(*screen));
    EXPECT_EQ(screen->currentModeIndex(), 1u);
    ASSERT_TRUE(screen->transitioningController()->isInTransition());
    struct Case {
        int32_t action;
        bool handled;
        std::vector<int32_t> sounds;
    } during[] = {
        {kGXRemoteMenuButton, true, {1, 17}},
        {kGXRemoteTopMenuButton, false, {1, 17}},
        {kGXRemoteDownButton, true, {1, 17}},
        {kGXRemotePlayPauseSelectButton, true, {1, 17}},
    };
    for (const auto& c : during) {
        SCOPED_TRACE(c.action);
        EXPECT_EQ(press(*screen, container, c.action), c.handled);
        EXPECT_EQ(screen->currentModeIndex(), 1u);
        EXPECT_EQ(ui().soundsPlayed(), c.sounds);
    }
    ui().settle();
    EXPECT_FALSE(screen->transitioningController()->isInTransition());
    ASSERT_EQ(container.subviews().size(), 1u);
    EXPECT_EQ(container.subviews()[0].get(), screen->modeContexts()[1]->showcaseView().get());
    // Arriving in one-up puts up the hint.
    EXPECT_EQ(overlayName(*screen), "OneupDescriptiveText");
    EXPECT_FLOAT_EQ(oneupOf(*screen)->descriptionOverlayDuration(), 8);
    EXPECT_FALSE(select(*screen));  // the last mode

    EXPECT_TRUE(press(*screen, container, kGXRemoteMenuButton));
    EXPECT_EQ(screen->currentModeIndex(), 0u);
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1, 17, 2}));
    // Back in coverflow while still moving: Menu goes on, the rest waits.
    ASSERT_TRUE(screen->transitioningController()->isInTransition());
    EXPECT_FALSE(press(*screen, container, kGXRemoteMenuButton));
    EXPECT_TRUE(press(*screen, container, kGXRemoteRightButton));
    ui().settle();
    EXPECT_FALSE(press(*screen, container, kGXRemoteMenuButton));
}

TEST_F(KRXAppShowcaseTemplateTest, AnUpdateKeepsModeCarouselsAndTheClampedSelection) {
    auto screen = screenFor(showcase("showcase oneup", {"", "", "", ""}));
    ASSERT_TRUE(screen);
    showScreen(screen);
    ASSERT_TRUE(select(*screen));
    ui().settle();
    // The carousel follows the screen's selection, and a press in the carousel moves it back.
    screen->setSelectedIndex(3);
    ui().runUntilIdle();
    EXPECT_EQ(carouselOf(*screen)->selectedIndex(), 3);
    ui().press(kGXRemoteLeftButton);
    ui().settle();
    EXPECT_EQ(screen->selectedIndex(), 2u);
    screen->setSelectedIndex(3);
    auto coverflow = screen->modeContexts()[0]->carouselControl();
    auto oneup = screen->modeContexts()[1]->carouselControl();

    EXPECT_EQ(screenFor(showcase("showcase oneup", {"", ""}), screen), screen);
    EXPECT_EQ(screen->currentModeIndex(), 1u);
    EXPECT_EQ(screen->modeContexts()[0]->carouselControl(), coverflow);
    EXPECT_EQ(screen->modeContexts()[1]->carouselControl(), oneup);
    EXPECT_EQ(screen->selectedIndex(), 1u);
    EXPECT_EQ(screen->items().size(), 2u);
    // The mode is found by its layout: with one-up first it stays one-up, now at index 0.
    screenFor(showcase("oneup showcase", {"", ""}), screen);
    EXPECT_EQ(screen->currentModeIndex(), 0u);
    EXPECT_EQ(screen->modeContexts()[0]->carouselControl(), oneup);
}

TEST_F(KRXAppShowcaseTemplateTest, OnlyTheFirstAutoHighlightCountsAndOnlyWhenItChanges) {
    struct Case {
        std::vector<std::string> ids;
        uint32_t selectedBefore, selectedAfter;
    } cases[] = {
        {{"", "a", "b"}, 0, 1},   // the first identified item decides
        {{"", "a", "b"}, 2, 2},   // unchanged: the selection stays
        {{"", "", "c"}, 0, 2},    // a new identifier moves it
        {{"", "", ""}, 1, 1},
    };
    auto screen = screenFor(showcase("showcase", {"", "", ""}));
    ASSERT_TRUE(screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedAfter);
        screen->setSelectedIndex(c.selectedBefore);
        screenFor(showcase("showcase", c.ids), screen);
        EXPECT_EQ(screen->selectedIndex(), c.selectedAfter);
        EXPECT_EQ(carouselOf(*screen)->selectedIndex(), int32_t(c.selectedAfter));
    }
    // The carousel stands for the selected item, whose highlight the script hears.
    screen->setSelectedIndex(2);
    EXPECT_EQ(carouselOf(*screen)->object().objectValueAs<LKViewElement>(), screen->items()[2]);
}

TEST_F(KRXAppShowcaseTemplateTest, FactoryMakesAndReusesTheScreen) {
    auto screen = screenFor(showcase("showcase", {""}));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screenFor(showcase("showcase", {""}), screen), screen);
    auto stack = pf::make<GXControl>();
    EXPECT_TRUE(pf::dynamicCast<KRXShowcaseTemplateController>(control(findElement(document, "showcaseTemplate"), stack)));
}

TEST_F(KRXAppShowcaseTemplateTest, ADisabledShowcaseTakesNoFocusAndShowsNoHint) {
    auto screen = screenFor("<showcaseTemplate mode=\"oneup showcase\" disabled=\"true\"><carousel><lockup><title>T</title>"
                            "</lockup></carousel></showcaseTemplate>");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->isDisabled());
    for (const auto& context : screen->modeContexts()) EXPECT_FALSE(context->showcaseView()->acceptsFocus());
    showScreen(screen);
    EXPECT_EQ(overlayName(*screen), "");
}

TEST_F(KRXAppShowcaseTemplateTest, TheCoverflowDescriptionFollowsTheSelection) {
    auto screen = screenFor(showcase("showcase", {"", ""}, "", "<title></title>"));
    ASSERT_TRUE(screen);
    auto* coverflow = dynamic_cast<KRXShowcaseTemplateCoverflowView*>(screen->view().get());
    EXPECT_FALSE(coverflow->descriptionView());  // nothing to say
    screen = screenFor("<showcaseTemplate><carousel><lockup><title>A</title></lockup><lockup><title>B</title>"
                       "<description maxLines=\"2\">Text</description></lockup></carousel></showcaseTemplate>");
    showScreen(screen);
    screen->setSelectedIndex(1);
    coverflow = dynamic_cast<KRXShowcaseTemplateCoverflowView*>(screen->view().get());
    auto* description = dynamic_cast<KRXShowcaseDescriptionView*>(coverflow->descriptionView());
    ASSERT_TRUE(description);
    EXPECT_EQ(description->title()->string(), "B");
    EXPECT_EQ(description->maxDescriptionLines(), 2);
}

TEST_F(KRXAppShowcaseTemplateTest, DownInOneupTogglesTheCaption) {
    struct Case {
        const char* itemBody;
        int items;
        bool caption;
    } cases[] = {{"<title>T</title><description>D</description>", 2, true}, {"<title></title>", 2, false}, {"", 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.itemBody);
        auto screen = screenFor(showcase("oneup", std::vector<std::string>(size_t(c.items)), "", c.itemBody));
        ASSERT_TRUE(screen);
        showScreen(screen);
        EXPECT_EQ(overlayName(*screen), "OneupDescriptiveText");
        auto& carousel = *carouselOf(*screen);
        EXPECT_FALSE(press(*screen, carousel, kGXRemoteDownButton, 0));  // a release does nothing
        EXPECT_TRUE(press(*screen, carousel, kGXRemoteDownButton));
        if (!c.caption) {
            EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{18});
            EXPECT_EQ(overlayName(*screen), "");
            ui().stack()._removeAllControllersForTesting();
            continue;
        }
        EXPECT_EQ(overlayName(*screen), "ShowcaseDescription");
        EXPECT_FLOAT_EQ(oneupOf(*screen)->descriptionOverlayDuration(), 15);
        // While it shows, a new selection brings the new item's caption.
        GXControl* first = oneupOf(*screen)->descriptionOverlayView();
        screen->setSelectedIndex(1);
        EXPECT_EQ(overlayName(*screen), "ShowcaseDescription");
        EXPECT_NE(oneupOf(*screen)->descriptionOverlayView(), first);
        EXPECT_TRUE(press(*screen, carousel, kGXRemoteTouchDown));
        EXPECT_EQ(overlayName(*screen), "");
        EXPECT_TRUE(ui().soundsPlayed().empty());
        ui().stack()._removeAllControllersForTesting();
    }
}

TEST_F(KRXAppShowcaseTemplateTest, TheLoadWaitsForTheBackgroundAndCompletesOnce) {
    art.hold("/slow.png");
    art.remove("/p.png");
    struct Case {
        const char* name;
        std::string then;  // the background of the update that follows, "" for none
        bool completesAtUpdate;
    } cases[] = {
        {"new picture arrives", "/bg2.png", false},
        {"new picture fails", "/missing.png", false},
        {"no picture left", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = screenFor(showcase("showcase", {""}, "/slow.png"));
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->backgroundImageProxy());
        int loads = 0;
        screen->loadWithCompletion([&] { ++loads; });
        EXPECT_EQ(loads, 0);
        ASSERT_TRUE(spinUntil([&] { return art.requestsFor("/slow.png") >= 1; }));
        EXPECT_EQ(loads, 0);

        screenFor(showcase("showcase", {""}, c.then), screen);
        EXPECT_EQ(loads, c.completesAtUpdate ? 1 : 0);
        if (!c.completesAtUpdate) {
            ASSERT_TRUE(spinUntil([&] { return loads == 1; }));
            auto* coverflow = dynamic_cast<KRXShowcaseTemplateCoverflowView*>(screen->view().get());
            EXPECT_EQ(coverflow->backgroundImageView() != nullptr, c.then == "/bg2.png");
        }
        EXPECT_FALSE(screen->backgroundImageProxy());
        ui().runUntilIdle();
        EXPECT_EQ(loads, 1);
    }
    // A picture in the cache already shows at once and the load does not wait.
    auto cached = screenFor(showcase("showcase", {""}, "/bg2.png"));
    EXPECT_FALSE(cached->backgroundImageProxy());
    int loads = 0;
    cached->loadWithCompletion([&] { ++loads; });
    EXPECT_EQ(loads, 1);
    EXPECT_TRUE(dynamic_cast<KRXShowcaseTemplateCoverflowView*>(cached->view().get())->backgroundImageView());
}

}  // namespace
