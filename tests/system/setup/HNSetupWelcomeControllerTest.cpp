/*
 * Runs the set-up driver from the language chooser through the network, locale and privacy steps
 * to its end, which is either a finished launch or a restart. The fixture replaces the network,
 * store front, screen reader, device and application with recording or in-memory versions, and
 * each test arranges their answers before it starts the driver. Time moves only by hand, while
 * internet tests and system notifications also need the real main loop, so the helpers run both. A
 * derived fixture adds hand-over from a nearby device. Results are read from the stack, the log,
 * the preferences and the recorded calls.
 */
#include "system/setup/HNSetupWelcomeController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/services/HostReachability.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/services/LockdownService.h"
#include "platform/services/SystemApplicationService.h"
#include "radio/service/PFDeviceInterface.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/HNSupervisedSetupController.h"
#include "settings/network/KRXAsyncNetworkTest.h"
#include "settings/network/KRXHXNetworkMenuController.h"
#include "settings/network/KRXHXTestController.h"
#include "settings/network/KRXSetupTextController.h"
#include "settings/setup/KRXLanguageChooserController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/setup/HNLanguageController.h"
#include "system/setup/HNLocaleSetupController.h"
#include "system/setup/HNNetworkFailureController.h"
#include "system/setup/HNPrivacyNoticeController.h"
#include "system/setup/HNWirelessSetupController.h"
#include "system/setup/KRXYDDeviceSetupManager.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/setup/FakeDeviceSetupServer.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

pf::Ref<KRXPreferences> shellPreferences() {
    return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
}

// The application as the driver reaches it: counts the launches it lets go on, and passes events
// on to the application that was installed before, if any.
class RecordingApplication final : public GXApplicationInterface {
public:
    // The previous application is borrowed, not owned, and may be null, which is why each
    // forwarded call checks it first.
    explicit RecordingApplication(GXApplicationInterface* previous) : _previous(previous) {}
    void postEvent(pf::Ref<GXEvent> event) override {
        if (_previous) _previous->postEvent(std::move(event));
    }
    void adjustToDisplayChange() override {
        if (_previous) _previous->adjustToDisplayChange();
    }
    // Counted and not passed on. A set-up that needs no restart ends with a count of 1; one that
    // restarts leaves it at 0 and records a shutdown instead.
    void completeNormalApplicationDidFinishLaunching() override { ++launchesCompleted; }
    int launchesCompleted = 0;

private:
    GXApplicationInterface* _previous;
};

// A screen reader that records what it is asked to say.
class RecordingSayline final : public GXSayline {
public:
    static void setOn(bool on) { setClassEnabled(on); }
    // The test decides whether the reader is busy, which lets it hold the greeting back and
    // release it later.
    bool isSpeaking() const override { return speaking; }
    void speakGreetingMessageInLanguage(const std::string& language) override {
        // The prefix tells the two kinds of message apart, so a test can check the kind without
        // fixing the language that follows.
        spoken.push_back("greeting:" + language);
    }
    void speakBluetoothOOBMessageInLanguage(const std::string& language) override {
        spoken.push_back("bluetooth:" + language);
    }
    bool speaking = false;
    std::vector<std::string> spoken;
};

class RecordingDevice final : public PFDeviceInterface {
public:
    // Answers the last name set, or "Box" as long as none was. The list keeps each call, so a test
    // can tell one renaming from two.
    std::string hwDeviceName() override { return names.empty() ? "Box" : names.back(); }
    void setHWDeviceName(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
};

// The whole set-up driver on the headless screen, over the in-memory network, store front and
// set-up server, with a manual clock. Every string answers its key.
class HNSetupWelcomeControllerTest : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    // The parameter is the screen height. The size is chosen in the constructor, before SetUp
    // touches the interface; for 720 the harness keeps its default.
    HNSetupWelcomeControllerTest() {
        if (GetParam() == 1080) useSize(1920, 1080);
    }
    void SetUp() override {
        GXHarbexManager::resetForTesting();
        KRXStoreFront::sharedInstance()->resetForTesting();
        ui().captureLog({kKRXSystemLog, "GXLog"}, 6);
        // The installed application is remembered before it is replaced, because the recorder
        // forwards to it and TearDown puts it back.
        previousApplication = GXApplicationInterface::shared();
        application = std::make_unique<RecordingApplication>(previousApplication);
        GXApplicationInterface::setShared(application.get());
        // A shutdown request ends up in a list, true standing for a reboot. The length of the list
        // therefore shows whether set-up asked more than once.
        pf::SystemApplicationService::setShutDownHandler([this](bool reboot) { shutDowns.push_back(reboot); });
        sayline = pf::make<RecordingSayline>();
        GXSayline::setShared(sayline);
        RecordingSayline::setOn(false);
        PFDeviceInterface::setShared(&device);
        // The driver starts and stops the box's own offer; its hour-long timer must not reach
        // another test.
        KRXYDDeviceSetupManager::sharedInstance()->stop();
        // These flags are among the results that tests read back, so each test begins with empty
        // values in them and cannot pass on what an earlier one stored.
        for (const char* key : {kKRXSetupDoneKey, kHNLocaleHasBeenSetKey, HNPrivacyNoticeController::kDidShowPrivacyNoticeKey})
            shellPreferences()->setObjectForKey(pf::Value(), key);
        // English and France are the base that the restart decision is measured against: choosing
        // "fr" counts as a change of language, and a store front answering "DE" as a change of
        // locale.
        ASSERT_TRUE(pf::setSystemLanguage("en"));
        ASSERT_TRUE(pf::setSystemCountryCode("FR"));
        setCrashReporting(false);
        setInternet(true);
        ui().settle();
    }
    void TearDown() override {
        // The controllers leave the stack and the driver is released while the fakes are still
        // installed, with a settle after each step, so that work they trigger on the way out still
        // meets the fakes. Only then are the shared objects reset.
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        welcome = nullptr;
        ui().settle();
        pf::HostReachability::setFlagsForTesting(std::nullopt);
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        GXHarbexManager::resetForTesting();
        KRXStoreFront::sharedInstance()->resetForTesting();
        pf::SystemApplicationService::setShutDownHandler(nullptr);
        // The recording application and the device belong to this fixture, so the shared pointers
        // to them have to be withdrawn before it is destroyed.
        GXApplicationInterface::setShared(previousApplication);
        RecordingSayline::setOn(false);
        GXSayline::setShared(nullptr);
        PFDeviceInterface::setShared(nullptr);
        KRXYDDeviceSetupManager::sharedInstance()->stop();
        vtest::UIHarnessTest::TearDown();
    }

