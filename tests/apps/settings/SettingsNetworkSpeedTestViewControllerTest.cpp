/*
 * Drives the network speed test screen with remote key presses, an advanced clock and posted
 * notifications, and checks its pages, the report it hands over, its alerts and its cancels. A
 * scripted manager stands where the real test would run and records starts and cancels, so the
 * test bodies play the measuring side by posting progress, finished, cancelled and error notices.
 * The fixture registers that manager before a screen is made, and clears the registry, preferences
 * and announced percentage, which outlive a single screen. Preferences have to be set before the
 * screen is made, because its first page is already chosen by then.
 */
#include "apps/settings/SettingsNetworkSpeedTestViewController.h"

#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "apps/settings/SettingsNetworkSetupScreens.h"
#include "apps/settings/SettingsNetworkSpeedTestView.h"
#include "apps/settings/SettingsScreens.h"
#include "media/player/GXDownloadManager.h"
#include "media/player/GXDownloadTestManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/KRXHXNetworkScreensInterface.h"
#include "settings/network/KRXLumoraMetricsUploader.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;
using Screen = SettingsNetworkSpeedTestViewController;

// The speed test as the screen sees it: what it was asked, and (when asked to) the notice the
// store's test posts when another test is running.
class ScriptedSpeedTest final : public GXDownloadManager, public GXDownloadTestManagerInterface {
public:
    bool networkDiagnosticsAvailable() const override { return true; }
    bool networkTestInProgress() const override { return inProgress; }
    // The report is recorded before the refusal goes out. The refusal is posted from inside this
    // call, so the screen receives the error while it is still starting the test.
    void startNetworkSpeedTestWithUserInput(const pf::Value& userInput) override {
        starts.push_back(userInput);
        if (refuseWith)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                GXNetworkLogErrorNotification, nullptr, pf::Value::dictionary({{GXNetworkLogErrorStatusKey, *refuseWith}}));
    }
    // Counted rather than flagged, so that a second cancel for the same departure would show.
    void cancelNetworkSpeedTest() override { ++cancels; }

    bool inProgress = false;
    // Empty lets the start pass without complaint; a value goes out as the status of an error
    // notice.
    std::optional<int64_t> refuseWith;
    // In order of starting. The list keeps growing when a test opens several screens, so the
    // latest report is at the back.
    std::vector<pf::Value> starts;
    int cancels = 0;
};

// Stands in as the shared feature manager for as long as it lives. It says yes to
// settings.net.stats alone, and only while enabled is set.
class Features final : public GXFeatureManagerInterface {
public:
    Features() { setShared(this); }
    // The shared pointer is a plain one to this object, so it must be taken back before a local
    // instance goes out of scope.
    ~Features() override { setShared(nullptr); }
    bool isFeatureEnabled(const std::string& feature) override { return enabled && feature == "settings.net.stats"; }
    bool enabled = false;
};

void post(const char* name, pf::Value userInfo = {}) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, nullptr, std::move(userInfo));
}

// Sends a rate for one numbered download and no percentage, so the rate lines can be tested apart
// from the bar.
void progress(double bytesPerSecond, int64_t testNumber) {
    post(GXNetworkLogUpdateProgressNotification,
         pf::Value::dictionary({{GXNetworkLogUpdateMeasuredBandwidthKey, bytesPerSecond},
                                {GXNetworkLogTestNumberKey, testNumber}}));
}

class SpeedTestScreenTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        // Emptying the registry first leaves the scripted manager as the one registered, whatever
        // an earlier test left behind.
        GXDownloadManager::_resetRegistryForTesting();
        GXDownloadManager::registerDownloadTestManager(manager);
        // The last announced percentage is shared between screens. Without the reset, a value
        // heard in one test could silence the same value in the next.
        Screen::_resetAnnouncedPercentageForTesting();
        clearPreferences();
    }
    void TearDown() override {
        clearPreferences();
        SettingsScreenTest::TearDown();
        // The manager stays registered until the base has finished its own tear-down, so a screen
        // going away there can still reach it.
        GXDownloadManager::_resetRegistryForTesting();
        KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    }

    // The shell's preferences live as long as the process.
    static void clearPreferences() {
        // An empty value means unset, which is not the same as false: on an internal build with
        // the feature on, an unset rate preference shows the rates and a false one hides them.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kSettingsShowStreamlinedNetworkTestKey);
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), kSettingsNetworkTestShowsRateKey);
    }
    // Set preferences and manager state before calling this. The returned reference keeps the
    // screen alive after it has left the stack, so a test can still read its level or posted
    // error.
    pf::Ref<Screen> openTest() {
        auto screen = pf::make<Screen>();
        open(screen);
        return screen;
    }
    static std::vector<std::string> rows(Screen& screen) {
        std::vector<std::string> texts;
        GXListView& list = *screen.networkSpeedTestView()->menuView()->list();
        int32_t count = screen.listNumberOfRowsInSection(list, 0).value_or(0);
        for (int32_t row = 0; row < count; ++row) {
            auto item = pf::dynamicCast<GXMenuItem>(*screen.listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(0, row)));
            texts.push_back(item ? item->text() : "<none>");
        }
        return texts;
    }
    // Settling lets the starting page's 0.1 s pass.
    void choose(int32_t row, bool settle = true) {
        // Down is pressed from wherever the focus stands, so row is correct only when the focus
        // starts on the first row, as on a newly shown page.
        for (int32_t i = 0; i < row; ++i) ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteSelectButton);
        if (settle) ui().settle();
    }
    // Through both questions to the running test.
    void answerAndStart(Screen& screen) {
        // Row 0 answers Yes to slow downloads; row 1 of the next page is an expected speed of 14.
        choose(0);
        choose(1);
        ui().advance(Screen::kStartDelaySeconds);
        ui().settle();
        // A failed assertion returns from this helper but not from the test that called it, which
        // runs on.
        ASSERT_EQ(screen.speedTestDialogLevel(), Screen::kTesting);
    }
    static std::string title(Screen& screen) { return screen.networkSpeedTestView()->menuView()->title(); }
    static std::string description(Screen& screen) { return screen.networkSpeedTestView()->menuView()->menuDescription(); }
    static std::string rates(Screen& screen) { return screen.networkSpeedTestView()->progressRateView()->text(); }

    // One manager serves all screens a test opens, so loops over cases reset its counters and
    // switches themselves.
    pf::Ref<ScriptedSpeedTest> manager = pf::make<ScriptedSpeedTest>();
};

// Needs no fixture, since the line is computed from the two arguments alone.
TEST(SettingsNetworkSpeedTestRateLine, ScalesBitsPerSecondToTheirUnit) {
    struct Case {
        double bytesPerSecond;
        const char* line;
    };
    // Bytes are multiplied by 8 before the unit is chosen. The edge cases sit just under a round
    // thousand: 124.875 bytes are 999 bits, which print as 1.00 kbps and not 999.00 bps, and
    // 124999.875 bytes are 999999 bits, which print as 1.00 Mbps and not 1000.00 kbps. By contrast
    // 999 bytes are 7992 bits, or 7.99 kbps.
    const Case cases[] = {{100, "Test #1: 800.00 bps"},      {124.875, "Test #1: 1.00 kbps"},
                          {999, "Test #1: 7.99 kbps"},       {124999.875, "Test #1: 1.00 Mbps"},
                          {0, "Test #1: 0.00 bps"},          {1250000, "Test #1: 10.00 Mbps"}};
    for (const auto& c : cases) EXPECT_EQ(SettingsNetworkSpeedTestRateLine(1, c.bytesPerSecond), c.line) << c.bytesPerSecond;
    EXPECT_EQ(SettingsNetworkSpeedTestRateLine(7, 100), "Test #7: 800.00 bps");
}

