/*
 * Exercises the screen that changes the television's display mode and goes back or moves on unless
 * someone confirms. It runs as a recovery that cycles through a list of modes, as a trial of one
 * mode, and as a dialog that a notification starts. The fixture swaps in a display with three
 * modes; the tests then advance the harness clock, press keys and compare the display's mode, the
 * sounds, the log and the outcome that the completion block stores. An empty outcome means the
 * screen has not finished. The main display and its chosen mode are shared state, so the fixture
 * restores them after each test.
 */
#include "settings/setup/KRXBSRController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/setup/KRXBSRLayer.h"
#include "settings/setup/KRXBSRManager.h"
#include "settings/setup/KRXBSRManagerInterface.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXStatusAlertControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXViewController.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXHIDSystemClientInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr int32_t kModeChangeSound = 16;

// The status light as the receiver is told it.
class RecordingReceiver final : public KRXHIDSystemClientInterface {
public:
    // Registers itself as the shared client for as long as it lives, so it has to exist before the
    // code that sets the light runs.
    RecordingReceiver() { setShared(this); }
    ~RecordingReceiver() override { setShared(nullptr); }
    std::string mcuVersion() override { return "01.02"; }
    void setSILState_On() override { light.push_back("on"); }
    void setSILState_Starting() override { light.push_back("starting"); }
    std::vector<std::string> light;
};

struct Outcome {
    int64_t result = -1;
    std::string mode;  // "none" when no mode came
};

// Three television modes, all shown at the 1280 x 720 interface size, on a display of the test's
// own that the shared display manager drives while the test runs.
class KRXBSRTest : public vtest::UIHarnessTest {
protected:
    // Keeps the old main display before replacing it, then picks out the test modes. The tests
    // rely on m1, m2 and m3 being 720p, 576p and 480p in that order.
    void SetUp() override {
        // A screen below, as the menus are below the recovery in the program.
        ui().pushController(pf::make<GXViewController>());
        ui().captureLog({"GXLog", kKRXSystemLog}, 5);
        previousDisplay = PFDisplay::mainDisplay();
        display = pf::make<PFDisplay>(PFDisplay::parseModes("1280x720,720x576,720x480"),
                                      std::vector<pf::Ref<PFDisplayMode>>{});
        display->setUniqueId("BSR-TEST-TV");
        useDisplay(display);
        // The manager may offer a size at more than one refresh rate; keeping those at 60 leaves
        // one entry for each size.
        for (auto& mode : manager()->allPotentialModes())
            if (mode->refreshRate() == 60) modes.push_back(mode);
        ASSERT_EQ(modes.size(), 3u);
        m1 = modes[0];  // 720p
        m2 = modes[1];  // 576p
        m3 = modes[2];  // 480p
    }
    // The mode goes back to automatic while the test display is still in place, so that no
    // hand-set mode carries over to the next test. The harness is torn down last because
    // useDisplay still runs its loop.
    void TearDown() override {
        (void)manager()->setCurrentModeToAuto();
        useDisplay(previousDisplay);
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<GXDisplayManager> manager() { return GXDisplayManager::sharedInstance(); }
    // The manager keeps its own display and its own list of modes, so both are renewed after the
    // main display changes. Running until idle lets the work this queues finish before the test
    // looks at anything.
    void useDisplay(pf::Ref<PFDisplay> next) {
        PFDisplay::setMainDisplay(next);
        manager()->_setDisplay(next);
        manager()->_computeAllModesForDisplay();
        ui().runUntilIdle();
    }
    // Asks the display and not the manager, so the tests see the mode that really reached the
    // television.
    std::string shownMode() const {
        auto* current = display->currentMode();
        return current ? std::to_string(current->width()) + "x" + std::to_string(current->height()) : "none";
    }
    static std::string sizeOf(const GXDisplayMode& mode) {
        return std::to_string(mode.width()) + "x" + std::to_string(mode.height());
    }
    // Into the fixture, which outlives a screen the harness takes down as the test ends.
    KRXBSRController::CompletionBlock recordInto(std::optional<Outcome>& into) {
        return [&into](int64_t result, pf::Ref<GXDisplayMode> mode) { into = Outcome{result, mode ? sizeOf(*mode) : "none"}; };
    }
    // Makes a recovery screen whose result goes into the outcome field, and returns once the first
    // mode has had its chance to be set.
    pf::Ref<KRXBSRController> pushRecovery(std::vector<pf::Ref<GXDisplayMode>> list) {
        auto screen = pf::make<KRXBSRController>(std::move(list), KRXBSRController::kSelectionKindRecovery, true,
                                                 recordInto(outcome));
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }
    // Uses the factory for a change of resolution, which gives a screen with Cancel in its first
    // row where the recovery has Next.
    pf::Ref<KRXBSRController> pushTrial(std::vector<pf::Ref<GXDisplayMode>> list) {
        auto screen = KRXBSRController::controllerForChangingToResolutionWithCompletionBlock(std::move(list),
                                                                                             recordInto(outcome));
        ui().pushController(screen);
        ui().runUntilIdle();
        return screen;
    }
    // Counts from the last clearRecords, so a test that wants the sounds of one step clears the
    // records or takes a count before it.
    size_t soundCount(int32_t sound) {
        auto sounds = ui().soundsPlayed();
        return size_t(std::count(sounds.begin(), sounds.end(), sound));
    }
    // The whole message has to match, not a part of it.
    bool logged(const std::string& message) {
        for (const auto& line : ui().logLines())
            if (line.message == message) return true;
        return false;
    }
    bool onStack(const GXController& screen) {
        for (auto& controller : ui().stack().controllers())
            if (controller.get() == &screen) return true;
        return false;
    }
    // The alert is the first subview of the pop-up panel. Null means that there is no panel, that
    // it is empty, or that it shows something else.
    GXStatusAlertControl* statusAlert() const {
        auto* panel = GXPopUpManager::sharedInstance()->panel();
        if (!panel || panel->subviews().empty()) return nullptr;
        return dynamic_cast<GXStatusAlertControl*>(panel->subviews()[0].get());
    }

    std::optional<Outcome> outcome;
    pf::Ref<PFDisplay> previousDisplay;
    pf::Ref<PFDisplay> display;
    std::vector<pf::Ref<GXDisplayMode>> modes;
    pf::Ref<GXDisplayMode> m1, m2, m3;
};

}  // namespace