    static void setCrashReporting(bool allowed) {
        ASSERT_TRUE(KRXConfigurationProfileService::setBoolValueForSetting(
            allowed, KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission));
    }
    static std::optional<bool> crashReporting() {
        return KRXConfigurationProfileService::effectiveBoolValueForSetting(
            KRXConfigurationProfileService::kKRXSettingAllowDiagnosticSubmission);
    }
    // The link flag and the address decide the road: a link with an address leads to the wired
    // internet test, no link and no address to the wireless step.
    void setWired(bool link, const std::string& address) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWired,
                                    {"eth0", link, address, "255.255.255.0", "192.0.2.1", {}, "aa:00:00:00:00:01", ""});
    }
    // Gives the store front its answer. Called before start(), it lets the locale step finish
    // without its spinner. "FR" equals the country set in SetUp, so it causes no restart.
    void setStoreFrontCountry(const std::string& country) {
        KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143442", country, "fr", "France"));
        ui().settle();
    }

    void start() {
        welcome = pf::make<HNSetupWelcomeController>();
        // The driver becomes the only controller at the bottom of the stack, and the settle lets
        // it put the language chooser on top.
        ui().stack().replaceAllControllersWithController(welcome);
        ui().settle();
    }
    GXController* top() { return ui().stack().peekController(); }
    // The stack, bottom first, for failure messages.
    std::string stackNames() {
        std::string names;
        for (const auto& c : ui().stack().controllers()) names += std::string(typeid(*c).name()) + " ";
        return names;
    }
    // Gives null when the top controller is of another class, so the same call serves both to
    // assert which screen is showing and to reach it.
    template <typename T> T* topAs() { return dynamic_cast<T*>(top()); }
    bool logged(const std::string& text) {
        // The whole message must match, not a part of it, so the expected texts have to follow the
        // log's wording exactly.
        for (const auto& line : ui().logLines())
            if (line.message == text) return true;
        return false;
    }
    size_t countLogged(const std::string& text) {
        size_t count = 0;
        for (const auto& line : ui().logLines()) count += line.message == text;
        return count;
    }
    // Picks the focused language in the out-of-box chooser, as the remote does.
    void chooseLanguage(const std::string& language) {
        // Plays the part of the system: the language is set first and the change announced
        // afterwards, since the announcement is what moves the driver on. A failed assertion in
        // here ends only the helper, and the calling test goes on.
        auto* chooser = topAs<KRXLanguageChooserController>();
        ASSERT_NE(chooser, nullptr) << "the language chooser is not on top";
        ASSERT_TRUE(pf::setSystemLanguage(language));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXLanguageChanged, nullptr);
        // Not settled: the clock must not move while an internet test may be waiting.
        ui().runUntilIdle();
    }
    // Lets the internet test on top answer. The reachability is set before the test starts; a
    // passing test answers at its first check, so no later timer of set-up runs out meanwhile.
    void finishInternetTest(bool reachable) {
        ASSERT_NE(topAs<KRXHXTestController>(), nullptr) << "no internet test on top";
        // Holding a reference keeps the finished test alive, so no new controller can take its
        // address and make the comparison below believe that the old one is still on top.
        pf::Ref<GXController> test(top());
        // A failing test needs all its checks: the first one, then one retry interval for each of
        // the others. With four checks that would be the first delay plus three intervals.
        ui().advance(reachable ? KRXAsyncNetworkTest::kFirstCheck
                               : KRXAsyncNetworkTest::kFirstCheck +
                                     KRXAsyncNetworkTest::kRetryInterval * (KRXAsyncNetworkTest::kChecks - 1));
        // The answer comes through the real main loop, which the manual clock does not drive. Each
        // pass therefore also lets the interface work, until another screen has replaced the test.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return top() != test.get();
        }));
        ui().runUntilIdle();
    }
    static void setInternet(bool reachable) {
        pf::HostReachability::setFlagsForTesting(reachable ? pf::HostReachability::kReachable : 0u);
    }
    // Continue on the notice, then the given answer in the consent dialog.
    void continueAndAnswer(int downs) {
        ASSERT_NE(topAs<HNPrivacyNoticeController>(), nullptr) << "no notice on top";
        ui().settle();
        // The answer is queued before the press that opens the dialog, because a modal dialog runs
        // its own loop and the press would not return until it is answered. No step down picks the
        // answer that allows reports, one step down the answer that refuses them.
        onceModal([this, downs] {
            for (int i = 0; i < downs; ++i) ui().press(kGXRemoteDownButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
    }
    // Takes the driver from the start through the language and a passing wired test.
    void runToNotice(const std::string& language) {
        // Link and country are ready before the start, so neither the network step nor the locale
        // step has to wait and the notice follows straight after the passing test.
        setWired(true, "192.0.2.20");
        setStoreFrontCountry("FR");
        start();
        chooseLanguage(language);
        ASSERT_NE(topAs<KRXHXTestController>(), nullptr) << "the wired test comes right after the language";
        finishInternetTest(true);
    }

    // Declared before the driver, so the in-memory network outlives the last reference to it when
    // the members are destroyed.
    vtest::FakeNetworkServices net;
    GXApplicationInterface* previousApplication = nullptr;
    std::unique_ptr<RecordingApplication> application;
    std::vector<bool> shutDowns;
    pf::Ref<RecordingSayline> sayline;
    RecordingDevice device;
    pf::Ref<HNSetupWelcomeController> welcome;
};

// ---- The wired road and the end ----

TEST_P(HNSetupWelcomeControllerTest, TheWiredRoadEndsOnTheMenuWithoutARestart) {
    runToNotice("en");
    EXPECT_EQ(ui().stack().controllersLabeled(kHNSetupNetMenuLabel).size(), 0u) << "no wireless chooser";
    EXPECT_TRUE(welcome->didNetworkSetupSucceed());
    EXPECT_TRUE(logged("SETUP/locale already complete, not showing spinner"));
    EXPECT_EQ(ui().stack().controllersOfClass(typeid(GXTextWithSpinnerController)).size(), 0u);
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
    // Reaching the notice does not finish set-up. The launch is completed only after the notice
    // has been answered, as the count further down shows.
    EXPECT_EQ(application->launchesCompleted, 0);

    continueAndAnswer(0);
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(HNPrivacyNoticeController::kDidShowPrivacyNoticeKey, false));
    EXPECT_EQ(crashReporting(), true);
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(kKRXSetupDoneKey, false));
    EXPECT_TRUE(logged("SETUP: Language and locale didn't change, no restart required."));
    EXPECT_EQ(application->launchesCompleted, 1);
    EXPECT_TRUE(shutDowns.empty());
    EXPECT_EQ(top(), welcome.get());
    // Menu stays with the driver: set-up cannot be backed out of.
    auto menu = GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonDown);
    // True means that the driver took the event itself, so it goes no further and the stack is not
    // popped.
    EXPECT_TRUE(welcome->gxEventAction(*menu));
}

