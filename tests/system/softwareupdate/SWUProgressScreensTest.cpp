#include "system/softwareupdate/KRXSWUAutoApplyController.h"
#include "system/softwareupdate/KRXSWUDownloadController.h"
#include "system/softwareupdate/KRXSWUSlowUpdateRebootController.h"

#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "system/softwareupdate/KRXSWUProgressView.h"
#include "system/softwareupdate/KRXSWURedownloadController.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/system/softwareupdate/SWUModalAnswer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventClock.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"
#include "ui/controls/GXProgressBarWidget.h"

#include <algorithm>

namespace {

using pf::Value;

class SWUProgressScreensTest : public vtest::SWUModalTest {
protected:
    void SetUp() override {
        ui().captureLog({"KRXSWU"}, 6);
        ui().pushController(pf::make<GXController>());
        ui().settle();
        KRXSWUpdateDirector::setSharedForTesting(KRXSWUpdateDirector::makeForTesting(
            {[this](const std::string& event) { events.push_back(event); }, [] { return false; }, [] { return false; },
             [] { return false; }, [](const std::string&) {}}));
    }
    void TearDown() override {
        GXDialog::autoDismissAllDialogs();
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        vtest::SWUModalTest::TearDown();
    }
    void post(const char* name, Value info = Value::dictionary({})) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(info));
    }
    bool logged(const std::string& text) {
        auto lines = ui().logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.message == text; });
    }
    pf::Ref<KRXSWUAutoApplyController> pushAutoApply() {
        auto screen = KRXSWUAutoApplyController::control();
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    bool onStack(GXController* screen) {
        auto all = ui().stack().controllers();
        return std::any_of(all.begin(), all.end(), [&](const auto& c) { return c.get() == screen; });
    }

    std::vector<std::string> events;
};

TEST_F(SWUProgressScreensTest, ProgressTextsByRemainingTime) {
    struct Case {
        double seconds;
        bool queued;
        std::string text;
    };
    const Case cases[] = {
        {7199, false, "SWUpdateDownloadMinutesText"}, {7200, false, "SWUpdateDownloadHoursText"},
        {119, false, "SWUpdateDownloadOneMinuteText"}, {59.5, false, "SWUpdateDowloadLessThanOneMinuteText"},
        {-1, false, "SWUpdateDownloadEstimatingText"}, {300, true, "SWUpdateDownloadQueuedText"},
    };
    auto screen = pushAutoApply();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        post(KRXSWUProgress, Value::dictionary({{KRXSWUProgressAmountKey, 40.0},
                                                {KRXSWUProgressTimeKey, c.seconds},
                                                {KRXSWUProgressQueuedKey, c.queued}}));
        EXPECT_EQ(screen->progressView()->textControl()->text(), "SWUpdateDownloadText\n" + c.text + ".");
    }
    // The number each text is formatted with.
    const auto& keys = KRXSWUDownloadController::progressScreenKeys();
    EXPECT_EQ(KRXSWUDownloadController::timeTextFor(7199, false, true, keys).number, 119);
    EXPECT_EQ(KRXSWUDownloadController::timeTextFor(7200, false, true, keys).number, 2);

    // A finished download shows 100 % and the preparing text, and the screen stays; under it the
    // director applies without asking.
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, true}}));
    ui().settle();
    EXPECT_EQ(screen->progressView()->textControl()->text(), "SWUpdateDownloadPreparingText");
    EXPECT_EQ(screen->progressView()->progressBar()->percentage(), 100);
    EXPECT_TRUE(onStack(screen.get()));
    EXPECT_EQ(events, (std::vector<std::string>{"auto-check-fired", "start-apply"}));
}

TEST_F(SWUProgressScreensTest, ScreenLeavesWhenThereIsNothingToInstall) {
    auto screen = pushAutoApply();
    post(KRXSWUCheckFinished, Value::dictionary({{KRXSWUAvailableKey, false}, {KRXSWUCheckAutoCheckKey, true}}));
    EXPECT_EQ(screen->progressView()->textControl()->text(), "SWUpdateDownloadNoUpdatesText");
    EXPECT_TRUE(onStack(screen.get()));  // a turn later
    ui().settle();
    EXPECT_FALSE(onStack(screen.get()));

    auto failed = pushAutoApply();
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, false},
                                                    {KRXSWUFailedErrorKey, pf::Error::withDescription(KRXSWUErrorDomain, 1, "c")}}));
    ui().settle();
    EXPECT_FALSE(onStack(failed.get()));
    EXPECT_TRUE(logged("DLOAD: download failed: canceling operation."));
}