TEST_F(KRXBSRTest, RecoveryTriesTheCurrentModeFirstAndTheOthers23SecondsApart) {
    // Makes 576p current, so the recovery has to begin there although 720p leads the list it is
    // given. The order becomes 576p, 720p, 480p.
    ASSERT_TRUE(manager()->setUserPreferredMode(*m2));
    auto screen = pushRecovery({m1, m2, m3});

    EXPECT_EQ(shownMode(), "720x576");
    EXPECT_EQ(soundCount(kModeChangeSound), 1u);
    EXPECT_TRUE(logged("BSR: attempting to switch to mode " + m2->description()));
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue("BSRHasRunFirstTime", false));
    // The content comes up after two seconds; the list holds Next, OK and the three modes.
    EXPECT_TRUE(screen->bsrControl()->isHidden());
    ui().advance(2);
    EXPECT_FALSE(screen->bsrControl()->isHidden());
    EXPECT_FALSE(screen->list()->isHidden());
    ASSERT_EQ(screen->itemCount(), 5);
    EXPECT_EQ(screen->titleForRow(0), "Next");
    EXPECT_EQ(screen->titleForRow(1), "OK");
    EXPECT_EQ(screen->titleForRow(2), "576p60");
    EXPECT_EQ(screen->titleForRow(3), "720p60");
    // The mode shown carries the check mark.
    auto shown = screen->itemForRow(2), other = screen->itemForRow(3);
    ASSERT_TRUE(dynamic_cast<GXMenuItem*>(shown.get()) && dynamic_cast<GXMenuItem*>(other.get()));
    EXPECT_EQ(static_cast<GXMenuItem*>(shown.get())->accessories(), std::set<int32_t>{21});
    EXPECT_TRUE(static_cast<GXMenuItem*>(other.get())->accessories().empty());

    // With the two seconds above this makes 22.9, just short of the 23-second change; the next 0.2
    // takes it to 23.1.
    ui().advance(20.9);
    EXPECT_EQ(shownMode(), "720x576");
    ui().advance(0.2);
    EXPECT_EQ(shownMode(), "1280x720");
    EXPECT_EQ(soundCount(kModeChangeSound), 2u);
    ui().advance(23);
    EXPECT_EQ(shownMode(), "720x480");
    EXPECT_EQ(soundCount(kModeChangeSound), 3u);

    // Another key starts the count again; Right moves on within a second.
    ui().advance(5);
    ui().press(kGXRemoteUpButton);
    // Five seconds of this mode had already passed, so without a fresh start the count would be
    // well below 22.
    EXPECT_EQ(screen->secondsLeftBeforeNextDisplayMode(), 22);
    ui().press(kGXRemoteRightButton);
    ui().advance(1);
    EXPECT_EQ(shownMode(), "720x576");  // the end of the list: the failure sounds, then the first again
    EXPECT_TRUE(logged("BSR: No display modes selected, start again"));
    EXPECT_EQ(screen->numberOfBSRAttempts(), 1);
    EXPECT_FALSE(outcome);
    // The failure's second sound comes half a second after its first, while the next mode shows.
    size_t sounded = soundCount(kModeChangeSound);
    ui().advance(0.6);
    EXPECT_EQ(soundCount(kModeChangeSound), sounded + 1);
}