TEST_P(HNSetupWelcomeControllerTest, AnotherLanguageRestartsTheShellOnce) {
    runToNotice("fr");
    continueAndAnswer(1);
    EXPECT_EQ(crashReporting(), false);
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(kKRXSetupDoneKey, false));
    EXPECT_TRUE(logged("SETUP: Change of language:1 or locale:0 requires restart."));
    // One entry, and it is true: a reboot was asked for exactly once. The language went from "en"
    // to "fr" while the country stayed "FR", which is the 1 and the 0 in the log line.
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
    EXPECT_EQ(application->launchesCompleted, 0);
}

// ---- The failure screen ----

TEST_P(HNSetupWelcomeControllerTest, TheWiredFailureScreenLeadsOnAsItsRowsSay) {
    struct Case {
        const char* name;
        int64_t row;
    };
    const Case cases[] = {{"skip", HNNetworkFailureController::kSkipRow},
                          {"start over", HNNetworkFailureController::kStartOverRow},
                          {"manual set-up", HNNetworkFailureController::kManualSetupRow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clearRecords();
        setWired(true, "192.0.2.20");
        // The host is made unreachable before the driver starts, so the test that follows the
        // language is bound to fail and bring up the failure screen.
        setInternet(false);
        start();
        chooseLanguage("en");
        finishInternetTest(false);
        EXPECT_TRUE(logged("NET: failed to connect to Internet for wired network"));
        auto* failure = topAs<HNNetworkFailureController>();
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->title(), "NetworkSetupInternetFailureTitle");
        EXPECT_EQ(failure->itemCount(), 4);
        // The row is chosen by a direct call and not with the remote, so the case does not depend
        // on where the focus starts.
        failure->itemSelected(c.row);
        ui().runUntilIdle();
        if (c.row == HNNetworkFailureController::kSkipRow) {
            // Straight to the notice: no country from the store front without the internet.
            EXPECT_NE(topAs<HNPrivacyNoticeController>(), nullptr) << stackNames();
            EXPECT_TRUE(ui().stack().controllersOfClass(typeid(GXTextWithSpinnerController)).empty());
            EXPECT_FALSE(logged("SETUP/locale already complete, not showing spinner"));
            EXPECT_FALSE(welcome->didNetworkSetupSucceed());
        } else if (c.row == HNNetworkFailureController::kStartOverRow) {
            // The network step again, with the wired interface up: a new test.
            EXPECT_NE(topAs<KRXHXTestController>(), nullptr);
            // Done and succeeded are separate states. After a failed test the step counts as done
            // but not as succeeded, and only the new passing test below sets the second.
            EXPECT_TRUE(welcome->isNetworkSetupDone());
            EXPECT_FALSE(welcome->didNetworkSetupSucceed());
            setInternet(true);
            finishInternetTest(true);
            EXPECT_TRUE(welcome->didNetworkSetupSucceed());
        } else {
            ASSERT_NE(dynamic_cast<KRXTCPIPConfigController*>(top()), nullptr) << stackNames();
            setInternet(true);
            // Reports a finished manual configuration straight to the failure screen, without
            // filling in the address form. Reachability is restored first, because this report
            // starts a new internet test.
            failure->configurationComplete(true, 0);
            ui().runUntilIdle();
            // The new address is tried before set-up goes on, to the locale step (the store front
            // is silent here).
            ASSERT_NE(topAs<KRXHXTestController>(), nullptr);
            finishInternetTest(true);
            EXPECT_TRUE(welcome->didNetworkSetupSucceed());
            EXPECT_NE(topAs<GXTextWithSpinnerController>(), nullptr) << stackNames();
        }
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        welcome = nullptr;
    }
}