// A background check refused while the screen's own process runs comes as a started and a
// finished check with "nothing available" and code 3: the screen stays, with its text and
// progress, and cancels nothing. Any other failed check still ends it.
TEST_F(SWUProgressScreensTest, ARefusedCheckLeavesEveryProgressScreenAsItWas) {
    struct Case {
        const char* screen;
        int64_t code;
        bool stays;
    };
    const Case cases[] = {{"auto-apply", KRXSWUErrorCheckRefused, true},
                          {"re-download", KRXSWUErrorCheckRefused, true},
                          {"auto-apply", KRXSWUErrorNoModel, false},
                          {"re-download", KRXSWUErrorNoModel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + std::to_string(c.code));
        pf::Ref<KRXSWUDownloadController> screen;
        if (std::string(c.screen) == "auto-apply")
            screen = pushAutoApply();
        else
            screen = pf::make<KRXSWURedownloadController>();
        if (!onStack(screen.get())) ui().pushController(screen);
        ui().settle();
        events.clear();
        post(KRXSWUProgress, Value::dictionary({{KRXSWUProgressAmountKey, 40.0}, {KRXSWUProgressTimeKey, 600.0}}));
        std::string shown = screen->progressView()->textControl()->text();

        // As the engine posts a refused background check, one right after the other.
        Value started = Value::dictionary({{KRXSWUCheckAutoCheckKey, true}, {KRXSWURestoringKey, false}});
        Value finished = started;
        finished.setObjectForKey(pf::Error::withDescription(KRXSWUErrorDomain, c.code, "check"), KRXSWUFailedErrorKey);
        finished.setObjectForKey(false, KRXSWUAvailableKey);
        post(KRXSWUCheckStarted, started);
        post(KRXSWUCheckFinished, finished);
        ui().settle();

        EXPECT_EQ(onStack(screen.get()), c.stays);
        EXPECT_TRUE(events.empty()) << "a screen that stays or leaves for a failed check cancels nothing";
        if (c.stays) {
            EXPECT_EQ(screen->progressView()->textControl()->text(), shown);
            EXPECT_EQ(screen->progressView()->progressBar()->percentage(), 40);
            ui().stack().removeController(pf::Ref<GXController>(screen));
            ui().settle();
        }
    }
}

TEST_F(SWUProgressScreensTest, MenuCancelsUntilTheApplyStarts) {
    auto screen = pushAutoApply();
    // Menu, then the second button: the update is cancelled and the screen goes.
    answering([&] { ui().press(kGXRemoteMenuButton); }, [&] {
        EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("SWUProgressCancelConfirm"));
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
    });
    EXPECT_EQ(events, (std::vector<std::string>{"auto-check-fired", "cancel-update"}));
    EXPECT_FALSE(onStack(screen.get()));

    // Once the apply started, an open cancel dialog is dismissed and Menu is refused.
    events.clear();
    auto applying = pushAutoApply();
    answering([&] { ui().press(kGXRemoteMenuButton); }, [&] { post(KRXSWUApplyStarted); });
    EXPECT_TRUE(logged("DLOAD: Dismissed cancel dialog: apply started."));
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    EXPECT_TRUE(logged("DLOAD: Cancel request ignored during operation: already applying."));
    EXPECT_TRUE(onStack(applying.get()));
    EXPECT_EQ(events, std::vector<std::string>{"auto-check-fired"});
}

TEST_F(SWUProgressScreensTest, SlowUpdateScreenOnlyRestarts) {
    int restarts = 0;
    auto screen = KRXSWUSlowUpdateRebootController::initWithRebootBlock([&] { ++restarts; });
    // A Select made before the screen came is not taken.
    auto early = GXEvent::eventWithActionValueAtTime(kGXRemoteSelectButton, kGXEventValueButtonDown,
                                                     GXCurrentTimeInSeconds() - 1);
    ui().pushController(screen);
    ui().settle();
    EXPECT_TRUE(screen->gxEventAction(*early));
    EXPECT_EQ(restarts, 0);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), screen.get());
    EXPECT_TRUE(screen->isLabelled(kKRXSWUSlowUpdateRebootLabel));
    for (int32_t button : {kGXRemoteSelectButton, kGXRemotePlayPauseSelectButton}) {
        ui().press(button);
        ui().settle();
    }
    EXPECT_EQ(restarts, 2);
    EXPECT_TRUE(screen->attemptingToReboot());

    // Without a handler the row does nothing and shows no spinner.
    auto idle = KRXSWUSlowUpdateRebootController::initWithRebootBlock(nullptr);
    ui().pushController(idle);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_FALSE(idle->attemptingToReboot());
}

}  // namespace