TEST_F(SpeedTestScreenTest, TheQuestionsTheTestTheUploadAndTheResults) {
    auto screen = openTest();
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kSlowDownloadQuestion);
    EXPECT_EQ(title(*screen), text("WQUSettingNetworkDownloadSpeedTestTitle"));
    EXPECT_EQ(description(*screen), text("WQUSpeedTestExplanitoryText"));
    // The order matters to the other tests, which choose by position: row 0 is Yes, row 1 No and
    // row 2 Cancel.
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{GXLocalizedString("Yes"), GXLocalizedString("No"),
                                                        GXLocalizedString("Cancel")}));
    EXPECT_TRUE(screen->networkSpeedTestView()->progressView()->isHidden());
    EXPECT_EQ(screen->networkSpeedTestView()->accessibilityLabel(), title(*screen));
    EXPECT_EQ(screen->networkSpeedTestView()->accessibilitySecondaryLabel(), description(*screen));

    choose(0);
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kExpectedSpeed);
    EXPECT_EQ(description(*screen), text("WQUSpeedTestExpectedDownloadSpeedText"));
    // Positions decide the number reported: row 0, unknown, gives 0, row 1 gives 14, row 3 gives
    // 12 and row 5 gives 10.
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{text("WQUSettingNetworkSpeed_Unknown"), text("WQUSettingNetworkSpeed_14"),
                                                        text("WQUSettingNetworkSpeed_13"), text("WQUSettingNetworkSpeed_12"),
                                                        text("WQUSettingNetworkSpeed_11"), text("WQUSettingNetworkSpeed_10")}));

    // Not settled here, because settling would run past the short starting page before it could be
    // looked at.
    choose(1, false);
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kStarting);
    EXPECT_EQ(title(*screen), "");
    EXPECT_TRUE(rows(*screen).empty());
    ui().advance(0.09);
    EXPECT_TRUE(manager->starts.empty()) << "the test starts 0.1 s after the starting page";
    ui().advance(0.01);
    ASSERT_EQ(manager->starts.size(), 1u);
    // The bundle has a version and no source version: the report's two keys, crosswise.
    EXPECT_EQ(manager->starts[0], pf::Value::dictionary({{"software-version", "N/A"},
                                                         {"software-build", VIMMERA_VERSION},
                                                         {"upload-reason", "slow-downloads"},
                                                         {"expected-connection-speed", int64_t(14)}}));
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kTesting);
    EXPECT_EQ(description(*screen), text("WQUSpeedTestingDownloadSpeedText"));
    // While the test runs the bar takes the place of the rows, and the menu, with nothing to
    // choose, refuses the focus.
    EXPECT_FALSE(screen->networkSpeedTestView()->progressView()->isHidden());
    EXPECT_FALSE(screen->networkSpeedTestView()->menuView()->acceptsFocus());

    // The percentage is cut off, not rounded: 0.4567 is 45.67 percent and shows as 45, where
    // rounding would give 46.
    post(GXNetworkLogUpdateProgressNotification, pf::Value::dictionary({{GXNetworkLogUpdatePercentCompleteKey, 0.4567}}));
    EXPECT_EQ(screen->networkSpeedTestView()->progressView()->percentage(), 45);

    // The two notices come in this order: the end of the downloads leads to the upload page, and
    // the end of the upload to the results.
    post(GXNetworkLogDownloadsFinishedNotification);
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kUploading);
    EXPECT_EQ(description(*screen), text("WQUSpeedTestingUploadingResultsText"));
    post(GXNetworkLogUploadFinishedNotification);
    ui().settle();
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kResults);
    EXPECT_EQ(title(*screen), text("WQUSettingNetworkDownloadSpeedTestResults"));
    EXPECT_EQ(description(*screen), text("WQUSpeedTestingResultsSuccessfulText"));
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{text("WQUSettingDone")}));
    EXPECT_TRUE(screen->networkSpeedTestView()->progressView()->isHidden());

    choose(0);
    EXPECT_EQ(top(), opener.get());
    EXPECT_EQ(manager->cancels, 0) << "leaving the results cancels nothing";
}