// ---- The wireless road ----

TEST_P(HNSetupWelcomeControllerTest, WithoutAWiredLinkTheWirelessStepReportsToTheDriver) {
    struct Case {
        const char* name;
        int result;  // 0 joined and online, 1 joined without internet, 2 Menu on the chooser
    };
    const Case cases[] = {{"success", 0}, {"failure", 1}, {"menu", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().clearRecords();
        setWired(false, "");
        start();
        chooseLanguage("en");
        // The step is looked up by class because it is not the top controller: the network chooser
        // lies above it.
        auto steps = ui().stack().controllersOfClass(typeid(HNWirelessSetupController));
        ASSERT_EQ(steps.size(), 1u);
        auto* step = dynamic_cast<HNWirelessSetupController*>(steps.front().get());
        ASSERT_NE(topAs<KRXHXNetworkMenuController>(), nullptr);
        // The answer is the opposite of the one on the wired road. Here the driver must leave Menu
        // alone, so that the chooser can use it to skip the network.
        EXPECT_FALSE(welcome->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonDown)))
            << "Menu belongs to the wireless step while it is held";
        pf::WiFiNetwork record;
        record.ssid = "Home";
        if (c.result == 0) {
            // The choice is reported directly to the step; the second argument says whether the
            // internet was reached. Success takes both the chooser and the step off the stack.
            step->networkWasSelected(GXHarbexNetwork::networkWithWiFiNetwork(record).get(), true);
            ui().settle();
            EXPECT_TRUE(welcome->isNetworkSetupDone());
            EXPECT_TRUE(welcome->wasNetworkTested());
            EXPECT_TRUE(welcome->didNetworkSetupSucceed());
            EXPECT_TRUE(ui().stack().controllersLabeled(kHNSetupNetMenuLabel).empty());
            EXPECT_TRUE(ui().stack().controllersOfClass(typeid(HNWirelessSetupController)).empty());
        } else if (c.result == 1) {
            step->networkWasSelected(GXHarbexNetwork::networkWithWiFiNetwork(record).get(), false);
            ui().settle();
            EXPECT_TRUE(logged("NET: failed to connect to Internet with wireless network Home"));
            ASSERT_NE(topAs<HNNetworkFailureController>(), nullptr);
            auto below = ui().stack().controllers();
            ASSERT_GE(below.size(), 2u);
            // After a failure the chooser stays directly below the failure screen, so there is
            // still a list of networks to go back to.
            EXPECT_EQ(below[below.size() - 2], ui().stack().controllersLabeled(kHNSetupNetMenuLabel).front());
            EXPECT_TRUE(welcome->isNetworkSetupDone());
            EXPECT_FALSE(welcome->didNetworkSetupSucceed());
        } else {
            // Menu on the chooser gives up on the network. With no network there is nothing to ask
            // the store front, so the locale spinner is passed over and the notice comes next.
            ui().press(kGXRemoteMenuButton);
            ui().settle();
            EXPECT_TRUE(logged("SETUP/locale spinner skipped, no net"));
            EXPECT_NE(topAs<HNPrivacyNoticeController>(), nullptr);
            EXPECT_FALSE(welcome->didNetworkSetupSucceed());
        }
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        welcome = nullptr;
    }
}

// ---- The locale ----

TEST_P(HNSetupWelcomeControllerTest, ASilentStoreFrontShowsTheSpinnerForTenSeconds) {
    setWired(true, "192.0.2.20");
    start();
    chooseLanguage("en");
    finishInternetTest(true);
    auto* spinner = topAs<GXTextWithSpinnerController>();
    ASSERT_NE(spinner, nullptr) << stackNames();
    // Stops half a second short of the time-out, where the spinner must still be up; the next
    // second ends half a second past it.
    ui().advance(HNLocaleSetupController::kStoreFrontTimeout - 0.5);
    EXPECT_EQ(top(), spinner);
    ui().advance(1);
    ui().settle();
    EXPECT_NE(topAs<HNPrivacyNoticeController>(), nullptr);
    EXPECT_EQ(pf::systemCountryCode(), "FR");
    // A time-out is not an answer: the country stays as it was and the locale is not marked as
    // set.
    EXPECT_FALSE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
}

