/*
 * Checks when the visualizer speaks the elapsed time after a skip. The skip has to come from its
 * own player, and the control has to hold the focus and be active on its screen; each condition is
 * broken in turn. The fixture installs a recording voice as the shared one, so what was spoken can
 * be read back as a list.
 */
#include "media/player/GXAudioVisualizerControl.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/RecordingSayline.h"
#include "ui/controllers/GXContentController.h"
#include "ui/core/foundation/StringGXAdditions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A playback screen with the visualizer and a second control the focus can move to.
class GXAudioVisualizerControlTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        sayline->setEnabled(true);
        GXSayline::setShared(sayline);
        visualizer->setAcceptsFocus(true);
        visualizer->setFrame({0, 0, 1280, 600});
        visualizer->setPlayer(player);
        other->setAcceptsFocus(true);
        other->setFrame({0, 600, 1280, 120});
        screen->addSubview(visualizer);
        screen->addSubview(other);
        // Set before the screen is pushed, so that the visualizer starts out with the focus.
        screen->setDefaultFocus(visualizer.get());
        ui().pushController(screen);
        ui().settle();
    }
    void TearDown() override {
        // The voice is shared by the whole process, so it is withdrawn before the harness is taken
        // down.
        GXSayline::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    void skip(GXMediaPlayer* skipped) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerTimeSkipped, skipped);
    }

    MainStackScope stack;
    pf::Ref<RecordingSayline> sayline = pf::make<RecordingSayline>();
    pf::Ref<ScriptedPlayer> player = pf::make<ScriptedPlayer>();
    pf::Ref<GXAudioVisualizerControl> visualizer = pf::make<GXAudioVisualizerControl>();
    pf::Ref<GXControl> other = GXControl::control();
    pf::Ref<GXContentController> screen = pf::make<GXContentController>();
};

TEST_F(GXAudioVisualizerControlTest, ASkipOfItsPlayerIsSpokenWhileItHoldsTheFocus) {
    ASSERT_EQ(ui().focusedControl(), visualizer.get());
    // The fraction is dropped, not rounded: 65.9 is spoken as the time for 65 seconds.
    player->elapsed = 65.9;
    skip(player.get());
    // A skip of some other player, which must add nothing to the list.
    skip(pf::make<ScriptedPlayer>().get());
    EXPECT_EQ(sayline->spoken, (std::vector<std::string>{timeStringForSeconds(65)}));

    screen->setFocusedControl(other.get());
    ASSERT_EQ(ui().focusedControl(), other.get());
    skip(player.get());
    EXPECT_EQ(sayline->spoken.size(), 1u);

    // Off its screen it hears nothing.
    screen->setFocusedControl(visualizer.get());
    ASSERT_EQ(ui().focusedControl(), visualizer.get());
    visualizer->controlWasDeactivated();
    skip(player.get());
    EXPECT_EQ(sayline->spoken.size(), 1u);
}

}  // namespace
