/*
 * Drives a KRXSWUpdateDirector made afresh for each test and checks how it turns notifications
 * into events, dialogs, screens and settings. Its callbacks lead back into the fixture: one
 * appends to the events vector, and others read the checking and downloading flags, which a test
 * flips to imitate running work. A typical case posts a notification, answers the dialog with key
 * presses and compares the whole events vector. The settings, preferences and device overrides
 * touched here are shared by the process, so they are reset after use.
 */
#include "system/softwareupdate/KRXSWUpdateDirector.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/KRXMelviraNotifications.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/softwareupdate/QXUConstants.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "system/softwareupdate/KRXSWUSlowUpdateRebootController.h"
#include "system/softwareupdate/KRXSWUpdateEngine.h"
#include "tests/system/softwareupdate/SWUModalAnswer.h"
#include "tests/ui/textentry/SharedTypingHistory.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <algorithm>

namespace {

using pf::Value;

// The wait screen of a later feature, as a plain screen with a path of its own.
class WaitScreens final : public KRXSWURebootWaitScreenMaker {
public:
    // The label is how the apply test finds this screen: on top of the stack once the apply has
    // started, and gone from it after the apply has failed.
    pf::Ref<GXController> makeRebootWaitScreen() override {
        auto screen = pf::make<GXController>();
        screen->addLabel("RebootWait");
        return screen;
    }
    // The director must hand this path on unchanged, so the apply test compares step2Paths with
    // the same string.
    std::string secondaryProgressImagePath(GXController&) override { return "/cache/swuprogress.tga"; }
};

// Valid but not connected. disconnect() is the one call that leaves a trace: the count must still
// be 0 after the permitted and refused checks, and at least 1 once the user has answered No to a
// download.
class VPNDouble final : public KRXSWUVPNConnection {
public:
    bool isValid() override { return true; }
    bool isConnected() override { return false; }
    void disconnect() override { ++disconnects; }
    // The handler is dropped, so a connection screen made here never reports a result.
    pf::Ref<GXController> makeConnectionScreen(ResultHandler) override { return pf::make<GXController>(); }
    int disconnects = 0;
};

// Answers the options question of a manual check. With answer left at false,
// startManualUpdateCheck(true) must end without sending an event.
class OptionsDouble final : public KRXSWUInternalOptions {
public:
    bool showSeedOptions() override { return answer; }
    bool answer = false;
};

// Owns the director and the doubles it reaches through shared slots. Those slots are given the
// addresses of members, so they have to be emptied before the fixture is destroyed.
class SWUDirectorTest : public vtest::SWUModalTest {
protected:
    void SetUp() override {
        // The process's own director would answer this test's notices too, with dialogs of its own.
        ASSERT_FALSE(KRXSWUpdateDirector::existingInstance()) << "an earlier test left the shared director";
        // logged() searches these records, so both components are captured before the director
        // exists and can write to them.
        ui().captureLog({"KRXSWU", "KRXSWUDebug"}, 6);
        ui().pushController(pf::make<GXController>());  // the menu the update screens stand on
        ui().settle();
        // The public texts are those of a release box; a case that needs the maker's build says so.
        KRXDevice::setInternalBuildOverrideForTesting(false);
        // The doubles go in ahead of the director, so that even a lookup made while it is being
        // constructed finds them.
        KRXSWURebootWaitScreenMaker::setShared(&_waits);
        KRXSWUVPNConnection::setShared(&_vpn);
        // The callbacks are, in order, the event sink, the two running-work flags, a condition
        // fixed at false and the receiver of the progress image path. Most capture this, so the
        // director must not outlive the fixture.
        _director = KRXSWUpdateDirector::makeForTesting(
            {[this](const std::string& event) { events.push_back(event); }, [this] { return checking; },
             [this] { return downloading; }, [] { return false; },
             [this](const std::string& path) { step2Paths.push_back(path); }});
    }
    void TearDown() override {
        // Dropped first, while the vectors and flags its callbacks refer to and the doubles in the
        // shared slots are still in place.
        _director = nullptr;
        KRXSWURebootWaitScreenMaker::setShared(nullptr);
        KRXSWUVPNConnection::setShared(nullptr);
        // Set by one test only, to a double that lives on that test's stack. Clearing it here
        // keeps later tests from reaching it, even when that test stops early.
        KRXSWUInternalOptions::setShared(nullptr);
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
        // A case that stops at a failed ASSERT can leave its dialog up, so dialogs are dismissed
        // before the base class does its own teardown.
        GXDialog::autoDismissAllDialogs();
        vtest::SWUModalTest::TearDown();
    }