TEST_F(SpeedTestScreenTest, TheAnswersGoIntoTheReport) {
    // Both numbers are rows to choose, answer on the first question and speedRow on the second;
    // reason and speed are what the report must then hold.
    struct Case {
        int32_t answer, speedRow;
        const char* reason;
        int64_t speed;
    };
    // No does not drop the reason but sends "none", and an unknown speed is sent as 0. The keys
    // are absent only when the questions are skipped, as in the streamlined test.
    const Case cases[] = {{0, 0, "slow-downloads", 0}, {1, 3, "none", 12}, {1, 5, "none", 10}};
    for (const auto& c : cases) {
        auto screen = openTest();
        choose(c.answer);
        choose(c.speedRow);
        ui().advance(Screen::kStartDelaySeconds);
        ui().settle();
        ASSERT_FALSE(manager->starts.empty());
        // The manager is not cleared between cases, so this case's report is the last one and not
        // the first.
        EXPECT_EQ(manager->starts.back()["upload-reason"], pf::Value(c.reason)) << c.answer;
        EXPECT_EQ(manager->starts.back()["expected-connection-speed"], pf::Value(c.speed)) << c.speedRow;
        // Leaves the running test so that the next case starts again from the opener; the
        // assertion below stops the loop if that did not work.
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        ASSERT_EQ(top(), opener.get());
    }
    // Rows outside the six on the page, one past the end and one before the start, count as
    // unknown instead of reading beyond the list.
    EXPECT_EQ(Screen::_bandwidthIntValueForRow(6), 0);
    EXPECT_EQ(Screen::_bandwidthIntValueForRow(-1), 0);
}

TEST_F(SpeedTestScreenTest, StreamlinedSkipsTheQuestionsAndTheUploadPage) {
    // Must come before the screen is made: the check on its level below, ahead of opening, shows
    // that the first page is picked at construction.
    sharedDorvanePreferences()->setObjectForKey(true, kSettingsShowStreamlinedNetworkTestKey);
    auto screen = pf::make<Screen>();
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kStarting);
    open(screen);
    // Opening has already let the start delay pass, so no key press or further advance is needed.
    ASSERT_EQ(manager->starts.size(), 1u);
    EXPECT_FALSE(manager->starts[0].containsKey("upload-reason"));
    EXPECT_FALSE(manager->starts[0].containsKey("expected-connection-speed"));
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kTesting);
    // This one notice is enough to reach the results; no upload finished notice is posted or
    // awaited.
    post(GXNetworkLogDownloadsFinishedNotification);
    EXPECT_EQ(screen->speedTestDialogLevel(), Screen::kResults);
}

TEST_F(SpeedTestScreenTest, TheTestStartsOnlyOnceTheScreenIsShown) {
    // Made (at its starting page) but not yet shown, as while the stack signs the account in.
    sharedDorvanePreferences()->setObjectForKey(true, kSettingsShowStreamlinedNetworkTestKey);
    auto screen = pf::make<Screen>();
    // One second is far longer than the start delay of 0.1 s, so a delay counted from construction
    // would have started the test by now.
    ui().advance(1);
    EXPECT_TRUE(manager->starts.empty());
    open(screen);
    ui().advance(Screen::kStartDelaySeconds);
    ui().settle();
    // Exactly one start also shows that the time spent unshown did not leave a second one pending.
    EXPECT_EQ(manager->starts.size(), 1u);
}

