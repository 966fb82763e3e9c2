/*
 * Tests the main menu together with the services that a real HNAppDelegate installs for it, from
 * the privacy welcome to the Play/Pause registry and the way back from another application. The
 * harness builds the menu first; startWithShell then registers the two doubles as shared
 * interfaces and gives the delegate a factory that returns that same menu. Key presses drive the
 * screens, the services call the doubles, and each test reads what the doubles and the controller
 * stack hold once the UI has settled. The shared pointers outlive a test, so TearDown has to clear
 * them.
 */
#include "shell/app/HNMainMenuServices.h"

#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPowerManager.h"
#include "platform/services/KRXProcessManager.h"
#include "shell/app/GXApplication.h"
#include "shell/app/HNAppDelegate.h"
#include "shell/app/KRXPrivacyWelcomeManager.h"
#include "shell/services/HNTivorelServicesInterface.h"
#include "shell/services/KRXPrivacyWelcomeServicesInterface.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using vtest::ApplianceScreen;
using vtest::storeAppliance;

// The welcome screens' owner and the account's record, as the set-up screens would give them.
class WelcomeScreens final : public KRXPrivacyWelcomeServicesInterface {
public:
    pf::Ref<GXController> makePrivacyWelcomeController(const pf::Ref<GXApplianceInfo>&) override {
        ++made;
        return pf::make<ApplianceScreen>("welcome");
    }
    // The handler is kept, not called, so a test plays the end of the welcome itself by calling
    // dismissed with true or false.
    void setDismissalHandlerForWelcomeController(GXController&, std::function<void(bool)> handler) override {
        dismissed = std::move(handler);
    }
    bool accountAcknowledgedPrivacyForIdentifier(const std::string& identifier) override {
        return account.contains(identifier);
    }
    void setAccountPrivacyAcknowledgementForIdentifier(bool acknowledged, const std::string& identifier) override {
        // A call with false stores nothing and leaves an identifier that was acknowledged earlier
        // in the set.
        if (acknowledged) account.insert(identifier);
    }
    int made = 0;
    std::function<void(bool)> dismissed;
    std::set<std::string> account;
};

class LaunchNotes final : public HNTivorelServicesInterface {
public:
    void setup() override {}
    void submitAggregateReportingNow() override {}
    // Keys are appended in call order with repeats kept, so opening the same appliance twice reads
    // as "p", "p".
    void noteApplianceDidStart(const std::string& key) override { started.push_back(key); }
    std::vector<std::string> started;
};

// The main menu over the shell's own services: the real application delegate installs them
// when it puts the menu on the stack, in place of the recording double.
class MainMenuOverShellServices : public vtest::MainMenuTest {
protected:
    // The shared interfaces point at members of this fixture and are cleared before those members
    // go. The delegate must also be released here, because its destruction takes down the menu
    // services, and the base class dismantles the harness after that.
    void TearDown() override {
        KRXPrivacyWelcomeServicesInterface::setShared(nullptr);
        HNTivorelServicesInterface::setShared(nullptr);
        application = nullptr;
        delegate = nullptr;
        KRXPowerManager::resetForTesting();
        KRXProcessManager::sharedInstance().resetForTesting();
        MainMenuTest::TearDown();
    }
    // An array of store definitions selects the store's appliances and withDemo is then ignored;
    // with the default value, withDemo decides whether the demo bundle is laid.
    void startWithShell(bool withDemo, pf::Value storeDefinitions = pf::Value()) {
        if (storeDefinitions.isArray()) {
            vtest::TestStoreMerchant::definitions = std::move(storeDefinitions);
            start(false, true);
        } else {
            start(withDemo);
        }
        KRXPrivacyWelcomeServicesInterface::setShared(&welcomes);
        HNTivorelServicesInterface::setShared(&notes);
        // No application object yet: the harness's presses go straight to the screens, as there
        // is no first responder without the start-up phases.
        delegate = pf::make<HNAppDelegate>(nullptr);
        // The factory returns the menu the harness has already built, so `menu` in the tests is
        // the very controller the delegate puts on the stack.
        delegate->setMainMenuFactory([this](HNAppDelegate&) -> pf::Ref<GXController> { return menu; });
        delegate->_installMainMenu();
        delegate->_dismissWaitingForMainMenuController();
        ui().settle();
    }
    // Titles run from the top of the stack down, so front() is the screen the user sees.
    std::vector<std::string> stackTitles() {
        std::vector<std::string> titles;
        for (const auto& info : ui().controllerStack()) titles.push_back(info.title);
        return titles;
    }

    WelcomeScreens welcomes;
    LaunchNotes notes;
    pf::Ref<GXApplication> application;
    pf::Ref<HNAppDelegate> delegate;
};