    KRXSWUpdateDirector& director() { return *_director; }
    static KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

    // Posts without a sending object. The default info is an empty dictionary rather than a null
    // value, so a handler that looks up a key finds it absent.
    void post(const char* name, Value info = Value::dictionary({})) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(info));
    }
    // Compares whole messages, so an expected line must match to the last character. The
    // const_cast lets this const helper use ui().
    bool logged(const std::string& text) const {
        auto lines = const_cast<SWUDirectorTest*>(this)->ui().logLines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.message == text; });
    }
    // Looks for the text anywhere in the dump, so a key that begins another key matches both:
    // "SWUpdateConfirmNotReadySubtext" is also found inside "SWUpdateConfirmNotReadySubtextFR".
    bool shown(const std::string& text) { return ui().dump().find(text) != std::string::npos; }

    // Posts the notification, then answers the dialog it brings with the steps.
    void postAnswering(const char* name, Value info, std::function<void()> steps) {
        // The inner lambda moves info out of this function's parameter, so it can deliver the
        // notification with its contents only once.
        answering([&] { post(name, std::move(info)); }, std::move(steps));
    }
    // The option `index` places below the default focus.
    void choose(int index) {
        // choose(0) presses Select at once and takes the focused option; choose(1) presses Down
        // once and then Select.
        for (int i = 0; i < index; ++i) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
    }

    // Holds the director's events in the order they were sent. Tests compare the entire vector, so
    // they clear it before each new step.
    std::vector<std::string> events;
    std::vector<std::string> step2Paths;
    // The director reads both flags through its callbacks at the moment it needs them, so a change
    // made in mid-test takes effect with the next notification.
    bool checking = false;
    bool downloading = false;
    WaitScreens _waits;
    VPNDouble _vpn;

private:
    pf::Ref<KRXSWUpdateDirector> _director;
};

TEST_F(SWUDirectorTest, MadeItRegistersHistoryClientAndRestartsSleepCountdownOnProgress) {
    // Nothing in this test adds the progress notification to the list, so finding it shows that
    // the fixture's setup, which makes the director, is enough to have it there.
    auto names = KRXPowerManager::sleepTimerInvalidatingNotifications();
    EXPECT_NE(std::find(names.begin(), names.end(), KRXSWUProgress), names.end());
    // The item is written and read back under the same client and identifier. It has to come
    // first, even if the shared history already holds older entries.
    auto history = GXTextEntryHistory::sharedInstance();
    history->setHistoryItem("https://updates.test/catalogue.xml", {kKRXSWUTextEntryHistoryClient},
                            {"com.zelto.vimmera.swupdate.url"});
    auto answer = history->historyForClients({kKRXSWUTextEntryHistoryClient}, {"com.zelto.vimmera.swupdate.url"});
    ASSERT_TRUE(answer && !answer->empty());
    EXPECT_EQ(answer->front(), "https://updates.test/catalogue.xml");
}

// Two holds for one reason need two releases: hold, hold, release leaves a count of 1 and checks
// stay held, and the next release brings it to 0. One release more is logged and must not upset
// the count, and an empty reason is refused without holding anything.
TEST_F(SWUDirectorTest, HoldOffsCountEachReason) {
    director().holdOffUpdateChecksFor("x");
    director().holdOffUpdateChecksFor("x");
    director().releaseHoldOffUpdateChecksFor("x");
    EXPECT_TRUE(director().areUpdateChecksHeldOff());
    director().releaseHoldOffUpdateChecksFor("x");
    EXPECT_FALSE(director().areUpdateChecksHeldOff());
    director().releaseHoldOffUpdateChecksFor("x");
    EXPECT_TRUE(logged("Attempt to over-release update check holdoff for x."));
    EXPECT_FALSE(director().areUpdateChecksHeldOff());
    director().holdOffUpdateChecksFor("");
    EXPECT_TRUE(logged("Bad update check holdoff reason during hold."));
    EXPECT_FALSE(director().areUpdateChecksHeldOff());

    // Background work stopping holds checks off until it resumes, and cancels a running check.
    checking = true;
    post(GXStopBackgroundProcessing);
    EXPECT_TRUE(director().areUpdateChecksHeldOff());
    EXPECT_EQ(events, std::vector<std::string>{"cancel-update"});
    post(GXResumeBackgroundProcessing);
    EXPECT_FALSE(director().areUpdateChecksHeldOff());
}

