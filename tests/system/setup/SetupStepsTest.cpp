#include "system/setup/HNLanguageController.h"
#include "system/setup/HNLocaleSetupController.h"
#include "system/setup/HNNetworkFailureController.h"
#include "system/setup/HNWirelessSetupController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/GXNetworkMonitor.h"
#include "settings/network/KRXAsyncNetworkTest.h"
#include "platform/services/HostReachability.h"
#include "tests/support/net/MainLoopWait.h"
#include "settings/network/KRXTCPIPConfigController.h"
#include "settings/setup/KRXLanguageChooserController.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/support/ui/GallerySheet.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "VimmeraBuildPaths.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The domain where the locale step keeps its "already set" flag; the fixture empties that flag and
// the locale tests read it back.
pf::Ref<KRXPreferences> shellPreferences() {
    return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
}

// Keeps the step's reports in order, so a test sees both the outcome and whether it was told more
// than once. The step holds its delegate weakly, so the test must keep its own reference to the
// recorder for as long as a report may come.
class ResultRecorder final : public pf::Object, public HNWirelessSetupResultDelegate {
public:
    void wirelessSetupSucceeded() override { results.push_back("succeeded"); }
    void wirelessSetupFailed() override { results.push_back("failed"); }
    std::vector<std::string> results;
};

// Counts the posts of the notifications the step screens send to the set-up driver.
class PostCounter {
public:
    // Each block captures this object's address and its own copy of the name, so a counter must
    // stay where it was made and must outlive its registrations.
    explicit PostCounter(std::vector<std::string> names) {
        for (const auto& name : names)
            _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this, name](pf::Notification*) { ++counts[name]; }));
    }
    // Without the removal, a later post would call a block that writes into a destroyed map.
    ~PostCounter() {
        for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    }
    // Reading a name that was not posted yields 0, because operator[] creates the entry.
    std::map<std::string, int> counts;

private:
    std::vector<pf::Ref<pf::Object>> _observers;
};

// The step screens above a stand-in for the set-up driver (labelled as the driver is), at both
// screen sizes, over the in-memory network services. The harness answers each string with its key.
class SetupStepsTest : public vtest::UIHarnessTest, public testing::WithParamInterface<int> {
protected:
    // The size is picked in the constructor, before SetUp makes the fixture's first call to ui().
    // Only 1080 needs a call; 720 runs at the harness's own size.
    SetupStepsTest() {
        if (GetParam() == 1080) useSize(1920, 1080);
    }
    void SetUp() override {
        // Earlier tests in the process may have left networks or a store-front locale in these
        // shared objects.
        GXHarbexManager::resetForTesting();
        KRXStoreFront::sharedInstance()->resetForTesting();
        // logged() and the loops over logLines() depend on this capture, so it starts before any
        // screen is pushed.
        ui().captureLog({kKRXSystemLog}, 5);
        driver = pf::make<GXController>();
        driver->addLabel(kHNSetupWelcomeLabel);
        ui().pushController(driver);
        ui().settle();
        // With the flag emptied, autosetLocale() has work to do; the test for an already set
        // locale puts it back itself.
        shellPreferences()->setObjectForKey(pf::Value(), kHNLocaleHasBeenSetKey);
    }
    // The screens go first and the stack settles, so that none is still up when the managers they
    // use are reset. The base class's part comes last because ui() is needed until then.
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        ui().settle();
        GXNetworkMonitor::sharedInstance()->resetForTesting();
        GXHarbexManager::resetForTesting();
        KRXStoreFront::sharedInstance()->resetForTesting();
        vtest::UIHarnessTest::TearDown();
    }

    // Settles after the push, so a screen that pushes another one, as the wireless and language
    // steps do, has done so by the time this returns.
    void push(pf::Ref<GXController> screen) {
        ui().pushController(screen);
        ui().settle();
    }
    // Borrowed from the stack; the pointer is good only while the screen stays there or the test
    // holds a reference to it.
    GXController* top() { return ui().stack().peekController(); }
    bool onStack(const GXController* screen) {
        for (const auto& c : ui().stack().controllers())
            if (c.get() == screen) return true;
        return false;
    }
    // Matches a whole message, not a part of it.
    bool logged(const std::string& text) {
        for (const auto& line : ui().logLines())
            if (line.message == text) return true;
        return false;
    }
    // Link and address are separate because a cable can be connected without an address having
    // been obtained; the failure screen treats these states differently. An empty address stands
    // for none.
    void setWired(bool link, const std::string& address) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWired,
                                    {"eth0", link, address, "255.255.255.0", "192.0.2.1", {}, "aa:00:00:00:00:01", ""});
    }
    // The ssid here is the network the interface reports, while the name given to the failure
    // screen comes separately from wifiNetwork().
    void setWireless(bool link, const std::string& address, const std::string& ssid) {
        net.store.setInterfaceState(pf::kNetworkInterfaceWireless,
                                    {"wlan0", link, address, "255.255.255.0", "198.51.100.1", {}, "aa:00:00:00:00:02", ssid});
    }
    // Only the name is filled in, and the other fields keep their defaults; that is enough for the
    // screens that show or log it.
    static pf::Ref<GXHarbexNetwork> wifiNetwork(const std::string& ssid) {
        pf::WiFiNetwork record;
        record.ssid = ssid;
        return GXHarbexNetwork::networkWithWiFiNetwork(record);
    }
    // Asks the controller for each of its itemCount() rows, so the length of the result is itself
    // checked. A control that is no menu item becomes "(no item)" and cannot pass for an empty
    // row.
    static std::vector<std::string> rowTexts(HNNetworkFailureController& screen) {
        std::vector<std::string> texts;
        for (int64_t row = 0; row < screen.itemCount(); ++row) {
            pf::Ref<GXControl> control = screen.itemForRow(row);
            auto* item = dynamic_cast<GXMenuItem*>(control.get());
            texts.push_back(item ? item->text() : std::string("(no item)"));
        }
        return texts;
    }

    // As a member it outlasts TearDown, so the fake services are still there while the screens are
    // being removed.
    vtest::FakeNetworkServices net;
    pf::Ref<GXController> driver;
};