TEST_P(HNSetupWelcomeControllerTest, AStoreFrontAnswerDuringTheWaitSetsTheCountryAndRestarts) {
    setWired(true, "192.0.2.20");
    start();
    chooseLanguage("en");
    finishInternetTest(true);
    ASSERT_NE(topAs<GXTextWithSpinnerController>(), nullptr);
    ui().advance(4);
    // The answer comes 4 seconds into the wait, ending it early. The country moves from "FR" to
    // "DE" with the language unchanged, hence language:0 and locale:1 in the log.
    KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143443", "DE", "de", "Germany"));
    ui().settle();
    EXPECT_EQ(pf::systemCountryCode(), "DE");
    ASSERT_NE(topAs<HNPrivacyNoticeController>(), nullptr);
    continueAndAnswer(0);
    EXPECT_TRUE(logged("SETUP: Change of language:0 or locale:1 requires restart."));
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
}

// ---- The greeting ----

TEST_P(HNSetupWelcomeControllerTest, TheGreetingIsSpokenWhileTheLanguageIsChosen) {
    struct Case {
        const char* name;
        bool readerOn, speaking;
        std::vector<std::pair<double, size_t>> spokenAt;  // seconds after start, spoken so far
        const char* first;
    };
    // Each pair holds seconds since the start and the total spoken by then. With the reader off
    // the greeting comes at 15 s and repeats every 60 s, so at 75 and 135; the times lie 0.1 s to
    // either side. A reader that is on but silent gives the Bluetooth message instead, and one
    // that is speaking delays it.
    const Case cases[] = {
        {"reader off", false, false, {{14.9, 0}, {15.1, 1}, {75.1, 2}, {135.1, 3}}, "greeting:"},
        {"reader on, silent", true, false, {{14.9, 0}, {15.1, 1}}, "bluetooth:"},
        {"reader speaking", true, true, {{15.1, 0}, {30.1, 0}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sayline->spoken.clear();
        sayline->speaking = c.speaking;
        RecordingSayline::setOn(c.readerOn);
        setWired(false, "");
        const double t0 = ui().now();
        start();
        for (const auto& [at, count] : c.spokenAt) {
            // Advances by what is left until the wanted moment, not by a fixed step, because
            // settling in start() may already have moved the clock.
            ui().advance(t0 + at - ui().now());
            EXPECT_EQ(sayline->spoken.size(), count) << "at " << at;
        }
        if (*c.first) {
            ASSERT_FALSE(sayline->spoken.empty());
            EXPECT_TRUE(sayline->spoken.front().starts_with(c.first));
        }
        if (c.speaking) {
            // Once the reader is quiet, the next try speaks.
            sayline->speaking = false;
            // While the reader is busy the driver tries again every 15 s. The clock stands at
            // 30.1, so this reaches 45.1 and takes in the try at 45.
            ui().advance(15);
            EXPECT_EQ(sayline->spoken.size(), 1u);
        }
        // The network step ends the greeting for good.
        chooseLanguage("en");
        const size_t spoken = sayline->spoken.size();
        EXPECT_TRUE(welcome->saylineGreetingCancelled());
        // Five minutes would hold several of the 60-second repeats, so an unchanged count shows
        // that the timer is gone and not merely late.
        ui().advance(300);
        EXPECT_EQ(sayline->spoken.size(), spoken);
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        welcome = nullptr;
    }
}

TEST_P(HNSetupWelcomeControllerTest, AKeyInTheChooserPutsTheGreetingOff) {
    setWired(false, "");
    start();
    ui().advance(10);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXRestartSaylineGreetingTimerNotification, nullptr);
    // The key at 10 s moves the greeting from 15 s to 25 s. This stops at about 24.5 s, with
    // nothing spoken yet, and the next second passes 25.
    ui().advance(14.5);
    EXPECT_TRUE(sayline->spoken.empty()) << "15 s from the key, not from the start";
    ui().advance(1);
    EXPECT_EQ(sayline->spoken.size(), 1u);
}

// ---- Set-up from a nearby device ----

class NearbyDeviceTest : public HNSetupWelcomeControllerTest {
protected:
    void SetUp() override {
        // The base goes first, since it stops the shared manager. The tests then use a manager of
        // their own over a fake server, whose announcements and answers they control.
        HNSetupWelcomeControllerTest::SetUp();
        server = pf::make<vtest::FakeDeviceSetupServer>();
        manager = KRXYDDeviceSetupManager::makeForTesting(server);
        manager->start();
    }
    void TearDown() override {
        // The manager is released before the base takes the interface down, so it cannot react to
        // the screens being removed.
        manager = nullptr;
        HNSetupWelcomeControllerTest::TearDown();
    }
    // Announces "Phone" and answers the code shown, with the given entries.
    void handOver(pf::Value info, bool rightCode = true) {
        server->announce("Phone");
        ui().runUntilIdle();
        ASSERT_NE(top(), nullptr);
        ASSERT_EQ(top()->identifier(), kHNSetupPreparingIdentifier);
        const std::string code = manager->setupCode();
        // The wrong code must differ from the one shown, whatever that is: "000000" serves, unless
        // it happens to be the real code, in which case "000001" is sent.
        server->sendInfo(std::move(info), rightCode ? code : (code == "000000" ? "000001" : "000000"));
        ui().runUntilIdle();
    }
    static pf::Value fullInfo(bool withDiagnostics) {
        auto info = pf::Value::dictionary({{kYDDeviceSetupInfoKeyLanguage, std::string("fr")},
                                           {kYDDeviceSetupInfoKeyCountryCode, std::string("DE")},
                                           {kYDDeviceSetupInfoKeyNetworkSSID, std::string("Home")},
                                           {kYDDeviceSetupInfoKeyNetworkPassword, std::string("pw")}});
        // The diagnostics entry is added only on request, because leaving it out is a case of its
        // own: an absent answer is not the same as "no".
        if (withDiagnostics) info.setObjectForKey(pf::Value(false), kYDDeviceSetupInfoKeyDiagnosticsEnabled);
        return info;
    }
    // Every file under the root that holds the text.
    std::vector<std::string> filesHolding(const std::string& text) {
        std::vector<std::string> found;
        // Walks all directories below the root and reads the regular files as raw bytes, so text
        // inside a binary file is found as well.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root().path())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(text) != std::string::npos) found.push_back(entry.path().string());
        }
        return found;
    }

    pf::Ref<vtest::FakeDeviceSetupServer> server;
    pf::Ref<KRXYDDeviceSetupManager> manager;
};