// Each row sets up one mix of hold-off, auto-apply setting, credentials and sleep state, then
// starts one kind of check. What a row switches on is switched off or rewritten before the next
// row needs it, so the rows do not depend on their order.
TEST_F(SWUDirectorTest, ChecksRunOnlyWhenAllowed) {
    struct Case {
        const char* name;
        bool heldOff, autoApply, badCredentials, asleep;
        const char* check;  // "manual", "background", "auto-apply", "options"
        // Compared as a whole, so an empty list means that no event may be sent. The log lines are
        // only required to be present, and others may appear beside them.
        std::vector<std::string> events;
        std::vector<std::string> lines;
    };
    // A hold-off stops a background check, while a manual one goes ahead with a warning. Bad
    // credentials stop both kinds. The auto-apply check fires even with the setting off and the
    // box awake, but logs each of the two conditions.
    const Case cases[] = {
        {"held off, manual", true, false, false, false, "manual", {"manual-check-fired"},
         {"WARNING: Manual check allowed but hold offs present: {x}"}},
        {"held off, background", true, false, false, false, "background", {}, {}},
        {"auto-apply on, background", false, true, false, false, "background", {},
         {"Attempt to check for updates when auto-apply is on: ignored."}},
        {"bad credentials, background", false, false, true, false, "background", {},
         {"Skipping background update check: Corvisk credentials invalid."}},
        {"bad credentials, manual", false, false, true, false, "manual", {}, {}},
        {"auto-apply off, awake", false, false, false, false, "auto-apply", {"auto-check-fired"},
         {"Auto-apply check called but auto-apply not enabled.", "Auto-apply check called but not asleep nor idle."}},
        {"asleep, auto-apply on", false, true, false, true, "auto-apply", {"auto-check-fired"}, {}},
        {"options answer no", false, false, false, false, "options", {}, {}},
    };
    OptionsDouble options;
    KRXSWUInternalOptions::setShared(&options);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records are emptied for each row; otherwise an event or log line from an earlier
        // row could decide this one.
        events.clear();
        ui().clearRecords();
        if (c.heldOff) director().holdOffUpdateChecksFor("x");
        facade().setAutomaticallyApplySoftwareUpdates(c.autoApply);
        if (c.badCredentials) {
            // Credentials stored this way count as invalid in the checks that follow, which is the
            // state these two rows need.
            ASSERT_TRUE(facade().setZeltoConnectIDPassword("tester", "secret"));
        }
        KRXPowerManager::setDeviceAsleepForTesting(c.asleep);
        std::string check = c.check;
        if (check == "manual") director().startManualUpdateCheck(false);
        if (check == "options") director().startManualUpdateCheck(true);
        if (check == "background") director().startBackgroundUpdateCheck();
        if (check == "auto-apply") director().startUpdateCheckForAutoApply();
        ui().settle();
        EXPECT_EQ(events, c.events);
        for (const auto& line : c.lines) EXPECT_TRUE(logged(line)) << line;
        // A manual check answers bad credentials with a screen instead of an event. That screen is
        // popped so that the next row starts from the menu controller again.
        if (c.badCredentials && check == "manual") {
            ASSERT_TRUE(ui().stack().peekController());
            EXPECT_TRUE(shown("Invalid Corvisk Credentials."));
            ui().stack().popController();
            ui().settle();
        }
        // Matches the single hold taken above; a count left over would hold off the rows that
        // follow.
        if (c.heldOff) director().releaseHoldOffUpdateChecksFor("x");
        if (c.badCredentials) {
            ASSERT_TRUE(facade().setZeltoConnectIDPassword(std::nullopt, std::nullopt));
        }
        KRXPowerManager::setDeviceAsleepForTesting(false);
    }
    facade().setAutomaticallyApplySoftwareUpdates(false);
    // On a release build no catalogue needs the VPN, whatever its address.
    EXPECT_EQ(_vpn.disconnects, 0);
}