// ---- The failure screen ----

struct FailureCase {
    // Printed by SCOPED_TRACE, so a failure inside the loop names its case.
    const char* name;
    bool wiredLink;
    const char* wiredAddress;
    bool wirelessLink;
    const char* wirelessAddress;
    const char* failedNetwork;  // nullptr: the wired road
    const char* title;
    const char* prompt;
    // 3 or 4. It selects the expected rows and also says whether localNetworkUp() should be true.
    size_t rows;
};

// An address, not a link, makes the local network count as up: a wired link with no address still
// gives three rows and the plain title. In the last case the address brings Skip, yet with an
// empty network name the title and prompt stay the general ones.
TEST_P(SetupStepsTest, TheFailureScreenSaysWhatAnsweredAndOffersSkipOnlyWithALocalAddress) {
    const FailureCase cases[] = {
        {"wired DHCP up", true, "192.0.2.20", false, "", nullptr, "NetworkSetupInternetFailureTitle",
         "NetworkSetupFailurePromptLocalOK", 4},
        {"wired link only", true, "", false, "", nullptr, "NetworkSetupFailureTitle", "NetworkSetupFailurePrompt", 3},
        {"nothing up", false, "", false, "", nullptr, "NetworkSetupFailureTitle", "NetworkSetupFailurePromptWireless", 3},
        {"wireless up, Home", false, "", true, "198.51.100.7", "Home", "NetworkSetupInternetFailureTitle",
         "NetworkSetupFailurePromptLocalAPOK", 4},
        {"wireless up, no name", false, "", true, "198.51.100.7", "", "NetworkSetupFailureTitle",
         "NetworkSetupFailurePromptWireless", 4},
    };
    // In the screen's row order with Skip last, so a case with 3 rows takes the first three and
    // loses just that one.
    const std::vector<std::string> allRows = {"NetworkSetupFailureTryAgain", "NetworkSetupFailureManualSetup",
                                              "NetSetupFailureStartOver", "NetworkSetupFailureSkip"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setWired(c.wiredLink, c.wiredAddress);
        // The interface reports the same name as the failed network, or an empty one in the wired
        // cases.
        setWireless(c.wirelessLink, c.wirelessAddress, c.failedNetwork ? c.failedNetwork : "");
        // A null network tells the screen that the wired connection was tried; a network object,
        // even one with an empty name, tells it the wireless was.
        auto screen = HNNetworkFailureController::initForNetwork(c.failedNetwork ? wifiNetwork(c.failedNetwork) : nullptr,
                                                                 std::string(kHNSetupWelcomeLabel));
        push(screen);
        EXPECT_EQ(top(), screen.get());
        EXPECT_EQ(screen->title(), c.title);
        ASSERT_NE(screen->primaryInfoTextControl(), nullptr);
        EXPECT_EQ(screen->primaryInfoTextControl()->text(), c.prompt);
        EXPECT_EQ(screen->localNetworkUp(), c.rows == 4);
        EXPECT_EQ(rowTexts(*screen), std::vector<std::string>(allRows.begin(), allRows.begin() + c.rows));
        EXPECT_TRUE(screen->useCenteredLayout());
        // Takes the screen away so that the next case starts again from the driver alone.
        ui().stack().popToController(driver);
        ui().settle();
    }
}

