// The floating buttons over a channel's video: which set the playback time shows, where the
// panel goes, the button's size and focus pictures, and the default focus.

#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/screens/GXPlaybackFloatingButtonControl.h"
#include "channels/screens/KRXFeedFloatingButtonPanelControl.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Animation.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controllers/GXViewController.h"
#include "ui/widgets/KRXResourceImageProxy.h"

#include <gtest/gtest.h>

namespace {

// Builds button sets from XML through the element factory and gives them to a panel, which the
// tests then drive by reporting playback times. The fixture holds on to each document and set it
// makes until the test ends.
class GXPlaybackFloatingButtonTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override { useSize(1920, 1080); }

    // A set of the XML's "floatingButtons" element with `count` buttons "b0", "b1", ...
    pf::Ref<KRXFeedVideoFloatingButtonsElement> set(double time, double duration, const std::string& position = "upRight",
                                                    int count = 2, int defaultIndex = -1) {
        // The id is the number of sets made so far in the test. Sets written in one braced list
        // are made from left to right, so the first is "s0", the second "s1", and so on.
        std::string xml = "<floatingButtons id=\"s" + std::to_string(sets.size()) + "\" presentationTime=\"" +
                          std::to_string(time) + "\" presentationDuration=\"" + std::to_string(duration) +
                          "\" position=\"" + position + "\">";
        for (int i = 0; i < count; ++i)
            xml += "<floatingButton id=\"b" + std::to_string(i) + "\"><title>Button " + std::to_string(i) +
                   "</title></floatingButton>";
        auto document = KRXXMLDocument::initWithDataError(xml + "</floatingButtons>", nullptr);
        EXPECT_TRUE(document);
        documents.push_back(document);
        auto made = pf::dynamicCast<KRXFeedVideoFloatingButtonsElement>(
            KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(), nullptr, nullptr));
        EXPECT_TRUE(made);
        // The default button is set on the element directly and is not part of the XML; -1 stands
        // for no default.
        made->setDefaultIndex(defaultIndex);
        sets.push_back(made);
        return made;
    }
    pf::Ref<KRXFeedFloatingButtonPanelControl> panelWith(std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>> given) {
        ui();
        auto panel = pf::make<KRXFeedFloatingButtonPanelControl>();
        pf::Value array = pf::Value::array();
        for (const auto& s : given) array.append(pf::Value(s));
        panel->setButtonSets(array);
        return panel;
    }
    // Sums up the panel as one string: "-" when it is hidden and has no set, and the set's
    // identifier when it is shown. The two mixed states get texts of their own, so one comparison
    // checks both visibility and current set.
    static std::string shown(const KRXFeedFloatingButtonPanelControl& panel) {
        if (panel.isHidden()) return panel.currentButtonSet() ? "hidden with a set" : "-";
        return panel.currentButtonSet() ? panel.currentButtonSet()->identifier().value_or("?") : "shown without a set";
    }

    std::vector<pf::Ref<KRXXMLDocument>> documents;
    std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>> sets;
};

TEST_F(GXPlaybackFloatingButtonTest, TheSetWhoseWindowHoldsTheTimeShows) {
    // s0: [10, 15); s1 never (no duration); s2: [20, 25).
    auto panel = panelWith({set(10, 5), set(12, 0), set(20, 5)});
    int changes = 0;
    auto center = pf::NotificationCenter::defaultCenter();
    // Observes this panel alone, so notifications from another panel would not be counted.
    auto token = center->addObserverForNameObjectQueueUsingBlock(GXPlaybackFloatingButtonPanelStateChanged, panel.get(),
                                                                 nullptr, [&](pf::Notification*) { ++changes; });
    EXPECT_EQ(shown(*panel), "-");
    // A window includes its start and excludes its end: 10 shows s0 and 15 already hides it. The
    // step at 12.5 lies past the start of s1, whose zero duration keeps it from replacing s0.
    const std::pair<double, const char*> steps[] = {
        {9.9, "-"}, {10, "s0"}, {12.5, "s0"}, {14.9, "s0"}, {15, "-"},
        // Seeking back from inside a window hides on the next update, into another shows it.
        {11, "s0"}, {5, "-"}, {21, "s2"}, {24.99, "s2"}, {25, "-"}, {100, "-"},
    };
    for (const auto& [t, expected] : steps) {
        panel->playbackElapsedTimeChanged(t);
        EXPECT_EQ(shown(*panel), expected) << "t = " << t;
    }
    // Each show and each hide reconfigured the panel once.
    EXPECT_EQ(changes, 6);
    // The block refers to the local counter, so it is removed before that counter goes away, and
    // the change of sets below is not counted.
    center->removeObserver(token.get());

    // New sets: the current one is forgotten; without sets the panel never shows.
    panel->setButtonSets(pf::Value());
    EXPECT_FALSE(panel->currentButtonSet());
    // 12 lies in the old window of s0, so a panel that had kept its former sets would show here.
    panel->playbackElapsedTimeChanged(12);
    EXPECT_TRUE(panel->isHidden());
}

TEST_F(GXPlaybackFloatingButtonTest, OverlappingWindowsShowTheLastSetAndItsFirstThreeButtons) {
    // The windows are [0, 10) and [5, 15), so both hold the time 6 and the later set in the list
    // wins. It has five buttons, of which b0 to b2 get a control.
    auto panel = panelWith({set(0, 10, "upLeft", 1), set(5, 10, "upLeft", 5)});
    panel->playbackElapsedTimeChanged(6);
    EXPECT_EQ(shown(*panel), "s1");
    ASSERT_EQ(panel->subviews().size(), 3u);
    EXPECT_EQ(panel->button3()->feedElement()->identifier(), "b2");
    EXPECT_EQ(panel->button3()->parent(), panel.get());
}