TEST_F(SWUDirectorTest, CheckFinishedAsksOnlyForRequestedChecks) {
    // Automatic checks and a restore that finds an update go on without a dialog.
    post(KRXSWUCheckFinished, Value::dictionary({{KRXSWUCheckAutoCheckKey, true}, {KRXSWUAvailableKey, false},
                                                 {KRXSWUFailedErrorKey, pf::Error::withDescription("X", 1, "x")}}));
    post(KRXSWUCheckFinished, Value::dictionary({{KRXSWURestoringKey, true}, {KRXSWUAvailableKey, true}}));
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    // Two posts give one event. The failed automatic check sends nothing, and the restore that
    // found an update confirms its download without asking.
    EXPECT_EQ(events, std::vector<std::string>{"confirm-download"});

    // Yes downloads.
    events.clear();
    postAnswering(KRXSWUCheckFinished, Value::dictionary({{KRXSWUAvailableKey, true}}), [&] {
        EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("SWUConfirm"));
        EXPECT_TRUE(shown("SWUpdateConfirmNotReadySubtext"));
        choose(0);
    });
    EXPECT_EQ(events, std::vector<std::string>{"confirm-download"});

    // No cancels and lets the VPN go; a second request while the dialog is up is dropped.
    events.clear();
    postAnswering(KRXSWUCheckFinished, Value::dictionary({{KRXSWUAvailableKey, true}, {KRXSWULargeUpdateKey, true}}),
                  [&] {
                      EXPECT_TRUE(shown("SWUpdateConfirmNotReadySubtextFR"));
                      // Posted from within the answering steps, while the first dialog is still
                      // up. It may only log; a second dialog on top would receive the key presses
                      // of choose(1).
                      post(KRXSWUCheckFinished, Value::dictionary({{KRXSWUAvailableKey, true}}));
                      ui().settle();
                      EXPECT_TRUE(logged("Skipping SWU confirm dialog - already shown."));
                      choose(1);
                  });
    // A single cancel: the dropped request adds no event of its own.
    EXPECT_EQ(events, std::vector<std::string>{"cancel-update"});
    EXPECT_GE(_vpn.disconnects, 1);

    // An answer after its process was cancelled posts nothing more.
    events.clear();
    postAnswering(KRXSWUCheckFinished, Value::dictionary({{KRXSWUAvailableKey, true}}), [&] {
        // cancelUpdates() sends the one cancel-update itself. The Yes chosen afterwards belongs to
        // a process that has already ended, so no confirm-download may follow it.
        director().cancelUpdates();
        choose(0);
    });
    EXPECT_EQ(events, std::vector<std::string>{"cancel-update"});

    // Nothing new, and nothing to restore with.
    for (bool restoring : {false, true}) {
        // Both passes bring the same dialog identifier; only the text depends on the restoring
        // flag.
        postAnswering(KRXSWUCheckFinished, Value::dictionary({{KRXSWUAvailableKey, false}, {KRXSWURestoringKey, restoring}}),
                      [&] {
                          EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("KRXSWUDialogNoUpdateAvailable"));
                          EXPECT_TRUE(shown(restoring ? "SWUpdateRestoreNoFullReplacementText" : "SWUpdateNoUpdatesText"));
                          choose(0);
                      });
    }
}