TEST_P(SetupStepsTest, TheFailureScreenRowsPostTheDriversNotificationsOrLeave) {
    // The address is needed for the Skip row that this test selects.
    setWired(true, "192.0.2.20");
    PostCounter posts({kHNPopToNetworkSetupNotification, kHNSetupNetworkFailedNotification});
    auto screen = HNNetworkFailureController::initForNetwork(nullptr, std::string(kHNSetupWelcomeLabel));
    push(screen);

    // Rows are selected by constant through a direct call, so the test does not depend on where
    // the focus is.
    screen->itemSelected(HNNetworkFailureController::kStartOverRow);
    ui().settle();
    screen->itemSelected(HNNetworkFailureController::kSkipRow);
    ui().settle();
    // Exactly one post each, counted after both selections: neither row also triggers the other's
    // notification.
    EXPECT_EQ(posts.counts[kHNPopToNetworkSetupNotification], 1);
    EXPECT_EQ(posts.counts[kHNSetupNetworkFailedNotification], 1);
    EXPECT_EQ(top(), screen.get()) << "the driver, not the screen, acts on those";

    // Try Again takes the screen away where it stands: a screen pushed above it in the meantime stays.
    auto above = pf::make<GXController>();
    push(above);
    screen->itemSelected(HNNetworkFailureController::kTryAgainRow);
    ui().settle();
    EXPECT_FALSE(onStack(screen.get()));
    EXPECT_EQ(top(), above.get());
    EXPECT_TRUE(onStack(driver.get()));
}

// Covers both ways back from the address screens: to a labelled screen, or to whatever stood
// beneath the failure screen.
TEST_P(SetupStepsTest, ManualSetupOpensTheAddressScreensAndReturnsToThePopToLabel) {
    setWired(true, "192.0.2.20");
    // Stands between the driver and the failure screen. Without it, returning to the label and
    // merely leaving the screen would both end at the driver and could not be told apart.
    auto test = pf::make<GXController>();
    push(test);
    auto screen = HNNetworkFailureController::initForNetwork(nullptr, std::string(kHNSetupWelcomeLabel));
    push(screen);
    screen->itemSelected(HNNetworkFailureController::kManualSetupRow);
    ui().settle();
    auto* config = dynamic_cast<KRXTCPIPConfigController*>(top());
    ASSERT_NE(config, nullptr);
    EXPECT_FALSE(config->showOnlyDNS());
    // Called by hand in place of the address screens finishing. It clears those screens, the
    // failure screen and the one in between.
    screen->configurationComplete(true, 0);
    ui().settle();
    EXPECT_EQ(top(), driver.get());

    // Without a label the screen leaves with everything above it, and what stood below comes back.
    push(test);
    // The same lower screen is back on the stack, but nullopt gives no label to return to, so this
    // time that screen must come out on top.
    auto unlabelled = HNNetworkFailureController::initForNetwork(wifiNetwork("Home"), std::nullopt);
    push(unlabelled);
    unlabelled->itemSelected(HNNetworkFailureController::kManualSetupRow);
    ui().settle();
    ASSERT_NE(dynamic_cast<KRXTCPIPConfigController*>(top()), nullptr);
    // Reports an unsuccessful configuration, and the screen leaves all the same.
    unlabelled->configurationComplete(false, 1);
    ui().settle();
    EXPECT_EQ(top(), test.get());
    EXPECT_FALSE(onStack(unlabelled.get()));
}

// ---- The wireless step ----