TEST_F(GXPlaybackFloatingButtonTest, ThePanelGoesInTheSetsCornerOfTheScreen) {
    const pf::Rect screen{0, 0, 1920, 1080};
    // The margin is 85 on each side and y counts from the bottom: 1920 - 85 - 368 = 1467 and 1080
    // - 85 - 75 = 920. An unknown position such as "middle" gives the origin 0, 0.
    const std::pair<const char*, pf::Point> corners[] = {
        {"upRight", {1467, 920}}, {"downLeft", {85, 85}}, {"upLeft", {85, 920}}, {"downRight", {1467, 85}}, {"middle", {0, 0}},
    };
    for (const auto& [position, origin] : corners) {
        SCOPED_TRACE(position);
        auto panel = panelWith({set(0, 10, position, 1)});
        panel->playbackElapsedTimeChanged(1);
        // The offered frame starts at 300, 300 to show that its origin has no effect on the
        // result; the corners follow from its size.
        const pf::Rect frame = panel->frameForFrame({{300, 300}, screen.size});
        EXPECT_EQ(frame.size.width, 368);
        EXPECT_EQ(frame.size.height, 75);
        EXPECT_EQ(frame.origin.x, origin.x);
        EXPECT_EQ(frame.origin.y, origin.y);
    }
    // A panel without a current set has no corner to go to and also ends up at 0.
    auto empty = panelWith({});
    EXPECT_EQ(empty->frameForFrame(screen).origin.x, 0);
}

TEST_F(GXPlaybackFloatingButtonTest, TheDefaultIndexFocusesThatButtonOfTheSet) {
    ui();
    LogCapture log{kKRXSystemLog};
    // Each pair is the default index and the button expected to have the focus, with -1 for none.
    // The set has two buttons, so 2 is the first index out of range, and it must focus nothing
    // instead of the nearest button.
    const std::pair<int, int> cases[] = {{1, 1}, {0, 0}, {-1, -1}, {2, -1}, {3, -1}};
    for (const auto& [index, focused] : cases) {
        SCOPED_TRACE(index);
        auto panel = panelWith({set(10, 5, "upRight", 2, index)});
        // The panel on screen, with the focus.
        panel->showButtons();
        auto screen = pf::make<GXViewController>();
        screen->setView(panel);
        ui().pushController(screen);
        ui().settle();
        ASSERT_TRUE(panel->isFocused());
        panel->hideButtons();
        panel->playbackElapsedTimeChanged(10);
        // Each pass adds another set to the fixture, so the expected identifier is that of the
        // newest one: "s0" in the first pass, "s4" in the last.
        ASSERT_EQ(shown(*panel), "s" + std::to_string(sets.size() - 1));
        GXControl* expected = focused == 0 ? panel->button1() : focused == 1 ? panel->button2() : nullptr;
        EXPECT_EQ(panel->focusedControl(), expected);
    }
    EXPECT_TRUE(log.contains(5, kKRXSystemLog, "Configuring 2 floating buttons from 10.000000 for 5.000000"));
}

TEST_F(GXPlaybackFloatingButtonTest, AButtonIsItsDesignSizeAndSwapsItsPicturesWhenFocused) {
    ui();
    auto button = pf::make<GXPlaybackFloatingButtonControl>();
    // Both a smaller and a much larger offer give the same answer, so the offered size neither
    // shrinks nor stretches the button.
    for (pf::Size offered : {pf::Size{10, 10}, pf::Size{1920, 1080}}) {
        EXPECT_EQ(button->sizeThatFits(offered).width, 368);
        EXPECT_EQ(button->sizeThatFits(offered).height, 75);
    }
    EXPECT_TRUE(button->acceptsFocus());
    EXPECT_TRUE(button->isAccessibilityElement());
    EXPECT_EQ(button->accessibilityTraitsList(), std::vector<std::string>{"Button"});
    const auto name = [](GXImageControl* part) {
        auto* proxy = dynamic_cast<KRXResourceImageProxy*>(part->imageProxy().get());
        return proxy ? proxy->imageName() : std::string("<none>");
    };
    EXPECT_EQ(name(button->leftImageView()), "FloatingButton-Normal-Left");
    EXPECT_EQ(name(button->centerImageView()), "FloatingButton-Normal-Tile");
    button->controlWasFocused();
    EXPECT_EQ(name(button->leftImageView()), "FloatingButton-Selected-Left");
    EXPECT_EQ(name(button->centerImageView()), "FloatingButton-Selected-Tile");
    EXPECT_EQ(name(button->rightImageView()), "FloatingButton-Selected-Right");
    button->controlWasUnfocused();
    EXPECT_EQ(name(button->rightImageView()), "FloatingButton-Normal-Right");
    // The picture swap is animated through the action for the "contents" key, a fade of a quarter
    // of a second.
    auto fade = button->rightImageView()->actions()["contents"].objectValueAs<pf::Animation>();
    ASSERT_TRUE(fade);
    EXPECT_DOUBLE_EQ(fade->duration(), 0.25);
}

// Leaves the screen size alone, unlike the fixture above, so lengths are two thirds of those at
// 1080 lines.
class GXPlaybackFloatingButton720Test : public vtest::UIHarnessTest {};

TEST_F(GXPlaybackFloatingButton720Test, SizesFollowTheScreen) {
    ui();
    auto button = pf::make<GXPlaybackFloatingButtonControl>();
    // 368 x 75 design points are 245.3 x 50 here, rounded up.
    EXPECT_EQ(button->sizeThatFits({}).width, 246);
    EXPECT_EQ(button->sizeThatFits({}).height, 50);
}

}  // namespace