TEST_F(KRXBSRTest, TenPassesEndTheRecoveryWithTheStartingModeBack) {
    ASSERT_TRUE(manager()->setUserPreferredMode(*m2));
    auto screen = pushRecovery({m1, m2, m3});
    // Ten passes over three modes at 23 seconds each take 690 seconds. This stops half a second
    // before the end, and the 0.6 below goes just past it.
    ui().advance(689.5);
    EXPECT_TRUE(onStack(*screen));
    EXPECT_FALSE(outcome);
    ui().advance(0.6);
    EXPECT_FALSE(onStack(*screen));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, kKRXBSRResultRestored);
    EXPECT_EQ(outcome->mode, "none");
    EXPECT_EQ(shownMode(), "720x576");
    // The starting mode had been set by hand, and it comes back as such and not as the automatic
    // mode.
    EXPECT_FALSE(manager()->currentModeIsAuto());
    // The count goes up when a new pass begins. The end of the tenth pass closes the screen
    // instead of starting another, so it stays at 9.
    EXPECT_EQ(screen->numberOfBSRAttempts(), 9);
    // The failure sounds a second time after the screen has gone.
    size_t sounded = soundCount(kModeChangeSound);
    ui().advance(0.6);
    EXPECT_EQ(soundCount(kModeChangeSound), sounded + 1);
}

TEST_F(KRXBSRTest, ChoosingRowsAcceptsOrMovesToTheChosenMode) {
    // No mode was set by hand here, so 720p is current and comes first. After Next and OK the
    // modes fill rows 2 to 4, which puts 480p in row 4.
    auto screen = pushRecovery({m1, m2, m3});
    EXPECT_EQ(shownMode(), "1280x720");
    ui().advance(2);
    // The row of another mode: set within a second, with a fresh countdown.
    screen->setSelectedItem(4);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().advance(1);
    EXPECT_EQ(shownMode(), "720x480");
    // More than two seconds had gone from the first mode's countdown, so a full count shows that
    // it began again with the chosen mode.
    EXPECT_EQ(screen->secondsLeftBeforeNextDisplayMode(), KRXBSRController::kCountdownSeconds);
    // OK keeps it.
    ui().clearRecords();
    screen->setSelectedItem(1);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().runUntilIdle();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, kKRXBSRResultAccepted);
    EXPECT_EQ(outcome->mode, "720x480");
    EXPECT_EQ(soundCount(1), 1u);
    EXPECT_FALSE(onStack(*screen));
}