TEST_P(SetupStepsTest, TheWirelessStepReportsAJoinAndLeavesWithItsChooser) {
    auto recorder = pf::make<ResultRecorder>();
    auto step = HNWirelessSetupController::initWithNetworkName(std::string("Home"), std::string("pw"));
    // The weak reference does not keep the recorder alive; the local variable does.
    step->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(recorder));
    push(step);
    // The step pushes a chooser of its own above itself, which is found by its label. The size is
    // checked before front() is used, as front() on an empty vector is undefined.
    auto labelled = ui().stack().controllersLabeled(kHNSetupNetMenuLabel);
    ASSERT_EQ(labelled.size(), 1u);
    auto* chooser = dynamic_cast<KRXHXNetworkMenuController*>(labelled.front().get());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->forOOB());
    EXPECT_EQ(chooser->otherNetworkName(), std::optional<std::string>("Home")) << "the given network is looked for";

    // Plays the chooser's part by calling the step directly with a successful join, so no Wi-Fi is
    // involved in this test.
    step->networkWasSelected(wifiNetwork("Home").get(), true);
    ui().settle();
    EXPECT_EQ(recorder->results, std::vector<std::string>{"succeeded"});
    EXPECT_TRUE(step->didJoinNetwork());
    EXPECT_EQ(top(), driver.get());
    // A count of one means the step went together with its chooser and did not stay hidden below.
    EXPECT_EQ(ui().stack().count(), 1u);
}

TEST_P(SetupStepsTest, AFailedJoinShowsTheFailureScreenOverTheChooser) {
    // The address has to be there before the join fails: with it the failure screen blames the
    // internet, and without it the local network.
    setWireless(true, "198.51.100.7", "Home");
    auto recorder = pf::make<ResultRecorder>();
    auto step = HNWirelessSetupController::init();
    step->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(recorder));
    push(step);
    // The same call as for a success, with false. The step reports the failure and also puts up
    // the failure screen, leaving its chooser underneath.
    step->networkWasSelected(wifiNetwork("Home").get(), false);
    ui().settle();
    EXPECT_EQ(recorder->results, std::vector<std::string>{"failed"});
    EXPECT_TRUE(logged("NET: failed to connect to Internet with wireless network Home"));
    auto* failure = dynamic_cast<HNNetworkFailureController*>(top());
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->title(), "NetworkSetupInternetFailureTitle");

    // Its manual set-up returns to the chooser.
    failure->configurationComplete(true, 1);
    ui().settle();
    ASSERT_NE(top(), nullptr);
    EXPECT_EQ(ui().stack().controllersLabeled(kHNSetupNetMenuLabel).front().get(), top());
}

// A real join on the in-memory Wi-Fi, whose internet test answers as the reachability says.
TEST_P(SetupStepsTest, AJoinOnTheFakeWiFiEndsTheStepOrShowsTheFailureScreen) {
    // Each case pairs what the reachability answers with the report the step should make.
    struct Case {
        const char* name;
        // Zero is a real answer with no flag set, so the internet counts as silent. It differs
        // from nullopt, which sets no test answer.
        std::optional<uint32_t> reachability;
        const char* result;
    };
    const Case cases[] = {{"internet answers", pf::HostReachability::kReachable, "succeeded"},
                          {"internet silent", 0u, "failed"}};
    // The only access point on the fake Wi-Fi, so the chooser lists one network and row 0 is sure
    // to be this one.
    pf::WiFiNetwork home;
    home.ssid = "Home";
    home.bssid = "02:00:00:00:00:01";
    home.channel = 6;
    net.wifi.setAccessPoints({home});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the join starts, so that even the first internet check sees this case's
        // answer.
        pf::HostReachability::setFlagsForTesting(c.reachability);
        auto recorder = pf::make<ResultRecorder>();
        auto step = HNWirelessSetupController::init();
        step->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(recorder));
        push(step);
        auto* chooser = dynamic_cast<KRXHXNetworkMenuController*>(top());
        ASSERT_NE(chooser, nullptr);
        ASSERT_EQ(chooser->networks().size(), 1u);
        chooser->itemSelected(0);
        // Lets the selection start its work before the clock is moved. The advance that follows
        // covers the first delay and one interval fewer than there are checks: three checks would
        // have two intervals between them.
        ui().runUntilIdle();
        // Past the last check, which a silent internet waits for; the worker's sleeps follow the clock.
        ui().advance(KRXAsyncNetworkTest::kFirstCheck +
                     KRXAsyncNetworkTest::kRetryInterval * (KRXAsyncNetworkTest::kChecks - 1));
        // The answer comes from a worker thread, so moving the harness's clock is not enough. The
        // main loop runs until the report has arrived, and a time-out ends the test.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return !recorder->results.empty();
        }));
        ui().settle();
        EXPECT_EQ(recorder->results, std::vector<std::string>{c.result});
        // Turned into a std::string because == on two char pointers would compare addresses
        // instead of text.
        if (std::string(c.result) == "succeeded") {
            EXPECT_EQ(top(), driver.get());
            EXPECT_EQ(ui().stack().count(), 1u) << "the chooser and the step are gone";
        } else {
            EXPECT_NE(dynamic_cast<HNNetworkFailureController*>(top()), nullptr);
            EXPECT_TRUE(logged("NET: failed to connect to Internet with wireless network Home"));
            // The chooser is still below the failure screen, so another network can be chosen from
            // there.
            EXPECT_EQ(ui().stack().controllersLabeled(kHNSetupNetMenuLabel).size(), 1u);
        }
        // After a failure this removes the failure screen, the chooser and the step, so that the
        // next case begins with the driver alone.
        ui().stack().popToController(driver);
        ui().settle();
    }
    // The test answer is static and would otherwise carry over into later tests.
    pf::HostReachability::setFlagsForTesting(std::nullopt);
}

