// The end-to-end hand check of the touch-pad remotes: the real main menu in the headless harness,
// the box's sharing server and the network-remote manager; the python remote, paired, asks for
// the channel and sends two "down" button frames, and the focus ends where two Down presses of
// the remote put it. The screen before and after lands in test-artifacts/.

#include "platform/prefs/PreferenceStore.h"
#include "sharing/server/KRXTapdeckManager.h"
#include "tests/sharing/RunningBox.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/core/events/GXEventTypes.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace {

using shtest::RunningBox;

class TouchpadRemoteOnTheMainMenu : public vtest::MainMenuTest {
protected:
    void TearDown() override {
        KRXTapdeckManagerInterface::setShared(nullptr);
        MainMenuTest::TearDown();
    }

    // Runs the harness until `done` holds. The sharing server answers the remote on the main
    // loop and its channel is read on the HID thread, both in real time, while the screens stand
    // on the harness's manual clock.
    bool runUntil(const std::function<bool()>& done) {
        return vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return done();
        }, 30);
    }

    // The focused control as the screenshots show it: where it stands.
    std::string focusName() {
        GXControl* focused = ui().focusedControl();
        if (!focused) return "nothing";
        pf::Rect frame = ui().pixelFrame(*focused);
        return "the control at " + std::to_string(int(frame.origin.x)) + "," +
               std::to_string(int(frame.origin.y));
    }

    void screenshot(const std::string& name) {
        std::filesystem::create_directories("test-artifacts");
        std::string message;
        EXPECT_TRUE(ui().writeScreenshot("test-artifacts/" + name, &message)) << message;
    }

    // Members, so that they outlive the harness taken down in TearDown.
    std::optional<shtest::PairedRemotes> paired;
    std::unique_ptr<RunningBox> box;
};

TEST_F(TouchpadRemoteOnTheMainMenu, TwoDownFramesMoveTheFocusAsTwoDownPressesDo) {
    if (!shtest::inFreshProcess()) return;
    paired.emplace();
    box = std::make_unique<RunningBox>(1);
    // A user who has seen the grid's editing hint: no dialog comes between the two Downs.
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", true, "com.zelto.dorvane");
    start();
    GXControl* first = ui().focusedControl();
    ASSERT_NE(first, nullptr);

    // Where two Down presses of the remote put the focus, and back.
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemoteDownButton);
    ui().settle();
    GXControl* twoDowns = ui().focusedControl();
    ASSERT_NE(twoDowns, first);
    ui().press(kGXRemoteUpButton);
    ui().press(kGXRemoteUpButton);
    ui().settle();
    ASSERT_EQ(ui().focusedControl(), first) << "focus on " << focusName();
    screenshot("touchpad-remote-before.png");

    KRXTapdeckManager::installStartupService();
    (void)KRXTapdeckManager::sharedInstance();
    RunningBox::Child python({"python3", VIMMERA_TOUCHPAD_REMOTE_SCRIPT, std::to_string(box->port), "frame:1", "frame:1"},
                             box->root.pathFor("python.out"));
    ASSERT_TRUE(runUntil([&] { return python.ended(); })) << shtest::readFile(box->root.pathFor("python.out"));
    EXPECT_EQ(python.wait(), 0) << shtest::readFile(box->root.pathFor("python.out"));
    EXPECT_TRUE(runUntil([&] { return ui().focusedControl() == twoDowns; })) << "focus on " << focusName();
    ui().settle();
    screenshot("touchpad-remote-after.png");
    EXPECT_EQ(ui().focusedControl(), twoDowns) << "focus on " << focusName();
}

}  // namespace
