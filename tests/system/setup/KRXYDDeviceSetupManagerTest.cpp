/*
 * Runs the device set-up manager against a fake server and checks what an exchange does to the
 * controller stack, the settings, a store account and the posted notifications. An exchange
 * usually goes like this: a welcome screen is pushed, the server announces a device, the manager
 * makes a code, and the server sends an info dictionary along with that code. Time is moved by the
 * harness, so the hour-long offer and the exchange timeout are reached by advancing it. The
 * settings facade and the controller stack are shared instances, so tests set a starting value
 * before looking for a change, and loops empty the stack between rounds.
 */
#include "system/setup/KRXYDDeviceSetupManager.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/store/QVAccount.h"
#include "settings/network/KRXSetupTextController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/support/setup/FakeDeviceSetupServer.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXScreenSaverNotifications.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include <string>
#include <vector>

namespace {

// The set-up screen as the manager sees it: it records what it is asked.
class WelcomeDouble final : public GXController, public KRXYDDeviceSetupTarget {
public:
    // The label marks this controller as the welcome. The plain controllers from pushStep are
    // given none, so the manager can tell the two apart.
    WelcomeDouble() { addLabel(kKRXSetupWelcomeLabel); }
    void prepareForSetupWithDeviceName(const std::string& name, const std::string& code) override {
        prepared.push_back(name);
        codes.push_back(code);
    }
    void performSetupWithInfo(const pf::Value& info) override { performed.push_back(info); }
    // Both vectors grow together, so the same index in each belongs to one announcement.
    std::vector<std::string> prepared, codes;
    // Gets one entry per hand-over, so an empty vector shows that the info never reached the
    // screen.
    std::vector<pf::Value> performed;
};

class KRXYDDeviceSetupManagerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        server = pf::make<vtest::FakeDeviceSetupServer>();
        manager = KRXYDDeviceSetupManager::makeForTesting(server);
        auto center = pf::NotificationCenter::defaultCenter();
        for (const char* name : {kGXScreenSaverDismiss, GXUserActionNotification,
                                 KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification}) {
            // The block captures this, so the tokens must be kept and removed before the fixture
            // goes away. Names are stored in posting order, which lets a test compare the whole
            // sequence.
            tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* n) { posted.push_back(n->name()); }));
        }
    }
    // Observers go first, so nothing posted while the stack is emptied is recorded. The base class
    // comes last because the steps before it still use the harness's stack.
    void TearDown() override {
        for (auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        stack()->_removeAllControllersForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    GXControllerStack* stack() { return GXApplicationStackManager::sharedInstance()->stack(); }
    // Returns once the push has settled. The caller keeps the reference to read what was recorded
    // and to compare it with the top of the stack.
    pf::Ref<WelcomeDouble> pushWelcome() {
        auto welcome = pf::make<WelcomeDouble>();
        stack()->pushController(welcome);
        ui().runUntilIdle();
        return welcome;
    }
    // Puts an unlabelled screen above the welcome, so that a return to the welcome has something
    // to pop.
    void pushStep() {
        stack()->pushController(pf::make<GXController>());
        ui().runUntilIdle();
    }

    // Shared with the manager: tests play the device's side through it and read its counters.
    pf::Ref<vtest::FakeDeviceSetupServer> server;
    pf::Ref<KRXYDDeviceSetupManager> manager;
    std::vector<pf::Ref<pf::Object>> tokens;
    std::vector<std::string> posted;
};

TEST_F(KRXYDDeviceSetupManagerTest, TheOfferRunsOnceForAnHourAndThenEnds) {
    manager->stop();  // without start: nothing
    EXPECT_EQ(server->stops, 0);
    manager->start();
    // A second start while the offer runs must not reach the server, so the count stays at 1.
    manager->start();
    EXPECT_EQ(server->starts, 1);
    EXPECT_TRUE(manager->serverWasStarted());
    pushWelcome();
    // Checks both sides of the limit: at 3599 seconds the offer still stands, and one more second
    // makes 3600 and ends it.
    ui().advance(3599);
    EXPECT_TRUE(manager->serverWasStarted());
    ui().advance(1);
    EXPECT_FALSE(manager->serverWasStarted());
    EXPECT_EQ(server->stops, 1);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification), 1);
    // Two more hours would show a repeating timer as a second notification.
    ui().advance(7200);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification), 1);
    // A stopped offer can be made again, and stopping it drops its timer.
    manager->start();
    // The count staying at 1 covers two things: stopping by hand posts nothing, and no timer is
    // left to fire an hour later.
    manager->stop();
    ui().advance(3600);
    EXPECT_EQ(std::count(posted.begin(), posted.end(), KRXYDDeviceSetupManagerAutomaticSetupDisabledNotification), 1);
}