TEST_F(KRXBSRTest, TrialsEndRefusedUnconfirmedOrLeftWithMenu) {
    // The test display has no mode of this size, so the attempt to set it fails.
    auto refusedMode = pf::make<GXDisplayMode>(pf::make<PFDisplayMode>(3840, 2160), 60, false);
    // One way for a trial to end: the state it starts from, the mode it tries, what happens during
    // it, and the result, reported mode, shown mode and automatic setting expected afterwards.
    struct Case {
        const char* name;
        bool startAuto;
        std::function<pf::Ref<GXDisplayMode>()> mode;
        std::function<void()> act;
        int64_t result;
        std::string outcomeMode;
        std::string shownAfter;
        bool autoAfter;
    };
    // A refused trial reports the mode that failed, while 720p stays on. An unconfirmed one runs
    // past 23 seconds and returns to the hand-set 576p. Leaving with Menu counts as accepted, but
    // the mode reported is the 720p from before the trial, not the 480p that was tried.
    const Case cases[] = {
        {"refused", true, [&] { return refusedMode; }, [this] { ui().advance(0.6); },
         kKRXBSRResultRefused, "3840x2160", "1280x720", true},
        {"unconfirmed", false, [this] { return m3; }, [this] { ui().advance(23.1); },
         kKRXBSRResultRestored, "none", "720x576", false},
        {"menu", true, [this] { return m3; }, [this] { ui().press(kGXRemoteMenuButton); },
         kKRXBSRResultAccepted, "1280x720", "1280x720", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets its own starting mode, so it does not depend on how the case before it
        // ended.
        ASSERT_TRUE(manager()->setUserPreferredMode(c.startAuto ? *m1 : *m2));
        if (c.startAuto) (void)manager()->setCurrentModeToAuto();
        ui().runUntilIdle();
        // Cleared after the starting mode is set, so the sounds counted at the end belong to the
        // trial alone.
        ui().clearRecords();
        outcome.reset();
        auto screen = pushTrial({c.mode()});
        // A trial of one mode has no rows for modes, just its two commands.
        EXPECT_EQ(screen->itemCount(), 2);
        EXPECT_EQ(screen->titleForRow(0), "Cancel");
        c.act();
        ui().runUntilIdle();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->result, c.result);
        EXPECT_EQ(outcome->mode, c.outcomeMode);
        EXPECT_EQ(shownMode(), c.shownAfter);
        EXPECT_EQ(manager()->currentModeIsAuto(), c.autoAfter);
        EXPECT_FALSE(onStack(*screen));
        // An end without a mode sounds twice, half a second apart; a trial's own change is silent.
        ui().advance(0.6);
        EXPECT_EQ(soundCount(kModeChangeSound), c.result == kKRXBSRResultAccepted ? 0u : 2u);
    }
}

TEST_F(KRXBSRTest, ANewTelevisionWithoutModesEndsTheScreen) {
    auto screen = pushRecovery({m1, m2, m3});
    // Only the old display going quiet while another has come ends it.
    display->setModes(PFDisplay::parseModes("1280x720"), {});
    // The old display still has a mode and no other has taken its place, so the screen stays.
    ui().runUntilIdle();
    EXPECT_TRUE(onStack(*screen));
    auto replacement = pf::make<PFDisplay>(PFDisplay::parseModes("1280x720"), std::vector<pf::Ref<PFDisplayMode>>{});
    replacement->setUniqueId("BSR-OTHER-TV");
    // Set directly and not through useDisplay, which would also move the manager to the new
    // display. What the screen reacts to is the old display losing its modes on the next line.
    PFDisplay::setMainDisplay(replacement);
    display->setModes({}, {});
    ui().runUntilIdle();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->result, kKRXBSRResultRestored);
    EXPECT_TRUE(logged("BSR: dismissing [1/1]"));
    EXPECT_FALSE(onStack(*screen));
    // Puts the main display and the manager back on the same display before TearDown uses them.
    useDisplay(display);
}