TEST_F(SpeedTestScreenTest, AFailureReplacesTheScreenWithItsAlert) {
    // The fail step runs once the screen is open and before any question is answered. It either
    // prepares the manager to refuse or goes on to a running test and posts the error itself. A
    // null logged means that the log is not checked.
    struct Case {
        const char* name;
        std::function<void(Screen&)> fail;
        int64_t code;
        const char* reason;
        const char* suggestion;
        const char* logged;
    };
    // The first two cases reach the same alert by different paths: a test seen in progress, with
    // no start notice involved, and a start that is answered with status -4. In the third, the
    // status -19 appears only in the log line, while the posted error carries the general code -1.
    const Case cases[] = {
        {"another test at the start", [this](Screen&) { manager->inProgress = true; }, -4,
         "WQUSettingNetworkDownloadSpeedTestTestsInProgressErrorReason",
         "WQUSettingNetworkDownloadSpeedTestTestsInProgressErrorRecoverySuggestion", nullptr},
        {"status -4 from the test", [this](Screen&) { manager->refuseWith = -4; }, -4,
         "WQUSettingNetworkDownloadSpeedTestTestsInProgressErrorReason",
         "WQUSettingNetworkDownloadSpeedTestTestsInProgressErrorRecoverySuggestion",
         "Error starting Network Speed Test error code: -4, cannot continue. Bandwidth verification test likely in progress."},
        {"a connection failed", [this](Screen& screen) {
             answerAndStart(screen);
             post(GXNetworkLogErrorNotification, pf::Value::dictionary({{GXNetworkLogErrorStatusKey, int64_t(-19)}}));
         }, -1, "WQUSettingNetworkDownloadSpeedTestConnectionErrorReason",
         "WQUSettingNetworkDownloadSpeedTestConnectionErrorRecoverySuggestion",
         "Error uploading Network Speed Test data: -19, cannot continue"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager outlives the loop pass, so a refusal prepared for one case would otherwise
        // carry over into the next.
        manager->inProgress = false;
        manager->refuseWith.reset();
        manager->cancels = 0;
        auto screen = openTest();
        c.fail(*screen);
        // Levels rise along the path, so a value below kStarting means the questions are still
        // open. The third case has already answered them and must not press the keys again.
        if (screen->speedTestDialogLevel() < Screen::kStarting) {
            choose(0);
            choose(0);
            ui().advance(Screen::kStartDelaySeconds);
        }
        ui().settle();
        auto* alert = dynamic_cast<GXAlertController*>(top());
        ASSERT_TRUE(alert) << "level " << screen->speedTestDialogLevel();
        // The screen has left the stack by now but is still held here, which is why its error can
        // be read.
        ASSERT_TRUE(screen->postedError());
        EXPECT_EQ(screen->postedError()->code(), c.code);
        EXPECT_EQ(alert->primaryText(), text(c.reason));
        EXPECT_EQ(alert->secondaryText(), text(c.suggestion));
        // Two controllers are the opener and the alert. An alert pushed on top of the screen would
        // make three.
        EXPECT_EQ(ui().controllerStack().size(), 2u) << "the alert stands where the screen stood";
        if (c.logged) {
            EXPECT_TRUE(logged(c.logged));
        }
        // Nothing more: later notices change nothing, and leaving the alert cancels nothing.
        int32_t level = screen->speedTestDialogLevel();
        // On a running test this notice would move the screen on to the upload page, so an
        // unchanged level shows that it no longer reacts.
        post(GXNetworkLogDownloadsFinishedNotification);
        EXPECT_EQ(screen->speedTestDialogLevel(), level);
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        EXPECT_EQ(top(), opener.get());
        EXPECT_EQ(manager->cancels, 0);
    }
}

TEST_F(SpeedTestScreenTest, LeavingCancelsOnlyARunningTest) {
    struct Case {
        int32_t level;
        int cancels;
    };
    // Before the start there is nothing to cancel, and at the results the test is over. Uploading
    // still counts as running, so leaving there cancels once, just as during the downloads.
    const Case cases[] = {{Screen::kSlowDownloadQuestion, 0}, {Screen::kTesting, 1}, {Screen::kUploading, 1},
                          {Screen::kResults, 0}};
    for (const auto& c : cases) {
        manager->cancels = 0;
        auto screen = openTest();
        // The steps add up: for kResults all three lines run, for kUploading the first two, and
        // for the question page none.
        if (c.level >= Screen::kTesting) answerAndStart(*screen);
        if (c.level >= Screen::kUploading) post(GXNetworkLogDownloadsFinishedNotification);
        if (c.level >= Screen::kResults) post(GXNetworkLogUploadFinishedNotification);
        // Stops before the key press if the wrong page was reached, since the cancel count would
        // then say nothing about this case.
        ASSERT_EQ(screen->speedTestDialogLevel(), c.level);
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        EXPECT_EQ(top(), opener.get()) << c.level;
        EXPECT_EQ(manager->cancels, c.cancels) << c.level;
    }
}

TEST_F(SpeedTestScreenTest, CancelRowAndTheUploadersCancelNoticeLeave) {
    auto screen = openTest();
    // Row 2 is Cancel on the first question, so the screen closes before any report is made.
    choose(2);
    EXPECT_EQ(top(), opener.get());
    EXPECT_TRUE(manager->starts.empty());

    screen = openTest();
    answerAndStart(*screen);
    // The notice alone closes the screen; no key is pressed here.
    post(GXNetworkLogCanceledNotification);
    ui().settle();
    EXPECT_EQ(top(), opener.get());
}

TEST_F(SpeedTestScreenTest, RateLinesPerTestNumber) {
    // A true preference shows the rates without an internal build or the feature, so neither has
    // to be set up here.
    sharedDorvanePreferences()->setObjectForKey(true, kSettingsNetworkTestShowsRateKey);
    auto screen = openTest();
    answerAndStart(*screen);
    progress(100, 1);
    EXPECT_EQ(rates(*screen), "Test #1: 800.00 bps");
    progress(124.875, 1);
    EXPECT_EQ(rates(*screen), "Test #1: 1.00 kbps") << "the same test replaces its line";
    // A new test number adds a line and becomes the current one; the line of test 1 keeps its last
    // rate.
    progress(124999.875, 2);
    EXPECT_EQ(rates(*screen), "Test #1: 1.00 kbps\nTest #2: 1.00 Mbps");
    EXPECT_EQ(screen->currentDownloadTestNumber(), 2);
    // Only the line of test 2 changes. 999 bytes are 7992 bits, so it drops back from Mbps to
    // kbps.
    progress(999, 2);
    EXPECT_EQ(rates(*screen), "Test #1: 1.00 kbps\nTest #2: 7.99 kbps");

    // At 1280 x 720 the bar spans the middle, the rates directly under it.
    ui().settle();
    const pf::Rect bar = screen->networkSpeedTestView()->progressView()->frame();
    // Centred across the width: 448 on the left, 384 of bar and 448 on the right make 1280.
    EXPECT_EQ(bar, (pf::Rect{448, 432, 384, 28}));
    const pf::Rect text = screen->networkSpeedTestView()->progressRateView()->frame();
    // Without this, an empty text of no height placed at y 432 would pass the next check.
    EXPECT_GT(text.size.height, 0);
    EXPECT_EQ(text.origin.y + text.size.height, bar.origin.y);
}

TEST_F(SpeedTestScreenTest, RatesShowOnInternalBuildsWithTheFeatureUnlessThePreferenceSays) {
    struct Case {
        bool internal, feature;
        std::optional<bool> preference;
        bool shown;
    };
    // With no preference both the internal build and the feature are needed, so one of four
    // combinations shows the rates. A preference overrides them either way: false hides them where
    // both hold, and true shows them where neither does.
    const Case cases[] = {{false, false, std::nullopt, false}, {true, false, std::nullopt, false},
                          {false, true, std::nullopt, false},  {true, true, std::nullopt, true},
                          {true, true, false, false},          {false, false, true, true}};
    // Declared outside the loop so that it stays the shared manager for all the cases; only its
    // switch changes between them.
    Features features;
    for (const auto& c : cases) {
        KRXDevice::setInternalBuildOverrideForTesting(c.internal);
        features.enabled = c.feature;
        // The preference survives from one pass to the next, so a case without one has to clear it
        // and cannot simply leave it alone.
        if (c.preference)
            sharedDorvanePreferences()->setObjectForKey(*c.preference, kSettingsNetworkTestShowsRateKey);
        else
            sharedDorvanePreferences()->setObjectForKey(pf::Value(), kSettingsNetworkTestShowsRateKey);
        auto screen = openTest();
        answerAndStart(*screen);
        progress(100, 1);
        EXPECT_EQ(rates(*screen).empty(), !c.shown) << c.internal << c.feature << c.preference.value_or(false);
        // Closes the screen, so the next case opens a new one under its own settings.
        ui().press(kGXRemoteMenuButton);
        ui().settle();
    }
}

TEST_F(SpeedTestScreenTest, TheScreenReaderHearsEachPercentageOnceAcrossScreens) {
    // Announcements are looked for with an enabled reader in place. It is shared by the whole
    // process and is taken out again at the end of the test.
    auto reader = pf::make<GXSayline>();
    reader->setEnabled(true);
    GXSayline::setShared(reader);
    std::vector<const pf::Object*> announced;
    // The object of this notice is the element the reader turns to. The pointers are kept only to
    // be compared with the bar and are never followed.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXAXFocusContextDidChangeNotification, nullptr, nullptr,
        [&](pf::Notification* n) { announced.push_back(n->object()); });
    // Percentage and rate travel in one notice, so a single post updates both the bar and the rate
    // line.
    auto both = [](double fraction, double bytesPerSecond) {
        post(GXNetworkLogUpdateProgressNotification,
             pf::Value::dictionary({{GXNetworkLogUpdatePercentCompleteKey, fraction},
                                    {GXNetworkLogUpdateMeasuredBandwidthKey, bytesPerSecond},
                                    {GXNetworkLogTestNumberKey, int64_t(1)}}));
    };
    auto screen = openTest();
    answerAndStart(*screen);
    const pf::Object* bar = screen->networkSpeedTestView()->progressView();
    // Drops what was announced while the screen opened and its pages changed, leaving only what
    // the progress notices cause.
    announced.clear();
    // Traced through: 0 is passed over, 0.12 announces 12, 0.129 is cut to 12 and stays silent,
    // and 0.2 announces 20, which makes two.
    both(0.0, 100);
    both(0.12, 100);
    both(0.129, 100);
    both(0.2, 100);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), bar), 2) << "0 is not announced, 12 once";
    ui().press(kGXRemoteMenuButton);
    ui().settle();

    auto again = openTest();
    answerAndStart(*again);
    // The second screen has a bar of its own, so its announcements must be counted against this
    // pointer and not the first one.
    const pf::Object* secondBar = again->networkSpeedTestView()->progressView();
    announced.clear();
    both(0.2, 100);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), secondBar), 0) << "20 was heard on the first screen";
    // 30 differs from the last value heard, 20, so announcing goes on; the silence just before
    // came from the repeat and not from the new screen.
    both(0.3, 100);
    EXPECT_EQ(std::count(announced.begin(), announced.end(), secondBar), 1);

    // The block holds a reference to the local list, so it must stop observing before the list is
    // destroyed.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    GXSayline::setShared(nullptr);
}

