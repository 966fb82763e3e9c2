/*
 * Runs the supervised set-up screen from its push to its end and checks which outcome it reports.
 * The controller either starts the connection test at once or waits for a network first; after a
 * passed test it deals with a stored profile, if there is one, and returns to the welcome screen.
 * Its end is heard in two ways: the delegate fills told, and the notifications fill outcomes with
 * either "succeeded" or the failure reason. Time moves only when a test advances the harness's
 * clock, while the connection test's answer also needs the main loop to run. Network availability
 * and host reachability are overrides that the fixture sets and takes back.
 */
#include "settings/network/HNSupervisedSetupController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/HostReachability.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/NetworkUtilities.h"
#include "settings/network/KRXAsyncNetworkTest.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/settings/network/ProfileSigningSupport.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controllers/GXViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using settingstest::SettingsScreenTest;
namespace profiles = KRXConfigurationProfileService;

class SetupRecorder final : public pf::Object, public HNWirelessSetupResultDelegate {
public:
    void wirelessSetupSucceeded() override { told.push_back("succeeded"); }
    void wirelessSetupFailed() override { told.push_back("failed"); }
    std::vector<std::string> told;
};

// The supervised set-up above a welcome screen, on the harness's clock.
class HNSupervisedSetupControllerTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ui().captureLog({"settings", "GXLog", "HNSupervisedSetup"}, 5);
        // The host answers in every test here; what the tests vary is the availability of a
        // network and the stored profile.
        pf::HostReachability::setFlagsForTesting(pf::HostReachability::kReachable);
        welcome = pf::make<GXViewController>();
        welcome->setView(GXControl::control());
        welcome->addLabel(kHNSetupWelcomeControllerLabel);
        // The welcome screen has to be on the stack before the set-up is pushed, because the tests
        // check that the set-up ends by returning to it.
        open(welcome);
        // Success and failure go into one list, so a single comparison checks the kind of outcome,
        // its reason and that it was posted just once. The block captures this, which is why
        // TearDown has to remove the observer before the fixture goes.
        _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                if (n->name() == HNSupervisedSetupControllerSucceeded) outcomes.push_back("succeeded");
                if (n->name() == HNSupervisedSetupControllerFailed)
                    outcomes.push_back(n->userInfo()[kHNSupervisedSetupFailureReasonKey].stringValue());
            });
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
        pf::HostReachability::setFlagsForTesting(std::nullopt);
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        SettingsScreenTest::TearDown();
    }
    pf::Ref<HNSupervisedSetupController> start(bool physical, bool internet) {
        // Set before the push, because the controller decides between testing and waiting as soon
        // as it is on the stack.
        pf::NetworkUtilities::setAvailabilityForTesting(physical, internet);
        auto setup = pf::make<HNSupervisedSetupController>("Setting Up", "Preparing the box");
        // The controller gets a weak reference only; the fixture's own recorder reference keeps
        // the delegate alive.
        setup->setDelegate(pf::IWeak<HNWirelessSetupResultDelegate>(recorder));
        ui().pushController(setup);
        ui().runUntilIdle();
        return setup;
    }
    bool testing() { return dynamic_cast<KRXHXTestController*>(top()) != nullptr; }
    // The connection test's first check, then whatever follows it.
    void passTest() {
        ASSERT_TRUE(testing());
        ui().advance(KRXAsyncNetworkTest::kFirstCheck);
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            ui().runUntilIdle();
            return !outcomes.empty();
        }));
    }

    pf::Ref<GXViewController> welcome;
    pf::Ref<SetupRecorder> recorder = pf::make<SetupRecorder>();
    std::vector<std::string> outcomes;
    vtest::ProfileSigner signing{root()};

private:
    pf::Ref<pf::Object> _observer;
};