TEST_F(KRXBSRTest, TheCombinationResetsAHandSetModeThenStartsOneRecovery) {
    RecordingReceiver receiver;
    // The service is installed before the shared interface is asked for, and start has to run
    // before the notifications are posted.
    KRXBSRManager::installStartupService();
    KRXBSRManagerInterface::shared()->start();
    // A hand-set mode is what turns the first notification into a reset. Once the mode is
    // automatic, the second one starts the recovery.
    ASSERT_TRUE(manager()->setUserPreferredMode(*m2));
    ui().clearRecords();
    auto post = [] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXHIDSystemClientNotification_StartBSR,
                                                                            nullptr);
    };

    post();
    ui().runUntilIdle();
    EXPECT_TRUE(manager()->currentModeIsAuto());
    EXPECT_EQ(soundCount(1), 1u);
    ASSERT_NE(statusAlert(), nullptr);
    EXPECT_EQ(statusAlert()->type(), 4);
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kKRXBSRDialogIdentifier));
    EXPECT_TRUE(logged("BSR: Resetting mode to Auto."));

    ui().clearRecords();
    bool sawScreen = false;
    // Registered before the post, because that post does not return until the recovery dialog
    // closes. The block runs while the dialog is up.
    whileModal([&] {
        // Kept for a check after the dialog: if the block never ran, its own expectations would be
        // skipped without a failure.
        sawScreen = GXDialog::isDialogPostedWithIdentifier(kKRXBSRDialogIdentifier);
        EXPECT_TRUE(KRXBSRManager::sharedInstance()->isPerformingBSR());
        EXPECT_EQ(soundCount(19), 1u);
        EXPECT_EQ(receiver.light, std::vector<std::string>{"starting"});
        // Recovery sets each mode as the user's: the combination now resets it, and no second
        // screen comes.
        post();
        ui().runUntilIdle();
        EXPECT_TRUE(manager()->currentModeIsAuto());
        // Still one start sound after another notification, so the recovery in progress was not
        // joined by a second.
        EXPECT_EQ(soundCount(19), 1u);
        // Closes the dialog, which lets the post that opened it return.
        ui().press(kGXRemoteMenuButton);
    });
    post();
    EXPECT_TRUE(sawScreen);
    EXPECT_TRUE(logged("BSR: Entering full BSR cycling."));
    EXPECT_FALSE(KRXBSRManager::sharedInstance()->isPerformingBSR());
    EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kKRXBSRDialogIdentifier));
    // The light goes to starting when the recovery begins and to on when it is over, once each,
    // although a notification came in between.
    EXPECT_EQ(receiver.light, (std::vector<std::string>{"starting", "on"}));
}

TEST_F(KRXBSRTest, TheListAndTheLayerFollowTheScreenSize) {
    auto screen = pushRecovery({m1, m2, m3});
    ui().advance(2);
    ui().settle();
    EXPECT_EQ(screen->list()->frame(), pf::Rect(429, 36, 422, 259));

    auto* layer = screen->bsrControl();
    layer->setFrame({0, 0, 1280, 720});
    std::vector<uint32_t> pixels(200 * 100, 0xFFFFFFFFu);
    layer->setLogoImage(KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(200, 100, pixels.data()), true));
    layer->layoutSubcontrols();
    // The 200 x 100 logo is drawn at 160 x 80, four fifths of its size. Its middle is at 560 + 80
    // = 640, half of the 1280 width.
    EXPECT_EQ(layer->zeltoLogo()->frame(), pf::Rect(560, 360, 160, 80));
    // For the labels just the vertical place is fixed; their left edge and width depend on the
    // text.
    EXPECT_EQ(layer->currentResolutionLabel()->frame().origin.y, 576);
    EXPECT_EQ(layer->countDownToNextResolutionLabel()->frame().origin.y, 551);
    EXPECT_EQ(layer->canYouSeeTheZeltoLogoLabel()->frame().origin.y, 324);
    // Centred at its own width.
    pf::Rect question = layer->canYouSeeTheZeltoLogoLabel()->frame();
    // One unit of slack, since the left edge may be rounded when the label's width is odd.
    EXPECT_NEAR(question.origin.x + question.size.width / 2, 640, 1);
    (void)manager()->setCurrentModeToAuto();
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
}

// Runs the fixture on a 1920 x 1080 screen. The size is chosen before the base SetUp, which
// already pushes a screen.
class KRXBSRFullHDTest : public KRXBSRTest {
protected:
    void SetUp() override {
        useSize(1920, 1080);
        KRXBSRTest::SetUp();
    }
};

TEST_F(KRXBSRFullHDTest, TheListScalesWithTheScreen) {
    auto screen = pushTrial({m1});
    ui().advance(2);
    ui().settle();
    // One and a half times the 720-line frame, with the edges moved out to whole numbers: the left
    // edge 429 gives 643.5 and becomes 643, and the right edge 851 gives 1276.5 and becomes 1277,
    // so the width is 634. The trial's two rows get the same box as the recovery's five.
    EXPECT_EQ(screen->list()->frame(), pf::Rect(643, 54, 634, 389));
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
}