// Backing out of the chooser counts as a failed step, without a failure screen. The step leaves
// along with it, so the user does not land on an empty step screen.
TEST_P(SetupStepsTest, MenuOnTheChooserFailsTheStepAndReturnsToTheDriver) {
    auto recorder = pf::make<ResultRecorder>();
    auto step = HNWirelessSetupController::init();
    step->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(recorder));
    push(step);
    ASSERT_NE(dynamic_cast<KRXHXNetworkMenuController*>(top()), nullptr);
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(recorder->results, std::vector<std::string>{"failed"});
    EXPECT_EQ(top(), driver.get());
    EXPECT_FALSE(onStack(step.get()));
}

// ---- The language step ----

TEST_P(SetupStepsTest, TheLanguageStepHoldsTheOutOfBoxChooserUntilTheLanguageIsSet) {
    auto step = HNLanguageController::control();
    // There is no chooser before the push, so the step must remember the flag and hand it over
    // when it makes one.
    step->setUseSaylineGreeting(true);
    push(step);
    auto* chooser = dynamic_cast<KRXLanguageChooserController*>(top());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isOOB());
    EXPECT_TRUE(chooser->useSaylineGreeting());
    // The harness's Menu press below relies on this answer; a chooser that could be popped would
    // let the user out without a language.
    EXPECT_FALSE(chooser->canBePopped());

    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(top(), chooser) << "Menu cannot leave set-up";
    // The same event given straight to the step: true means the step claims it, so it is not
    // passed on even if the chooser lets it through.
    auto menu = GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonDown);
    EXPECT_TRUE(step->gxEventAction(*menu));

    // Posted by hand in place of a real language change. It ends the step, and the count of one
    // shows that the chooser went too.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXLanguageChanged, nullptr);
    ui().settle();
    EXPECT_EQ(top(), driver.get());
    EXPECT_EQ(ui().stack().count(), 1u);
}

TEST_P(SetupStepsTest, TheLanguageStepForwardsItsFlagsToTheChooser) {
    auto step = HNLanguageController::control();
    // The highlight is read from the chooser, so there is none to report until the push has made
    // one.
    EXPECT_EQ(step->highlightedLocalization(), std::nullopt) << "no chooser yet";
    push(step);
    auto* chooser = dynamic_cast<KRXLanguageChooserController*>(top());
    ASSERT_NE(chooser, nullptr);

    // Set after the push this time, so the value has to go to the chooser that already exists.
    step->setPromptForAutomaticSetupDisabled(true);
    EXPECT_TRUE(chooser->promptForAutomaticSetupDisabled());
    step->setScanningForBluetoothDevicesDisabled(true);
    EXPECT_TRUE(chooser->scanningForBluetoothDevicesDisabled());
    // Clearing the Bluetooth flag is kept here only.
    step->setScanningForBluetoothDevicesDisabled(false);
    EXPECT_FALSE(step->scanningForBluetoothDevicesDisabled());
    EXPECT_TRUE(chooser->scanningForBluetoothDevicesDisabled());

    chooser->setHighlightedLocalization(std::string("fr"));
    EXPECT_EQ(step->highlightedLocalization(), std::optional<std::string>("fr"));
}