TEST_F(MainMenuOverShellServices, TheDelegateInstallsTheServicesWithTheMenuAndTakesThemDown) {
    startWithShell(false, pf::Value::array({storeAppliance("p", true, 1)}));
    // `services` is the harness's recording double; after the install the shared pointer must have
    // moved from it to the delegate's own object.
    EXPECT_NE(KRXMainMenuServices::shared(), &services);
    EXPECT_NE(dynamic_cast<HNMainMenuServices*>(KRXMainMenuServices::shared()), nullptr);
    // This gives up the fixture's reference, and the null pointer checked next shows that the
    // delegate's end also unregistered its services.
    delegate = nullptr;
    EXPECT_EQ(KRXMainMenuServices::shared(), nullptr) << "nothing is left pointing at a delegate that is gone";
}

TEST_F(MainMenuOverShellServices, ThePrivacyWelcomeComesBeforeTheApplianceUntilAcknowledged) {
    pf::Value privacy = pf::Value::dictionary({{"privacy", pf::Value::dictionary({{"bundle-identifier", "com.x"}})},
                                               {"DVMerchantIdentifier", "lmrs"}});
    startWithShell(false, pf::Value::array({storeAppliance("p", true, 1, privacy)}));
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(welcomes.made, 1);
    EXPECT_EQ(stackTitles().front(), "welcome");
    EXPECT_EQ(notes.started, (std::vector<std::string>{"p"})) << "noted when the welcome shows";

    // Leaving without acknowledging opens nothing.
    ASSERT_TRUE(welcomes.dismissed);
    // A refusal does not pop the welcome by itself: the handler opens nothing and the welcome is
    // still on top afterwards.
    welcomes.dismissed(false);
    ui().settle();
    EXPECT_EQ(stackTitles().front(), "welcome");

    // Acknowledging: the screen records it and the appliance's own screen follows on the stack.
    KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(true, menu->topShelfAppliances()[0]->applianceInfo());
    welcomes.dismissed(true);
    ui().settle();
    EXPECT_EQ(stackTitles().front(), "p");

    // Once acknowledged the appliance opens straight away.
    ui().stack().popToController(menu);
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(welcomes.made, 1);
    EXPECT_EQ(stackTitles().front(), "p");
    EXPECT_EQ(notes.started, (std::vector<std::string>{"p", "p"}));
}

TEST_F(MainMenuOverShellServices, TheEditOverlayHoldsPlayPauseInTheDelegatesRegistry) {
    startWithShell(true);
    // With the hint marked as already shown, Down raises no dialog that would swallow the presses
    // after it.
    pf::PreferenceStore::sharedInstance()->setAppValue("MainMenuSkipGridEditHint", pf::Value(true), "com.zelto.dorvane");
    ui().press(kGXRemoteDownButton);
    ui().press(kGXRemoteRightButton);
    ui().press(kGXRemoteRightButton);
    ui().settle();
    ui().press(kGXRemoteContextMenu);
    ui().runUntilIdle();
    ASSERT_NE(menu->contextualMenuOverlay()->superview(), nullptr);
    EXPECT_TRUE(delegate->ignorePlayPauseEvents());
    // The registry's newest entry is the menu's own identifier followed by "=YES", which is how
    // one client's hold is told from another's.
    EXPECT_EQ(delegate->ignorePlayPauseRegistryForTesting().back(), menu->uniqueIDForPlayPauseRegistration() + "=YES");
    ui().advance(5.0);
    ui().runUntilIdle();
    EXPECT_FALSE(delegate->ignorePlayPauseEvents()) << "the overlay's time-out gives Play/Pause back";
}

TEST_F(MainMenuOverShellServices, TopMenuFromAnotherApplicationComesBackToTheMainMenu) {
    startWithShell(false, pf::Value::array({storeAppliance("p", true, 1)}));
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_EQ(stackTitles().front(), "p");
    // The application object is made this late on purpose: the Select above had to reach the
    // screens directly, while the top-menu event below has to pass through the application.
    application = pf::make<GXApplication>();
    KRXProcessManager::sharedInstance().setFrontApplicationForTesting("com.zelto.other");
    application->postEvent(pf::make<GXEvent>(kGXRemoteTopMenuButton, 1));
    ui().runUntilIdle();
    ui().settle();
    // One controller left means that the appliance's screen "p" was popped as well, besides the
    // other application losing the front.
    ASSERT_EQ(ui().controllerStack().size(), 1u);
    EXPECT_EQ(ui().stack().peekController(), menu.get());
    EXPECT_FALSE(KRXProcessManager::sharedInstance().isAnotherApplicationActive());
}

}  // namespace