TEST_P(NearbyDeviceTest, TheHandedOverSettingsAreAppliedAndTheNetworkChooserGetsTheWiFi) {
    setWired(false, "");
    pf::WiFiNetwork home;
    home.ssid = "Home";
    home.bssid = "02:00:00:00:00:01";
    home.channel = 6;
    net.wifi.setAccessPoints({home});
    start();
    server->announce("Phone");
    ui().settle();
    // The announcement counts as one user action, although nobody has touched the remote.
    EXPECT_EQ(ui().notificationCount(GXUserActionNotification), 1u);
    auto* preparing = topAs<KRXSetupTextController>();
    ASSERT_NE(preparing, nullptr);
    EXPECT_EQ(preparing->identifier(), kHNSetupPreparingIdentifier);
    ASSERT_NE(preparing->informationPrompt(), nullptr);
    const std::string code = manager->setupCode();
    EXPECT_NE(preparing->informationPrompt()->text().find(code), std::string::npos) << "the code is shown";
    // The announcement alone ends the spoken greeting; the driver does not wait for the
    // information to arrive.
    EXPECT_TRUE(welcome->saylineGreetingCancelled());

    server->sendInfo(fullInfo(true), code);
    ui().settle();
    EXPECT_EQ(pf::systemLanguage(), "fr");
    EXPECT_EQ(pf::systemCountryCode(), "DE");
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
    EXPECT_EQ(crashReporting(), false);
    EXPECT_TRUE(welcome->tapToSetupSucceeded());
    // The language arrives through the system, and the network step follows: the chooser looks
    // for the handed-over network and joins it without asking, and its internet test passes.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXLanguageChanged, nullptr);
    ui().runUntilIdle();
    // Joining needs the manual clock and the internet test needs the real main loop, so each pass
    // moves the clock by half a second until the notice appears.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        ui().advance(0.5);
        return topAs<HNPrivacyNoticeController>() != nullptr;
    })) << stackNames();
    const auto& calls = net.wifi.calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "associate Home"), calls.end()) << testing::PrintToString(calls);
    EXPECT_EQ(net.wifi.lastDirectedSSID(), "Home");
    EXPECT_TRUE(welcome->didNetworkSetupSucceed());
    // The exchange's time-out cannot take the user's screen away later.
    ui().advance(KRXYDDeviceSetupManager::kSetupTimeout + 1);
    ui().runUntilIdle();
    EXPECT_NE(topAs<HNPrivacyNoticeController>(), nullptr) << stackNames();

    // The country came with the information: no wait for the store front.
    EXPECT_TRUE(logged("SETUP/locale already complete, not showing spinner"));
    ASSERT_NE(topAs<HNPrivacyNoticeController>(), nullptr) << stackNames();
    ui().settle();
    // A plain press without a queued answer: the hand-over included the diagnostics choice, so no
    // dialog may open, and the line below confirms that no modal loop is running.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_FALSE(GXDialog::isInModalLoop());
    EXPECT_TRUE(logged("SETUP: Skipping crash reporting dialog - tap to setup succeeded."));
    EXPECT_EQ(shutDowns, std::vector<bool>{true});
    EXPECT_EQ(crashReporting(), false);

    // The Wi-Fi password is kept nowhere.
    ASSERT_TRUE(KRXPreferences::synchronizeAllDomains());
    // The quotes belong to the searched text, so the two letters inside some other word do not
    // count. The log lines are searched for the bare letters.
    EXPECT_EQ(filesHolding("\"pw\""), std::vector<std::string>{});
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("pw"), std::string::npos) << line.message;
}