TEST_F(SWUDirectorTest, DownloadFinishedAppliesOrAsks) {
    // Cancellations show no error; any other failure does.
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUFailedErrorKey, pf::Error::withDescription(KRXSWUErrorDomain, 1, "c")}}));
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUFailedErrorKey, pf::Error::withDescription(ASErrorDomain, 11, "c")}}));
    ui().settle();
    EXPECT_FALSE(GXDialog::isDialogCurrentlyPosted());
    postAnswering(KRXSWUDownloadFinished,
                  Value::dictionary({{KRXSWUFailedErrorKey, pf::Error::withDescription(KRXSWUErrorDomain, 4, "s")}}),
                  [&] {
                      EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("UpdateDownloadFinishedError"));
                      EXPECT_TRUE(shown("SWUpdateFailedServerProblemSubtext"));
                      choose(0);
                  });

    // A restore's download marks the box to be erased at the next start.
    auto prefs = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
    // With automatic updates on, the finished download goes straight to start-apply, so this part
    // needs no dialog answered.
    facade().setAutomaticallyApplySoftwareUpdates(true);
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, true}, {KRXSWURestoringKey, true}}));
    ui().settle();
    EXPECT_TRUE(prefs->boolForKeyDefaultValue("ObliterateOnLaunch", false));
    // Storing a null value clears the mark, so that it does not stay set for whatever reads this
    // preference next.
    prefs->setObjectForKey(Value(), "ObliterateOnLaunch");
    facade().setAutomaticallyApplySoftwareUpdates(false);
    EXPECT_EQ(events, std::vector<std::string>{"start-apply"});

    // A progress screen on top lets a requested download apply at once.
    events.clear();
    // Automatic updates are off again at this point, so the label on the top controller is what
    // lets start-apply go out without a question.
    auto screen = pf::make<GXController>();
    screen->addLabel(kKRXSWUControllerAllowsUpdateWithoutPromptLabel);
    ui().pushController(screen);
    ui().settle();
    post(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, true}}));
    ui().settle();
    EXPECT_EQ(events, std::vector<std::string>{"start-apply"});
    // With the labelled screen gone, the same notification has to ask again, which the cases below
    // rely on.
    ui().stack().removeController(screen);
    ui().settle();

    // The install dialog: 0 also turns automatic updates on, 1 installs, Menu cancels.
    struct Case {
        int press;  // -1: Menu
        std::vector<std::string> events;
        bool autoApply;
    };
    for (const Case& c : {Case{0, {"start-apply-confirmed"}, true}, Case{1, {"start-apply-confirmed"}, false},
                          Case{-1, {"cancel-update"}, false}}) {
        SCOPED_TRACE(c.press);
        events.clear();
        // Reset for each row because choosing 0 turns the setting on, and a download that finishes
        // with it on is applied without the dialog.
        facade().setAutomaticallyApplySoftwareUpdates(false);
        postAnswering(KRXSWUDownloadFinished, Value::dictionary({{KRXSWUSucceededKey, true}}), [&] {
            EXPECT_TRUE(shown("SWUpdateConfirmReadyPrompt"));
            if (c.press < 0)
                ui().press(kGXRemoteMenuButton);
            else
                choose(c.press);
        });
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(facade().automaticallyApplySoftwareUpdates(), c.autoApply);
    }
    facade().setAutomaticallyApplySoftwareUpdates(false);
}

