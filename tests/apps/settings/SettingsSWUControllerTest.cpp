/*
 * Drives the software update screen with remote button presses while a test director stands in for
 * the real one. The director's hooks read three flags of the fixture and append what it is told to
 * do to a list of events, so a test sets a flag, posts the matching notification, presses a button
 * and compares the list. Sounds, row contents and the preview area show what the person would
 * notice. Presses and posts are mostly followed by a settle, because the screen may finish its
 * work on a later turn of the loop.
 */
#include "apps/settings/SettingsSWUController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUNeighbours.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using pf::Value;

// The scheduler's side the screen calls: only its configuration report.
class RecordingChecker final : public KRXSWUCheckerInterface {
public:
    // Installs itself as the shared checker for as long as it lives. The destructor takes the
    // pointer back, so nothing can reach a destroyed fixture member through it.
    RecordingChecker() { setShared(this); }
    ~RecordingChecker() override { setShared(nullptr); }
    void schedulePostponedRecheck() override {}
    // Counts the calls, so a test can tell a refused selection (0) from one hidden sequence (1).
    void emitConfiguration() override { ++reports; }
    int reports = 0;
};

// Holds the state that the director's hooks look at and the helpers that act on the open screen.
// The helpers that use the list, the rows or the preview dereference the screen, so openScreen has
// to come first.
class SettingsSWUTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ui().captureLog({"KRXSWU"}, 6);
        // The hooks capture the fixture and read its flags when they are called, not when they are
        // made. Setting a flag in the middle of a test therefore changes the director's next
        // answer without building a new one.
        KRXSWUpdateDirector::setSharedForTesting(KRXSWUpdateDirector::makeForTesting(
            {[this](const std::string& event) { events.push_back(event); }, [this] { return checking; },
             [this] { return downloading; }, [this] { return queued; }, [](const std::string&) {}}));
        // The block captures the fixture, so the returned observer is kept for TearDown to remove.
        _autoApplyObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            KRXSettingsFacadeAutomaticallyApplySoftwareUpdatesChanged, nullptr, nullptr,
            [this](pf::Notification*) { ++autoApplyChanges; });
    }
    // The observer goes first, so resetting the setting below no longer reaches the counter. The
    // director and the facade are shared by the whole process, and the next test expects to start
    // with automatic updates off.
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_autoApplyObserver.get());
        GXDialog::autoDismissAllDialogs();
        KRXSWUpdateDirector::setSharedForTesting(nullptr);
        KRXSettingsFacade::sharedInstance()->setAutomaticallyApplySoftwareUpdates(false);
        SettingsScreenTest::TearDown();
    }

    pf::Ref<SettingsSWUController> openScreen() {
        screen = SettingsSWUController::init();
        open(screen);
        return screen;
    }
    GXListView& list() { return *screen->menuView()->list(); }
    // Asks the controller to build the row instead of reading the one on display, so the answer
    // reflects the controller's state at this moment. The row must exist, as the result is
    // dereferenced directly.
    pf::Ref<GXMenuItem> item(int32_t row) {
        return pf::dynamicCast<GXMenuItem>(*screen->listMenuItemForRowAtIndexPath(list(), *pf::IndexPath::make(0, row)));
    }
    bool spins() { return item(SettingsSWUController::kUpdateRow)->spinner() != nullptr; }
    void focus(int32_t row) {
        list().selectRowAtIndexPath(*pf::IndexPath::make(0, row));
        ui().settle();
    }
    // Returns just the sounds that the steps added, by cutting off as many entries as there were
    // before. With 3 sounds played earlier and 4 afterwards, the result holds the one at index 3.
    // The settle comes before the second reading so that late sounds count too.
    std::vector<int32_t> soundsOf(const std::function<void()>& steps) {
        size_t before = ui().soundsPlayed().size();
        steps();
        ui().settle();
        auto all = ui().soundsPlayed();
        return std::vector<int32_t>(all.begin() + long(before), all.end());
    }
    void post(const char* name, Value info = Value::dictionary({})) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(info));
    }
    // A failed ASSERT returns from this helper but not from the calling test, and GoogleTest
    // allows it only in functions that return void.
    static void setStoreDemoMode(bool on) {
        auto demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
        demo->setBoolForKey(on, KRXDevice::kKRXDeviceStoreDemoModeKey);
        ASSERT_TRUE(demo->synchronize());
    }
    SettingsPreviewView& preview() { return *screen->previewView(); }

    RecordingChecker checker;
    pf::Ref<SettingsSWUController> screen;
    std::vector<std::string> events;
    // The three flags below are the director's whole view of the engine in these tests. They start
    // out false, which is an idle box.
    bool checking = false;
    bool downloading = false;
    bool queued = false;
    int autoApplyChanges = 0;

private:
    pf::Ref<pf::Object> _autoApplyObserver;
};