// ---- The locale ----

TEST_P(SetupStepsTest, AStoreFrontThatKnowsTheCountrySetsItWithoutASpinner) {
    // The answer is there before the controller is made, so autosetLocale() can finish at once
    // without waiting.
    KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143442", "FR", "fr", "France"));
    ui().settle();
    auto locale = pf::make<HNLocaleSetupController>();
    // A driver may ask for the spinner before autosetLocale() is called, so null afterwards is the
    // sign that no waiting is needed.
    ASSERT_NE(locale->autoPoppingSpinner(), nullptr) << "offered until asked";
    locale->autosetLocale();
    EXPECT_EQ(locale->autoPoppingSpinner(), nullptr);
    EXPECT_EQ(pf::systemCountryCode(), "FR");
    // The flag is written only along with an accepted country; the next test shows a refused one
    // leaving it unset.
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
}

TEST_P(SetupStepsTest, ACountryTheLocaleServiceRefusesIsNotMarkedAsSet) {
    // Compared with the value found at the start, not a fixed country, because the test does not
    // choose which one is in force.
    const std::string before = pf::systemCountryCode();
    KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("1", "ZZ", "en", "Nowhere"));
    ui().settle();
    auto locale = pf::make<HNLocaleSetupController>();
    locale->autosetLocale();
    // A refusal is also an answer: the spinner goes although no country was set.
    EXPECT_EQ(locale->autoPoppingSpinner(), nullptr);
    EXPECT_EQ(pf::systemCountryCode(), before);
    EXPECT_FALSE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
    bool said = false;
    // Only the beginning is matched, because the message goes on after the country.
    for (const auto& line : ui().logLines()) said |= line.message.starts_with("LocaleSetup/cannot set the country ZZ");
    EXPECT_TRUE(said);
}

TEST_P(SetupStepsTest, ALocaleAlreadySetIsLeftAloneAndASecondCallDoesNothing) {
    // Set before the controller is made. The store front offers FR as well, so an unchanged
    // country shows that the flag won.
    shellPreferences()->setBoolForKey(true, kHNLocaleHasBeenSetKey);
    KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143442", "FR", "fr", "France"));
    ui().settle();
    const std::string before = pf::systemCountryCode();
    auto locale = pf::make<HNLocaleSetupController>();
    locale->autosetLocale();
    locale->autosetLocale();
    EXPECT_EQ(locale->autoPoppingSpinner(), nullptr);
    EXPECT_EQ(pf::systemCountryCode(), before);
    // Counts the lines, as each match adds one. Two calls and one line show that the second call
    // returned before reaching the message.
    size_t said = 0;
    for (const auto& line : ui().logLines())
        said += line.message == "LocaleSetup/locale has already been set. Spinner will not be displayed";
    EXPECT_EQ(said, 1u);
}

TEST_P(SetupStepsTest, ASilentStoreFrontLeavesTheCountryAndTheSpinnerGoesAtTenSeconds) {
    const std::string before = pf::systemCountryCode();
    auto locale = pf::make<HNLocaleSetupController>();
    // Pushed first, so that the time the push takes is not counted.
    pf::Ref<GXTextWithSpinnerController> spinner(locale->autoPoppingSpinner());
    ASSERT_NE(spinner, nullptr);
    push(spinner);
    // Starts the wait on a spinner that is already on the stack; the controller must keep using
    // that same object and not make another.
    locale->autosetLocale();
    EXPECT_EQ(locale->autoPoppingSpinner(), spinner.get());
    EXPECT_EQ(top(), spinner.get());
    // 9.9 seconds is just short of the ten-second limit, and the further 0.2 makes 10.1, just past
    // it.
    ui().advance(9.9);
    EXPECT_EQ(top(), spinner.get());
    ui().advance(0.2);
    ui().settle();
    EXPECT_EQ(top(), driver.get());
    EXPECT_EQ(locale->autoPoppingSpinner(), nullptr);
    EXPECT_EQ(pf::systemCountryCode(), before);
    // Giving up is not recorded as set, so a later attempt is still free to set the country.
    EXPECT_FALSE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
}