TEST_P(NearbyDeviceTest, WithoutADiagnosticsAnswerTheDialogIsStillAsked) {
    setWired(true, "192.0.2.20");
    setStoreFrontCountry("DE");
    start();
    handOver(fullInfo(false));
    // The hand-over counts as a success even without the diagnostics entry; only the skipping of
    // the dialog depends on it.
    EXPECT_TRUE(welcome->tapToSetupSucceeded());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXLanguageChanged, nullptr);
    ui().runUntilIdle();
    finishInternetTest(true);
    // Set-up began with reports refused, so the final true can only come from this answer.
    continueAndAnswer(0);
    EXPECT_FALSE(logged("SETUP: Skipping crash reporting dialog - tap to setup succeeded."));
    EXPECT_EQ(crashReporting(), true) << "the answer in the dialog counts";
}

TEST_P(NearbyDeviceTest, AWrongCodeOrACancelGoesBackToTheLanguage) {
    // Both ways of ending an exchange run through the same checks: the language step is back once
    // and not pushed a second time, nothing was applied, and the server still accepts an
    // announcement.
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "wrong code");
        setWired(false, "");
        start();
        if (cancel) {
            server->announce("Phone");
            ui().settle();
            ASSERT_NE(topAs<KRXSetupTextController>(), nullptr);
            ui().press(kGXRemoteMenuButton);
            ui().settle();
        } else {
            handOver(fullInfo(true), false);
        }
        EXPECT_NE(topAs<KRXLanguageChooserController>(), nullptr);
        EXPECT_EQ(ui().stack().controllersLabeled(kHNLanguageControllerLabel).size(), 1u);
        EXPECT_EQ(pf::systemLanguage(), "en");
        EXPECT_FALSE(welcome->tapToSetupSucceeded());
        EXPECT_TRUE(manager->serverWasStarted()) << "the offer stands";
        // And the next announcement is taken.
        server->announce("Tablet");
        ui().settle();
        ASSERT_NE(top(), nullptr);
        EXPECT_EQ(top()->identifier(), kHNSetupPreparingIdentifier);
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        welcome = nullptr;
        // Ends the exchange that "Tablet" opened, so that the next case starts with no exchange
        // under way.
        server->fail();
        ui().settle();
    }
}

TEST_P(NearbyDeviceTest, InformationAfterTheNetworkStepChangesNothingButTheDialog) {
    setWired(false, "");
    start();
    chooseLanguage("en");
    ASSERT_TRUE(welcome->isNetworkSetupDone() || ui().stack().controllersOfClass(typeid(HNWirelessSetupController)).size() == 1);
    // Marks the network step as done. Information that arrives after that leaves language and
    // country alone, but the hand-over is still recorded as successful.
    welcome->wirelessSetupFailed();
    welcome->performSetupWithInfo(fullInfo(true));
    EXPECT_EQ(pf::systemLanguage(), "en");
    EXPECT_EQ(pf::systemCountryCode(), "FR");
    EXPECT_TRUE(welcome->tapToSetupSucceeded());
}

TEST_P(NearbyDeviceTest, AnHourLaterTheChooserStopsOfferingIt) {
    setWired(false, "");
    start();
    ui().advance(KRXYDDeviceSetupManager::kOfferDuration);
    ui().settle();
    // The notification comes once when the offer runs out, and the language step that is already
    // on the stack changes its prompt without being replaced.
    EXPECT_EQ(ui().notificationCount(KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification), 1u);
    auto steps = ui().stack().controllersLabeled(kHNLanguageControllerLabel);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(dynamic_cast<HNLanguageController*>(steps.front().get())->promptForAutomaticSetupDisabled());
}

// ---- Supervised set-up ----