TEST_F(SettingsSWUTest, UpdateRowChecksUnlessADemoOrACheckForbidsIt) {
    openScreen();
    EXPECT_TRUE(screen->isLabelled(kKRXSWUControllerAllowsUpdateWithoutPromptLabel));
    EXPECT_EQ(item(SettingsSWUController::kUpdateRow)->text(), text("WQUSettingUpdateSoftware"));
    EXPECT_FALSE(spins());
    focus(SettingsSWUController::kUpdateRow);

    // An idle box checks.
    EXPECT_TRUE(soundsOf([&] { ui().press(kGXRemoteSelectButton); }).empty());
    EXPECT_EQ(events, std::vector<std::string>{"manual-check-fired"});

    // A running check: the row spins, Select only plays the limit sound.
    events.clear();
    checking = true;
    // The flag alone only answers the director's question when it is asked. The notification is
    // what announces the change to the open screen.
    post(KRXSWUCheckStarted, Value::dictionary({{KRXSWUCheckAutoCheckKey, false}}));
    ui().settle();
    EXPECT_TRUE(spins());
    EXPECT_EQ(soundsOf([&] { ui().press(kGXRemoteSelectButton); }), std::vector<int32_t>{17});
    EXPECT_TRUE(events.empty());
    checking = false;

    // A store demo box refuses the plain selection, but the hidden sequence still reports the
    // configuration and checks, through the maker-internal options (none installed: they allow it).
    setStoreDemoMode(true);
    EXPECT_EQ(soundsOf([&] { ui().press(kGXRemoteSelectButton); }), std::vector<int32_t>{17});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(checker.reports, 0);
    // The sequence comes from the controller itself, so the test follows it if its buttons change.
    // The Select after it is the same press that was refused just above.
    for (int32_t button : SettingsSWUController::seedOptionsSequence()) ui().press(button);
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(checker.reports, 1);
    EXPECT_EQ(events, std::vector<std::string>{"manual-check-fired"});
    // The demo mode was written to a preferences domain and not just to a field of the fixture, so
    // the test switches it off again itself.
    setStoreDemoMode(false);
}

TEST_F(SettingsSWUTest, DuringADownloadTheUpdateRowOffersToCancel) {
    // Set before the screen opens, so the row has to spin from its first build, without a start
    // notification.
    downloading = true;
    openScreen();
    EXPECT_TRUE(spins());
    focus(SettingsSWUController::kUpdateRow);

    struct Case {
        const char* name;
        // Down presses needed to reach the button: 0 stays on the first one and produces no event,
        // 1 moves to the second and produces "cancel-update".
        int downs;  // below the first button, "continue"
        std::vector<std::string> events;
    } cases[] = {{"continue", 0, {}}, {"cancel", 1, {"cancel-update"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The answer is registered before the press that brings up the dialog. Its checks run
        // while the dialog is up, and the expectations after the settle see the state once it has
        // gone.
        onceModal([&] {
            EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("UpdateCancel"));
            EXPECT_TRUE(screen->showingCancelDialog());
            EXPECT_NE(ui().dump().find(localizedStoreString("SWUpdateCancelText")), std::string::npos);
            for (int i = 0; i < c.downs; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemoteSelectButton);
        });
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(screen->showingCancelDialog());
    }

    // A download that ends while the dialog is up takes the dialog away; nothing is cancelled.
    events.clear();
    // No button is pressed in here, so the dialog can only disappear because of the notification.
    // The flag is cleared first, so that the director already sees the download as over when the
    // notice arrives.
    onceModal([&] {
        downloading = false;
        post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, true}}));
    });
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    // Under this screen the director applies the finished download without asking.
    EXPECT_EQ(events, std::vector<std::string>{"start-apply"});
    EXPECT_FALSE(spins());
}

TEST_F(SettingsSWUTest, AutoApplyRowFlipsTheSettingAndExplainsIt) {
    openScreen();
    focus(SettingsSWUController::kAutoApplyRow);
    EXPECT_EQ(item(SettingsSWUController::kAutoApplyRow)->text(), text("WQUSettingUpdatesAutoApply"));
    // The order matters: the setting starts out off, so the first press must turn it on and the
    // second must turn it off again.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
        EXPECT_EQ(KRXSettingsFacade::sharedInstance()->automaticallyApplySoftwareUpdates(), on);
        EXPECT_EQ(item(SettingsSWUController::kAutoApplyRow)->rightJustifiedText(),
                  text(on ? "WQUSettingOn" : "WQUSettingOff"));
        // Leaving the row has to blank the text. What is read after coming back was therefore set
        // by that return and is not left over from before the press.
        focus(SettingsSWUController::kUpdateRow);
        EXPECT_EQ(preview().instructionsLabel()->text(), "");
        focus(SettingsSWUController::kAutoApplyRow);
        EXPECT_EQ(preview().instructionsLabel()->text(),
                  text(on ? "WQUSettingUpdatesAutoApplyOnText" : "WQUSettingUpdatesAutoApplyOffText"));
    }
    // One notification for each of the two presses; moving between the rows must not add more.
    EXPECT_EQ(autoApplyChanges, 2);
    EXPECT_TRUE(events.empty());
}