TEST_P(SetupStepsTest, AStoreFrontAnswerSetsTheCountryAndRemovesOnlyTheSpinner) {
    auto locale = pf::make<HNLocaleSetupController>();
    // The wait starts before the push here, the other way round from the test above; both orders
    // have to work.
    locale->autosetLocale();
    // The test keeps its own reference, because the controller lets go of the spinner when the
    // answer comes and the pointer is still needed for onStack().
    pf::Ref<GXTextWithSpinnerController> spinner(locale->autoPoppingSpinner());
    ASSERT_NE(spinner, nullptr);
    push(spinner);
    // A screen that went above the spinner stays when the spinner goes.
    auto above = pf::make<GXController>();
    push(above);
    // Well inside the ten seconds, so the answer and not the time-out removes the spinner.
    ui().advance(4);
    KRXStoreFront::sharedInstance()->setLocale(pf::make<KRXStoreFrontLocale>("143443", "DE", "de", "Germany"));
    ui().settle();
    EXPECT_EQ(pf::systemCountryCode(), "DE");
    EXPECT_TRUE(shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false));
    EXPECT_FALSE(onStack(spinner.get()));
    EXPECT_EQ(top(), above.get());
    EXPECT_EQ(locale->autoPoppingSpinner(), nullptr);
    // The time-out that follows changes nothing.
    ui().advance(10);
    // 4 and 10 seconds make 14, past the limit. A time-out still running would act on a stack
    // whose spinner is already gone.
    EXPECT_EQ(top(), above.get());
}

// The spinner is on no stack when its owner goes. Eleven seconds pass the limit, and the count
// shows that nothing was popped in the spinner's place.
TEST_P(SetupStepsTest, ASpinnerNeverPushedIsDroppedWithItsController) {
    auto locale = pf::make<HNLocaleSetupController>();
    locale->autosetLocale();
    ASSERT_NE(locale->autoPoppingSpinner(), nullptr);
    locale = nullptr;
    ui().advance(11);
    EXPECT_EQ(top(), driver.get());
    EXPECT_EQ(ui().stack().count(), 1u);
}

// The failure screen in its forms and the locale's wait screen, with the English texts, on one
// sheet per screen size for a person to look at.
TEST_P(SetupStepsTest, Gallery) {
    // The English tables are laid over the harness's bundle, so the sheet shows sentences where
    // the other tests see keys.
    const std::filesystem::path bundle = root().path() + "/Applications/Vimmera.app";
    const auto overwrite = std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive;
    std::filesystem::copy(std::string(VIMMERA_SOURCE_RESOURCES) + "/strings", bundle, overwrite);
    ui().settle();
    std::vector<pf::Ref<pf::Image>> shots;
    // Leaves only the driver behind after each picture, so no shot has an earlier screen beneath
    // it.
    auto shoot = [&](pf::Ref<GXController> screen) {
        push(screen);
        shots.push_back(ui().screenshot());
        ui().stack().popToController(driver);
        ui().settle();
    };
    setWired(true, "192.0.2.20");
    shoot(HNNetworkFailureController::initForNetwork(nullptr, std::string(kHNSetupWelcomeLabel)));
    // The network state is changed before each screen is made, since the title, prompt and rows
    // all depend on it.
    setWired(false, "");
    setWireless(true, "198.51.100.7", "Home");
    shoot(HNNetworkFailureController::initForNetwork(wifiNetwork("Home"), std::string(kHNSetupNetMenuLabel)));
    // With both interfaces down the third form is drawn, the one without Skip.
    setWireless(false, "", "");
    auto failure = HNNetworkFailureController::initForNetwork(nullptr, std::string(kHNSetupWelcomeLabel));
    EXPECT_NE(failure->title(), "NetworkSetupFailureTitle") << "the English table is in use";
    shoot(failure);
    auto locale = pf::make<HNLocaleSetupController>();
    // autosetLocale() is not called, so the spinner is shown just as it is offered, with no
    // time-out running against the picture.
    shoot(pf::Ref<GXController>(locale->autoPoppingSpinner()));
    // The height goes along with the pictures, giving one sheet for each screen size.
    vtest::writeGallerySheet(shots, "setupsteps", GetParam());
}

// The fixture's constructor and the gallery read this height through GetParam().
INSTANTIATE_TEST_SUITE_P(Sizes, SetupStepsTest, testing::Values(720, 1080));

}  // namespace