// Any error, even null, comes back as one of KRXSWUErrorDomain with a title and a text. The code
// is carried over from other domains too: code 3 of QXUErrorDomain stays 3, and null becomes 8.
TEST_F(SWUDirectorTest, ErrorTexts) {
    struct Case {
        const char* name;
        pf::Ref<pf::Error> error;
        bool internal;
        int64_t code;
        std::string title, text;
        bool moreOptions = false;
    };
    // Code 5 and the installer's error share the restart text. Code 4 normally gives the server
    // text, but the plain sentence about the stall once SWUMoreOptions is set.
    const Case cases[] = {
        {"no space", pf::Error::withDescription(KRXSWUErrorDomain, 5, "d"), false, 5, "SWUpdateFailedText",
         "SWUpdateFailedNeedToRestartSubtext"},
        {"stalled", pf::Error::withDescription(KRXSWUErrorDomain, 4, "d"), false, 4, "SWUpdateFailedText",
         "SWUpdateFailedServerProblemSubtext"},
        {"installer", pf::Error::withDescription(QXUErrorDomain, 3, "d"), false, 3, "SWUpdateFailedText",
         "SWUpdateFailedNeedToRestartSubtext"},
        {"other domain", pf::Error::withDescription("Elsewhere", 2, "d"), false, 2, "SWUpdateFailedText",
         "SWUpdateFailedSubtext"},
        {"none", nullptr, false, 8, "SWUpdateFailedText", "SWUpdateFailedSubtext"},
        {"internal, no model", pf::Error::withDescription(KRXSWUErrorDomain, 9, "d"), true, 9, "Update check failed.",
         "Cannot check for updated because model information is unavailable."},
        {"more options, stalled", pf::Error::withDescription(KRXSWUErrorDomain, 4, "d"), false, 4,
         "SWUpdateFailedText", "The download stalled unexpectedly.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are written for every row, false included, so no row inherits them from
        // the one before.
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        sharedDorvanePreferences()->setBoolForKey(c.moreOptions, "SWUMoreOptions");
        auto shown = KRXSWUpdateDirector::_errorWithTextForError(c.error.get());
        EXPECT_EQ(shown->domain(), KRXSWUErrorDomain);
        EXPECT_EQ(shown->code(), c.code);
        EXPECT_EQ(shown->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue(), c.title);
        EXPECT_EQ(shown->userInfo()[PFLocalizedRecoverySuggestionErrorKey].stringValue(), c.text);
    }
    sharedDorvanePreferences()->setObjectForKey(Value(), "SWUMoreOptions");
}

TEST_F(SWUDirectorTest, ApplySwitchesTheReceiverOffAndShowsTheWaitScreen) {
    // With the receiver enabled there is something to switch off: the observer should record false
    // when the apply starts and true after it has failed.
    facade().setMelviraIsEnabled(true);
    std::vector<bool> receiver;
    // The block writes to a local vector by reference, so the observer must be removed before this
    // test returns.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXMelviraTemporaryEnableStateChangeNotification, nullptr, nullptr, [&](pf::Notification* n) {
            receiver.push_back(n->userInfo()[KRXMelviraTemporaryEnableStateKey].boolValue());
        });
    post(KRXSWUApplyStarted);
    ui().settle(0.5);
    EXPECT_EQ(receiver, std::vector<bool>{false});
    ASSERT_TRUE(ui().stack().peekController());
    EXPECT_TRUE(ui().stack().peekController()->isLabelled("RebootWait"));
    // Half a second in, the wait screen is up but its image path has not been passed on; two more
    // seconds must bring exactly one path.
    EXPECT_TRUE(step2Paths.empty());
    ui().advance(2.0);
    EXPECT_EQ(step2Paths, std::vector<std::string>{"/cache/swuprogress.tga"});

    // The slow-update screen goes with the wait screen when the apply fails; the error follows.
    post(KRXSWUpdateSlowUpdate);
    ui().settle();
    EXPECT_EQ(ui().stack().controllersLabeled(kKRXSWUSlowUpdateRebootLabel).size(), 1u);
    postAnswering(KRXSWUApplyFailed,
                  Value::dictionary({{KRXSWUFailedErrorKey, pf::Error::withDescription(KRXSWUErrorDomain, 8, "a")}}), [&] {
                      EXPECT_TRUE(GXDialog::isDialogPostedWithIdentifier("UpdateApplyFailedModalIdentifier"));
                      choose(0);
                  });
    EXPECT_TRUE(ui().stack().controllersLabeled(kKRXSWUSlowUpdateRebootLabel).empty());
    EXPECT_TRUE(ui().stack().controllersLabeled("RebootWait").empty());
    EXPECT_EQ(receiver, (std::vector<bool>{false, true}));
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    facade().setMelviraIsEnabled(false);
}

// Both flags are false for the first post, so it sends nothing. With checking set, the same
// notification sends one cancel-update.
TEST_F(SWUDirectorTest, PlaybackCancelsRunningWorkOnly) {
    post(GXMediaPlaybackInitiatedNotification);
    EXPECT_TRUE(events.empty());
    checking = true;
    post(GXMediaPlaybackInitiatedNotification);
    EXPECT_EQ(events, std::vector<std::string>{"cancel-update"});
    EXPECT_TRUE(logged("Canceling update at start of playback"));
}

}  // namespace
