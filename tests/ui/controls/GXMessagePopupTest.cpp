/*
 * Drives the content of a message pop-up through its layout, its remote-control events and the
 * replacement of its buttons. popUp() builds a pop-up that is already laid out, and send() hands
 * it events directly, without going through focus. Presses count only after controlWasActivated()
 * and once the minimum display time has run out, so the tests that expect a choice activate the
 * content first.
 */
#include "ui/controls/GXMessagePopupOptionContentControl.h"

#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXMessageButton.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

using testing::ElementsAre;

namespace {

// Lays the pop-up out in a 600 x 500 frame, which the expected positions below rely on. The
// secondary text is set but empty.
pf::Ref<GXMessagePopupOptionContentControl> popUp(std::vector<std::string> buttons) {
    auto content = GXMessagePopupOptionContentControl::control();
    content->setTitle("Are you still listening?");
    content->setPrimaryText("The station pauses otherwise.");
    content->setSecondaryText("");
    content->setButtonTitles(std::move(buttons));
    content->setFrame({0, 0, 600, 500});
    content->layoutSubcontrols();
    return content;
}

// Returns true when the content took the event and false when the event is left for others.
bool send(GXControl& control, int32_t action, int32_t value = kGXEventValueButtonDown) {
    auto event = GXEvent::eventWithActionValue(action, value);
    return control.gxEventAction(*event);
}

class GXMessagePopupTest : public vtest::UIHarnessTest {};
class GXMessagePopupLayoutTest : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {};

}  // namespace

TEST_P(GXMessagePopupLayoutTest, TextsAndButtonsStackWithScreenGaps) {
    const int lines = GetParam();
    // For 720 the harness keeps its default size; another size has to be set before ui() starts
    // it.
    if (lines == 1080) useSize(1920, 1080);
    ui();
    const double g = lines == 1080 ? 32 : 21, G = lines == 1080 ? 64 : 42;
    auto content = popUp({"Keep listening", "Stop", "A much longer button title"});
    pf::Rect title = content->titleTextControl()->frame();
    // The y axis points up, so the title touches the top at 500 and the items below it have
    // smaller origins.
    EXPECT_DOUBLE_EQ(title.maxY(), 500);
    const auto& subviews = content->subviews();
    pf::Rect primary = subviews[1]->frame();
    pf::Rect secondary = subviews[2]->frame();
    EXPECT_DOUBLE_EQ(title.origin.y - primary.maxY(), g);
    // The empty secondary text still holds a place in the stack, with the gap g above it and G
    // below.
    EXPECT_DOUBLE_EQ(primary.origin.y - secondary.maxY(), g);
    const auto& buttons = content->buttons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_DOUBLE_EQ(secondary.origin.y - buttons[0]->frame().maxY(), G);
    // The buttons share the width of the widest one and are centred on x = 300, the middle of the
    // frame.
    double widest = 0;
    for (const auto& b : buttons) widest = std::max(widest, b->sizeThatFits({600, 500}).width);
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_DOUBLE_EQ(buttons[i]->frame().size.width, widest) << i;
        EXPECT_NEAR(buttons[i]->frame().origin.x + widest / 2, 300, 1) << i;
        if (i > 0) {
            EXPECT_DOUBLE_EQ(buttons[i - 1]->frame().origin.y - buttons[i]->frame().maxY(), g) << i;
        }
    }
    // The fitting height runs from the top of the title to the bottom of the last button, with no
    // margin added.
    EXPECT_EQ(content->sizeThatFits({600, 500}).height, 500 - buttons.back()->frame().origin.y);
}

INSTANTIATE_TEST_SUITE_P(Screens, GXMessagePopupLayoutTest, testing::Values(720, 1080));

TEST_F(GXMessagePopupTest, ButtonsMoveWithSoundsAndReportTheChoice) {
    ui();
    auto content = popUp({"One", "Two"});
    std::vector<uint32_t> chosen;
    content->setActionHandler([&](GXMessagePopupOptionContentControl&, uint32_t index) { chosen.push_back(index); });
    // Before it is shown every press is swallowed.
    EXPECT_TRUE(send(*content, kGXRemotePlayPauseSelectButton));
    EXPECT_TRUE(chosen.empty());
    content->controlWasActivated();

    ui().clearRecords();
    // A move plays 15 and a stop at either end plays 17. Down goes from 0 to 1 (15), Down again is
    // stopped (17), the repeated touch is taken in silence, and the two Ups mirror this. The
    // release is not handled.
    EXPECT_TRUE(send(*content, kGXRemoteDownButton));
    EXPECT_EQ(content->selectedButtonIndex(), 1u);
    EXPECT_TRUE(send(*content, kGXRemoteDownButton));
    EXPECT_TRUE(send(*content, kGXRemoteTouchDown, kGXEventValueRepeat));
    EXPECT_EQ(content->selectedButtonIndex(), 1u);
    EXPECT_TRUE(send(*content, kGXRemoteUpButton));
    EXPECT_TRUE(send(*content, kGXRemoteUpButton));
    EXPECT_FALSE(send(*content, kGXRemoteUpButton, kGXEventValueButtonUp));
    ui().runUntilIdle();
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(15, 17, 15, 17));

    ui().clearRecords();
    EXPECT_TRUE(send(*content, kGXRemotePlayPauseSelectButton));
    // This action is not handled here, so it adds neither a choice nor a sound. Menu reports
    // 2147483647, the largest int32_t, in place of a button index.
    EXPECT_FALSE(send(*content, kGXRemoteSelectButton));
    EXPECT_TRUE(send(*content, kGXRemoteMenuButton));
    ui().runUntilIdle();
    EXPECT_THAT(chosen, ElementsAre(0u, 2147483647u));
    EXPECT_THAT(ui().soundsPlayed(), ElementsAre(1, 2));

    // Without a handler the choice goes on to the pop-up's frame.
    content->setActionHandler(nullptr);
    EXPECT_FALSE(send(*content, kGXRemoteMenuButton));
}

TEST_F(GXMessagePopupTest, PressesWithinTheMinimumDisplayTimeAreSwallowed) {
    ui();
    auto content = popUp({"One"});
    int calls = 0;
    content->setActionHandler([&](GXMessagePopupOptionContentControl&, uint32_t) { ++calls; });
    content->setMinimumDisplayTimeInterval(1.0);
    content->controlWasActivated();
    ui().advance(0.5);
    EXPECT_TRUE(send(*content, kGXRemotePlayPauseSelectButton));
    EXPECT_EQ(calls, 0);
    // 0.5 + 0.6 = 1.1 seconds is past the one-second minimum, so the same press now counts.
    ui().advance(0.6);
    EXPECT_TRUE(send(*content, kGXRemotePlayPauseSelectButton));
    EXPECT_EQ(calls, 1);
}

TEST_F(GXMessagePopupTest, NewButtonTitlesReplaceTheButtonsAndKeepTheIndex) {
    ui();
    auto content = popUp({"One", "Two", "Three"});
    content->controlWasActivated();
    content->setSelectedButtonIndex(2);
    auto before = content->buttons();
    content->setButtonTitles({"Only"});
    ASSERT_EQ(content->buttons().size(), 1u);
    EXPECT_NE(content->buttons()[0], before[0]);
    // The index is not clamped: 2 stays selected although one button is left.
    EXPECT_EQ(content->selectedButtonIndex(), 2u);
    EXPECT_EQ(content->accessibilityControls().count(), 1);
}