TEST_P(HNSetupWelcomeControllerTest, ASupervisedStartReplacesTheStepAndAFailureStartsOver) {
    struct Case {
        const char* reason;
        const char* posted;
    };
    // Each failure reason is passed on as a system notification with its own ending. "X" is not
    // among the known reasons and falls back to the general name without an ending.
    const Case cases[] = {{"Network", "com.zelto.vimmera.configurator.setup-failed.network"},
                          {"Cancel", "com.zelto.vimmera.configurator.setup-failed.cancel"},
                          {"ProfileInstall", "com.zelto.vimmera.configurator.setup-failed.profile"},
                          {"X", "com.zelto.vimmera.configurator.setup-failed"}};
    auto observer = pf::SystemNotifications::create();
    ASSERT_NE(observer, nullptr);
    std::vector<std::string> received;
    // All the names are observed before the first case runs, so a notification sent under the
    // wrong name would show up in the list too.
    for (const Case& c : cases) observer->addObserverForName(c.posted, [&](const std::string& n) { received.push_back(n); });
    // The name stored here is what the driver gives the device when supervised set-up starts,
    // which the check for "Den" in each case confirms.
    KRXPreferences::preferencesForDomain(pf::LockdownService::kDomain)
        ->setObjectForKey(pf::Value(std::string("Den")), kHNUserAssignedDeviceNameKey);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        received.clear();
        setWired(false, "");
        start();
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kHNStartSupervisedSetupNotification, nullptr);
        ui().settle();
        auto* supervised = topAs<HNSupervisedSetupController>();
        ASSERT_NE(supervised, nullptr);
        auto stack = ui().stack().controllers();
        ASSERT_EQ(stack.size(), 2u) << "the language step is dropped";
        EXPECT_EQ(stack.front().get(), welcome.get());
        EXPECT_EQ(device.names, std::vector<std::string>{"Den"});
        // Emptied for the next case, which again expects exactly one renaming.
        device.names.clear();

        welcome->wirelessSetupFailed();  // as the screen reports a failed test
        // The order follows the screen's own: the failed test is reported first, then the failure
        // with its reason and the screen as sender, and last comes the pop back to the driver. On
        // its return the driver clears the network step and shows the language again.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            HNSupervisedSetupControllerFailed, supervised,
            pf::Value::dictionary({{kHNSupervisedSetupFailureReasonKey, std::string(c.reason)}}));
        ui().stack().popToControllerWithLabel(kHNSetupWelcomeControllerLabel);
        ui().settle();
        EXPECT_TRUE(logged("Supervised Setup Failed"));
        EXPECT_FALSE(welcome->isNetworkSetupDone());
        EXPECT_NE(topAs<KRXLanguageChooserController>(), nullptr) << "back at the language";
        // System notifications are delivered through the main loop and not during the post, so the
        // list can still be empty at this point.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return !received.empty();
        }));
        EXPECT_EQ(received, std::vector<std::string>{c.posted});
        chooseLanguage("en");
        EXPECT_EQ(ui().stack().controllersOfClass(typeid(HNWirelessSetupController)).size(), 1u)
            << "the network step again";
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        welcome = nullptr;
    }
}

TEST_P(HNSetupWelcomeControllerTest, ASupervisedSuccessSkipsTheNetworkStepAndTheDialog) {
    setWired(true, "192.0.2.20");
    setStoreFrontCountry("FR");
    start();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kHNStartSupervisedSetupNotification, nullptr);
    // Only idle work is run, so the clock stands still and the screen's internet test cannot
    // answer before the stack has been checked.
    ui().runUntilIdle();
    ASSERT_EQ(ui().stack().controllersOfClass(typeid(HNSupervisedSetupController)).size(), 1u) << stackNames();
    // No device name is stored in this test, so the driver logs the miss and carries on with the
    // supervised screen.
    EXPECT_TRUE(logged("SETUP: Failed to get device name."));
    // The screen's own internet test passes, and with no profile stored for the box it is done.
    ui().advance(KRXAsyncNetworkTest::kFirstCheck);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        ui().runUntilIdle();
        return topAs<HNPrivacyNoticeController>() != nullptr;
    })) << stackNames();
    EXPECT_TRUE(logged("Supervised Setup Succeeded"));
    EXPECT_TRUE(welcome->didNetworkSetupSucceed()) << "the screen's test counts for the network step";
    ui().settle();
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue("SupervisedSetupComplete", false));
    ASSERT_NE(topAs<HNPrivacyNoticeController>(), nullptr);
    // One press without a queued answer again, because a supervised success leaves no dialog to
    // answer. Language and country are unchanged, so set-up ends with a completed launch.
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_TRUE(logged("SETUP: Skipping crash reporting dialog - supervised setup succeeded."));
    EXPECT_EQ(application->launchesCompleted, 1);

    // Past locale detection a start request does nothing.
    const size_t before = ui().stack().count();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kHNStartSupervisedSetupNotification, nullptr);
    ui().settle();
    EXPECT_EQ(ui().stack().count(), before);
    // The second request leaves no log line either, so it was turned away before supervised set-up
    // began.
    EXPECT_EQ(countLogged("Start Supervised Setup"), 1u);
}

// The preparing screen with the English texts, for a person to look at.
TEST_P(HNSetupWelcomeControllerTest, Gallery) {
    const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
    const auto overwrite = std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive;
    // Copies the string tables into the application folder under the test root, over whatever is
    // there, so that lookups give real texts and not their keys.
    std::filesystem::copy(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings", bundle, overwrite);
    ui().settle();
    setWired(false, "");
    start();
    // Calls the driver directly, with no manager or server involved, so the name and the code on
    // the picture are fixed.
    welcome->prepareForSetupWithDeviceName("Phone", "123456");
    ui().settle();
    ASSERT_NE(topAs<KRXSetupTextController>(), nullptr);
    EXPECT_NE(topAs<KRXSetupTextController>()->titleControl()->text(), "SetUpTitle") << "the English table is in use";
    const std::string status = topAs<KRXSetupTextController>()->informationPrompt()->text();
    EXPECT_NE(status.find("Phone"), std::string::npos) << status;
    EXPECT_NE(status.find("123456"), std::string::npos) << status;
    std::vector<pf::Ref<pf::Image>> shots{ui().screenshot()};
    vtest::writeGallerySheet(shots, "setupwelcome", GetParam());
}

// Each test runs once per screen height. The value picks the size in the fixture's constructor and
// is also handed to the gallery sheet.
INSTANTIATE_TEST_SUITE_P(Sizes, HNSetupWelcomeControllerTest, testing::Values(720, 1080));
INSTANTIATE_TEST_SUITE_P(Sizes, NearbyDeviceTest, testing::Values(720, 1080));

}  // namespace