TEST_F(HNSupervisedSetupControllerTest, WithTheInternetUpTheTestRunsAtOnceAndNoProfileMeansSuccess) {
    auto setup = start(true, true);
    EXPECT_FALSE(setup->isWaitingForNetwork());
    passTest();
    EXPECT_EQ(recorder->told, std::vector<std::string>{"succeeded"});
    EXPECT_EQ(outcomes, std::vector<std::string>{"succeeded"});
    EXPECT_TRUE(setup->completed());
    EXPECT_EQ(top(), welcome.get()) << "back to the welcome screen";
    EXPECT_TRUE(logged("No profile found for installation"));
    EXPECT_TRUE(logged("Supervised setup was completed"));
    EXPECT_EQ(outcomes.size(), 1u) << "popping it after the end posts nothing more";
}

TEST_F(HNSupervisedSetupControllerTest, TheWaitForANetworkEndsWhenOneComesOrAfterThreeHundredSeconds) {
    auto setup = start(false, false);
    EXPECT_TRUE(setup->isWaitingForNetwork());
    EXPECT_TRUE(logged("Waiting for network to come up"));
    // 200 of the 300 seconds: the wait must still be on, with no outcome posted.
    ui().advance(200);
    ui().runUntilIdle();
    EXPECT_TRUE(outcomes.empty());
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);
    ui().runUntilIdle();
    EXPECT_FALSE(setup->isWaitingForNetwork());
    EXPECT_TRUE(testing()) << "the network that came up is tested at once";
    EXPECT_TRUE(logged("Network changed, checking configuration"));
    // The clock has not reached the first check yet, so the set-up is left in the middle of its
    // test and reports "Cancel".
    ui().stack().popToController(welcome);
    ui().runUntilIdle();
    EXPECT_EQ(outcomes, std::vector<std::string>{"Cancel"}) << "left before the end";

    // The "Cancel" from the first half would end the wait below at once.
    outcomes.clear();
    auto late = start(false, false);
    ui().advance(HNSupervisedSetupController::kWaitForNetworkSeconds);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        ui().runUntilIdle();
        return !outcomes.empty();
    }));
    EXPECT_EQ(outcomes, std::vector<std::string>{"Network"});
    EXPECT_TRUE(logged("Setup Failed:  No network connection"));
    // The list is not cleared between the halves, so this covers the cancelled set-up as well.
    EXPECT_TRUE(recorder->told.empty()) << "no test ran";
    EXPECT_EQ(top(), welcome.get());
}

TEST_F(HNSupervisedSetupControllerTest, AStoredProfileIsInstalledOnlyWhenItsSignatureVerifies) {
    signing.trust("trusted");
    struct Case {
        const char* what;
        const char* signer;  // null: nothing stored
        const char* outcome;
        bool marked;
    };
    // The signer has three meanings: null places nothing, an empty one places an unsigned profile,
    // and a name places a signed one. The trusted row comes last because its profile stays
    // installed and marked, which would spoil the expectations of the other two.
    const Case cases[] = {{"cloud configuration without data", nullptr, "ProfileInstall", false},
                          {"unsigned", "", "ProfileInstall", false},
                          {"signed by the trusted authority", "trusted", "succeeded", true}};
    // This changes what a missing profile means: the first test, which does not supervise,
    // succeeds without one, while the first row here fails with "ProfileInstall".
    signing.supervise();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        outcomes.clear();
        // Both rows that store something use the same place, so the signed profile takes over from
        // the unsigned one.
        if (c.signer) signing.place("Stored/1", signing.profile("S-1", "Corp", c.signer));
        start(true, true);
        passTest();
        EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome});
        EXPECT_EQ(profiles::isStoredProfileInstalledForPurpose(profiles::kKRXStoredProfilePurposeSetup), c.marked);
        EXPECT_EQ(profiles::installedProfiles(profiles::kKRXProfileFilterInstalled).size(), c.marked ? 1u : 0u);
        EXPECT_EQ(top(), welcome.get());
    }
    EXPECT_TRUE(logged("Installed profile S-1"));
    EXPECT_TRUE(logged("Setup Failed: Could not install profile:"));
}

}  // namespace