TEST_F(KRXYDDeviceSetupManagerTest, AnAnnouncementWakesTheBoxAndShowsTheNameAndASixDigitCode) {
    auto welcome = pushWelcome();
    manager->start();
    server->announce("Phone");
    // Compares the whole vector, so the order counts and any further observed notification would
    // fail the test.
    EXPECT_EQ(posted, (std::vector<std::string>{kGXScreenSaverDismiss, GXUserActionNotification}));
    ASSERT_EQ(welcome->prepared, std::vector<std::string>{"Phone"});
    const std::string code = welcome->codes.at(0);
    ASSERT_EQ(code.size(), 6u);
    // With the length check above, this means six digits and nothing else. The code is text, so
    // one like 004217 would keep its leading zeros.
    EXPECT_EQ(code.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(manager->setupCode(), code);
    server->announce("Tablet");  // ignored during an exchange
    EXPECT_EQ(welcome->prepared.size(), 1u);
}

TEST_F(KRXYDDeviceSetupManagerTest, InfoWithTheCodeIsAppliedHandedOnAndEndsTheExchange) {
    auto welcome = pushWelcome();
    // Capture starts before the announcement so that the log search at the end covers the whole
    // exchange.
    ui().captureLog({kKRXSystemLog, "GXLog"});
    // Starts as true because the info carries false; otherwise the later check would pass without
    // any change.
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(true);
    server->announce("Phone");
    pushStep();  // the preparing screen
    server->sendInfo(pf::Value::dictionary({{kYDDeviceSetupInfoKeyLanguage, "fr"},
                                            {kYDDeviceSetupInfoKeyCountryCode, "FR"},
                                            {kYDDeviceSetupInfoKeyNetworkSSID, "Home"},
                                            {kYDDeviceSetupInfoKeyNetworkPassword, "pw-7Hq2"},
                                            {kYDDeviceSetupInfoKeyDiagnosticsEnabled, false},
                                            {kYDDeviceSetupInfoKeyLanshareGroupID, "G1"}}),
                     manager->setupCode());
    // Must be an ASSERT, since the next line indexes the vector.
    ASSERT_EQ(welcome->performed.size(), 1u);
    const pf::Value& info = welcome->performed[0];
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyLanguage).stringValue(), "fr");
    EXPECT_EQ(info.objectForKey(kYDDeviceSetupInfoKeyNetworkPassword).stringValue(), "pw-7Hq2");
    // The screen gets the settings but not the code that admitted them.
    EXPECT_FALSE(info.containsKey(kYDDeviceSetupInfoKeyCode));
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->crashReportingEnabled());
    auto shell = KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
    EXPECT_EQ(shell->objectForKey("LanshareGroupID").stringValue(), "G1");
    EXPECT_FALSE(manager->setupInProgress());
    // The user's next screen stays: no late time-out pops it.
    const size_t depth = stack()->count();
    ui().advance(KRXYDDeviceSetupManager::kSetupTimeout + 1);
    EXPECT_EQ(stack()->count(), depth);
    // The password stays in memory: in no stored preference and no log line.
    ASSERT_TRUE(KRXPreferences::synchronizeAllDomains());
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root().path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // Reads each file whole, so a match cannot be split across lines or buffers.
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(text.find("pw-7Hq2"), std::string::npos) << entry.path();
    }
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("pw-7Hq2"), std::string::npos);
}

TEST_F(KRXYDDeviceSetupManagerTest, ADiagnosticsEntryIsAppliedOnlyWhenItIsABoolean) {
    struct Case {
        pf::Value entry;
        bool expected;
    };
    for (const Case& c : std::vector<Case>{{pf::Value(true), true}, {pf::Value("yes"), false}, {pf::Value(), false}}) {
        // The first round leaves true in the shared facade. Without this reset the "yes" round
        // would find that value and fail.
        KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(false);
        pushWelcome();
        server->announce("Phone");
        pf::Value info = pf::Value::dictionary();
        // A null entry stands for a missing key, not for a key holding null.
        if (!c.entry.isNull()) info.setObjectForKey(c.entry, kYDDeviceSetupInfoKeyDiagnosticsEnabled);
        server->sendInfo(info, manager->setupCode());
        EXPECT_EQ(KRXSettingsFacade::sharedInstance()->crashReportingEnabled(), c.expected);
        stack()->_removeAllControllersForTesting();
    }
}

TEST_F(KRXYDDeviceSetupManagerTest, TheStoreAccountGetsItsPasswordAndOneClickFlag) {
    struct Case {
        const char* what;
        pf::Value authInfo;
        pf::Value remember;
        std::optional<std::string> password;
        bool oneClick;
    };
    int64_t identifier = 9100;
    // Each account starts with a password of "old" and one-click on. A missing remember flag must
    // therefore turn one-click off, and missing authentication must clear the old password, not
    // keep it.
    for (const Case& c : std::vector<Case>{
             {"both", pf::Value::dictionary({{"password", "acct-pw"}}), pf::Value(true), "acct-pw", true},
             {"no remember flag", pf::Value::dictionary({{"password", "acct-pw"}}), pf::Value(), "acct-pw", false},
             {"no authentication", pf::Value(), pf::Value(false), std::nullopt, false},
         }) {
        SCOPED_TRACE(c.what);
        // Identifiers run 9101, 9102, 9103, so each round works on a different account.
        auto account = pf::make<QVAccount>("ada@example.test", ++identifier);
        account->setOneClickEnabled(true);
        ASSERT_TRUE(account->setPassword(std::string("old")));
        pushWelcome();
        server->announce("Phone");
        pf::Value info = pf::Value::dictionary({{kYDDeviceSetupInfoKeyStoreAccount, pf::Value(account)}});
        if (!c.authInfo.isNull()) info.setObjectForKey(c.authInfo, kYDDeviceSetupInfoKeyStoreAccountAuthInfo);
        if (!c.remember.isNull()) info.setObjectForKey(c.remember, kYDDeviceSetupInfoKeyRememberPasswordEnabled);
        server->sendInfo(info, manager->setupCode());
        EXPECT_EQ(account->password(), c.password);
        EXPECT_EQ(account->isOneClickEnabled(), c.oneClick);
        stack()->_removeAllControllersForTesting();
    }
}