TEST_F(SpeedTestScreenTest, TheStoreAccountIsAskedForWithTheSpeedTestsScope) {
    auto screen = pf::make<Screen>();
    // The same screen is asked before and after the manager is registered, which shows that the
    // manager is looked up at the time of the call and not kept from construction.
    EXPECT_FALSE(screen->secureResourceAuthenticator()) << "no store sign-in without its manager";

    auto storeManager = pf::make<VQLumoraStoreAuthenticationManager>();
    GXAuthenticationManager::registerManager(storeManager);
    auto authenticator = screen->secureResourceAuthenticator();
    auto* store = dynamic_cast<VQLumoraStoreAuthenticator*>(authenticator.get());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->scope(), uint32_t(kVQLumoraStoreScopeSpeedTest));
    // Pins the number as well as the name: if the constant changed, the line above would still
    // pass and this one would not.
    EXPECT_EQ(store->scope(), 1u);
    // The fixture does not clear this registry, so the test takes its manager out itself, by
    // account type.
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::lumora().get());
}

TEST_F(SpeedTestScreenTest, StartUpRegistersTheScreensByName) {
    // Fills the table of screens by name and also installs the shared network screens object; the
    // end of the test undoes both.
    SettingsNetworkSetupScreens::registerAll();
    // This one is really made, to check its type; for the two below it is enough that the name is
    // known.
    EXPECT_TRUE(pf::dynamicCast<Screen>(SettingsScreens::makeScreen("SettingsNetworkSpeedTestViewController")));
    EXPECT_TRUE(SettingsScreens::hasScreen("SettingsTroubleshootingController"));
    EXPECT_TRUE(SettingsScreens::hasScreen("SettingsLegalController"));
    EXPECT_NE(KRXHXNetworkScreensInterface::shared(), nullptr);

    // Taken away again: a network chooser in a later test would otherwise open the real advanced
    // screen where it finds none installed.
    KRXHXNetworkScreensInterface::setShared(nullptr);
    // The table outlasts the test, so a null maker is put over these names to keep the real
    // screens from being made in later tests.
    for (const char* name : {"SettingsNetworkViewController", "SettingsNetworkSpeedTestViewController",
                             "SettingsTroubleshootingController", "SettingsLegalController"})
        SettingsScreens::registerScreen(name, nullptr);
}

}  // namespace