TEST_F(SettingsSWUTest, ProgressShowsOnlyForADownloadWithTheUpdateRowSelected) {
    openScreen();
    focus(SettingsSWUController::kUpdateRow);
    EXPECT_TRUE(preview().isProgressHidden()) << "no download";

    // Queued, then downloading: the area comes with its first label, and the reports fill it.
    queued = true;
    // Posted without progress figures, so the label can only come from the queued flag.
    post(KRXSWUDownloadStarted);
    ui().settle();
    EXPECT_FALSE(preview().isProgressHidden());
    EXPECT_EQ(preview().progressLabel()->text(), text("WQUSettingUpdateQueued"));
    queued = false;
    downloading = true;
    // 600 seconds left are shown as 600 / 60 = 10 minutes, and the amount of 30.0 appears as a
    // percentage of 30.
    post(KRXSWUProgress, Value::dictionary({{KRXSWUProgressAmountKey, 30.0}, {KRXSWUProgressTimeKey, 600.0}}));
    ui().settle();
    EXPECT_EQ(screen->updateDownloadPercentage(), 30);
    EXPECT_EQ(preview().progress()->percentage(), 30);
    EXPECT_EQ(preview().progressLabel()->text(), pf::format(text("WQUSettingUpdateProgressTimeMinutesLabel"), 10));

    // The download is still running here, so the hidden area depends on the selected row alone.
    focus(SettingsSWUController::kAutoApplyRow);
    EXPECT_TRUE(preview().isProgressHidden()) << "another row";
    focus(SettingsSWUController::kUpdateRow);
    EXPECT_FALSE(preview().isProgressHidden());
    EXPECT_EQ(preview().progressLabel()->text(), pf::format(text("WQUSettingUpdateProgressTimeMinutesLabel"), 10))
        << "the label stays once reports came";

    // A cancelled download (no dialog of the director's) leaves the area a turn later.
    downloading = false;
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, false},
                                                    {KRXSWUFailedErrorKey, pf::Error::withDescription(KRXSWUErrorDomain, 1, "c")}}));
    // Checked before the settle on purpose: the notification itself must leave the area in place,
    // and settling first would make this line fail.
    EXPECT_FALSE(preview().isProgressHidden());
    ui().settle();
    EXPECT_TRUE(preview().isProgressHidden());

    // The label's text by remaining time and amount.
    struct Case {
        // The values sit on the edges of the ranges. 7200 s is 2 whole hours, while 7199 s still
        // counts in minutes and rounds down to 119. 119 s is under two minutes and takes the
        // singular label. 30 s reads as almost done only once the percentage is above 0. Half a
        // second and a negative time fall back to the plain label, and the queued flag wins over a
        // usable time of 300 s.
        double seconds;
        bool queued;
        float percentage;
        const char* key;
        // The number put into the expected text; cases whose label needs no count carry 0.
        int number;
    } cases[] = {{7200, false, 5, "WQUSettingUpdateProgressTimeHoursLabel", 2},
                 {7199, false, 5, "WQUSettingUpdateProgressTimeMinutesLabel", 119},
                 {119, false, 5, "WQUSettingUpdateProgressTimeMinuteLabel", 0},
                 {30, false, 5, "WQUSettingUpdateProgressTimeAlmostDoneLabel", 0},
                 {30, false, 0, "WQUSettingUpdateProgressLabel", 0},
                 {0.5, false, 5, "WQUSettingUpdateProgressLabel", 0},
                 {-1, false, 5, "WQUSettingUpdateProgressLabel", 0},
                 {300, true, 5, "WQUSettingUpdateQueued", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsSWUController::progressLabelText(c.seconds, c.queued, c.percentage),
                  pf::format(text(c.key), c.number))
            << c.seconds << " s, " << c.percentage << " %";
}

TEST_F(SettingsSWUTest, GeneralsUpdatesRowOpensTheScreenOnceRegistered) {
    SettingsSWUController::registerScreen();
    auto made = SettingsScreens::makeScreen("SettingsSWUController");
    // Registering null takes the factory out again. This comes before the assertion, because a
    // failed ASSERT leaves the test and would otherwise keep the screen registered for later
    // tests.
    SettingsScreens::registerScreen("SettingsSWUController", nullptr);
    ASSERT_NE(dynamic_cast<SettingsSWUController*>(made.get()), nullptr);
    open(made);
    EXPECT_NE(ui().dump().find(text("WQUSettingUpdates")), std::string::npos);
}

}  // namespace