TEST_F(KRXYDDeviceSetupManagerTest, WrongOrMissingCodeFailsTheExchange) {
    // The first code has seven characters and a letter, so it can never equal a generated
    // six-digit one. The second is the missing code.
    for (const std::string& code : std::vector<std::string>{"000000x", ""}) {
        auto welcome = pushWelcome();
        server->announce("Phone");
        pushStep();
        KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(true);
        server->sendInfo(pf::Value::dictionary({{kYDDeviceSetupInfoKeyDiagnosticsEnabled, false}}), code);
        ui().runUntilIdle();
        EXPECT_TRUE(welcome->performed.empty());
        EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->crashReportingEnabled());
        EXPECT_FALSE(manager->setupInProgress());
        // The step pushed above is gone, so a refused code also brings the user back to the
        // welcome.
        EXPECT_EQ(stack()->peekController(), welcome.get());
        stack()->_removeAllControllersForTesting();
    }
}

TEST_F(KRXYDDeviceSetupManagerTest, FailureCancelAndTimeoutReturnToTheWelcome) {
    enum class End { Failure, MenuOnPreparing, Timeout };
    for (End end : {End::Failure, End::MenuOnPreparing, End::Timeout}) {
        auto welcome = pushWelcome();
        // The server lives through all rounds, so each one measures its cancels from this
        // baseline.
        const int cancels = server->cancels;
        server->announce("Phone");
        pushStep();
        // Two steps are pushed to show that the return goes past more than one screen.
        pushStep();
        if (end == End::Failure) server->fail();
        if (end == End::MenuOnPreparing)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                KRXSetupTextControllerSetupDidCancelNotification, nullptr);
        if (end == End::Timeout) {
            // Stops one second short, where the exchange must still be open. The advance shared by
            // all endings then reaches the timeout exactly.
            ui().advance(KRXYDDeviceSetupManager::kSetupTimeout - 1);
            EXPECT_TRUE(manager->setupInProgress());
        }
        ui().advance(1);
        ui().runUntilIdle();
        EXPECT_FALSE(manager->setupInProgress());
        EXPECT_EQ(stack()->peekController(), welcome.get());
        // Only the user's cancel is passed to the server; a failure or timeout ends the exchange
        // without one.
        EXPECT_EQ(server->cancels - cancels, end == End::MenuOnPreparing ? 1 : 0);
        stack()->_removeAllControllersForTesting();
    }
    // Nothing under way: a cancel asks nothing of the server.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXSetupTextControllerSetupDidCancelNotification,
                                                                       nullptr);
    // An absolute count: the rounds add 0, 1 and 0, so the extra notification added nothing.
    EXPECT_EQ(server->cancels, 1);
}

TEST_F(KRXYDDeviceSetupManagerTest, WithoutASetUpScreenSettingsAreAppliedAndTheTimeoutArmedByTheInfo) {
    server->announce("Phone");
    EXPECT_TRUE(manager->setupInProgress());
    // The two wake-up notifications are posted even with no welcome on the stack.
    EXPECT_EQ(posted.size(), 2u);
    ui().advance(KRXYDDeviceSetupManager::kSetupTimeout + 1);
    EXPECT_TRUE(manager->setupInProgress());  // no timeout armed by the announcement
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(true);
    server->sendInfo(pf::Value::dictionary({{kYDDeviceSetupInfoKeyDiagnosticsEnabled, false}}), manager->setupCode());
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->crashReportingEnabled());
    // With no screen to take the info, applying it does not end the exchange; the timeout counted
    // from here does.
    EXPECT_TRUE(manager->setupInProgress());
    ui().advance(KRXYDDeviceSetupManager::kSetupTimeout);
    EXPECT_FALSE(manager->setupInProgress());
}

TEST_F(KRXYDDeviceSetupManagerTest, InfoWithoutAnAnnouncementIsIgnored) {
    auto welcome = pushWelcome();
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(true);
    // The code is well formed, so what makes the manager ignore the info is the lack of an open
    // exchange.
    server->sendInfo(pf::Value::dictionary({{kYDDeviceSetupInfoKeyDiagnosticsEnabled, false}}), "123456");
    EXPECT_TRUE(welcome->performed.empty());
    EXPECT_TRUE(KRXSettingsFacade::sharedInstance()->crashReportingEnabled());
    EXPECT_TRUE(posted.empty());
}

}  // namespace
