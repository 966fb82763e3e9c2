/*
 * Tests a menu row that offers to sign in or out, depending on whether the channel's account type
 * has a preferred account. The fixture's channel and account report the same type, which is what
 * links them. Signing out runs through a modal confirmation that the tests answer with key
 * presses, while signing in pushes a page onto the controller stack. Accounts and authentication
 * managers live in shared registries, so the tests and the fixture take out what they put in.
 */
#include "channels/pages/KRXSignInSignOutMenuItem.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticator.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "channels/pages/KRXCatalogApplianceController.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

// Its type matches that of PhotoChannel, so the row counts it as the channel's account. A plain
// GXAccount, such as the one for "bob" below, must leave the row unchanged.
class PhotoAccount final : public GXAccount {
public:
    using GXAccount::GXAccount;
    pf::Ref<GXAccountType> type() const override { return GXAccountType::flickr(); }
};

class PhotoChannel final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;
    // Returns a raw pointer that gives the caller no ownership, so it relies on the shared type
    // object staying alive elsewhere.
    GXAccountType* accountType() const override { return GXAccountType::flickr().get(); }
};

class KRXSignInSignOutMenuItemTest : public vtest::UIHarnessTest {
protected:
    // One controller always lies at the bottom of the stack. A later stack size of 1 therefore
    // means that nothing was added, or that everything above this one was popped.
    KRXSignInSignOutMenuItemTest() {
        ui();
        ui().pushController(pf::make<GXContentController>());
        ui().runUntilIdle();
    }
    // Covers the tests that leave the account signed in. Those that remove it themselves set the
    // field to null, so it is not removed a second time here.
    ~KRXSignInSignOutMenuItemTest() override {
        if (account) GXAccountManager::sharedInstance()->removeAccount(account.get());
    }
    // The account is put under management before it is marked as preferred, and the preferred
    // account of the type is what the tests look up afterwards. A row made earlier has to be told
    // to look again.
    void signIn(const std::string& name) {
        account = pf::make<PhotoAccount>(name);
        auto accounts = GXAccountManager::sharedInstance();
        accounts->manageAccount(account.get());
        accounts->markAsPreferredAccount(account.get());
        account->markAccountOptionsAsSet();
    }
    // The row settles its text for the account it finds now, so tests that want it to start as
    // "SignOut" call signIn() first.
    pf::Ref<KRXSignInSignOutMenuItem> row() {
        auto item = pf::make<KRXSignInSignOutMenuItem>();
        item->setMerchant(channel);
        return item;
    }
    // When the row asks for confirmation, this call returns only after the dialog has been
    // answered, so the answer must be arranged beforehand with whileModal.
    static bool select(KRXSignInSignOutMenuItem& item) {
        pf::Ref<GXEvent> event = GXEvent::eventWithActionValue(kGXRemotePlayPauseSelectButton, 1);
        return item.gxEventAction(*event);
    }

    pf::Ref<PhotoChannel> channel = pf::make<PhotoChannel>(GXMerchantInfo::infoWithVendorBag(
        pf::make<KRXVendorBag>(pf::Value::dictionary({{"merchant", "photo-channel"}, {"pin-merchant", true}}), false)));
    pf::Ref<PhotoAccount> account;
};

TEST_F(KRXSignInSignOutMenuItemTest, ReadsSignOutWithTheAccountNameUntilTheChannelsAccountIsRemoved) {
    auto item = row();
    EXPECT_EQ(item->text(), "SignIn");
    EXPECT_EQ(item->rightJustifiedText(), "");

    signIn("alice");
    // The row was made before the account existed, so it is refreshed by hand; it is not active
    // yet at this point.
    item->_update();
    EXPECT_EQ(item->text(), "SignOut");
    EXPECT_EQ(item->rightJustifiedText(), "alice");

    // Only the removal of an account of the channel's type changes the row.
    item->controlWasActivated();
    auto other = pf::make<GXAccount>("bob");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountRemoved, other.get());
    EXPECT_EQ(item->text(), "SignOut");
    // The account is removed first and the notification posted second, so a row that looks again
    // on hearing it finds no preferred account.
    GXAccountManager::sharedInstance()->removeAccount(account.get());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountRemoved, account.get());
    EXPECT_EQ(item->text(), "SignIn");
    item->controlWasDeactivated();
    // Keeps the destructor from removing the same account again.
    account = nullptr;
}

TEST_F(KRXSignInSignOutMenuItemTest, NoInTheConfirmationKeepsTheAccount) {
    signIn("alice");
    auto item = row();
    item->setConfirmationTitle("Sign out?");
    item->setConfirmationDescription("Sign out %@?");
    bool asked = false;
    // This block runs while the dialog is open, which happens inside select() below. The dump has
    // to be searched here, because the text is gone once the dialog closes. It also shows that
    // "%@" in the format was replaced with the account's name.
    whileModal([&] {
        asked = ui().dump().find("Sign out alice?") != std::string::npos;
        ui().press(kGXRemotePlayPauseSelectButton);  // "No" is the default
    });
    EXPECT_TRUE(select(*item));
    EXPECT_TRUE(asked);
    EXPECT_EQ(GXAccountManager::sharedInstance()->preferredAccountForType(GXAccountType::flickr().get()), account);
    EXPECT_EQ(item->text(), "SignOut");
    // The dialog must have left the stack as well, leaving just the fixture's controller.
    EXPECT_EQ(ui().stack().controllers().size(), 1u);
}

TEST_F(KRXSignInSignOutMenuItemTest, YesSignsOutAndAnExitingRowReturnsToTheFirstScreen) {
    // The factory returns a null authenticator: this test only signs out, and what it needs is a
    // manager registered for the account type.
    auto manager = pf::make<GXDefaultAuthenticationManager>(
        GXAccountType::flickr(), [](const pf::Ref<GXAccount>&) { return pf::Ref<GXAuthenticator>(); });
    GXAuthenticationManager::registerManager(manager);
    for (bool exits : {false, true}) {
        SCOPED_TRACE(exits ? "exits" : "stays");
        signIn("alice");
        // Two more controllers bring the stack to 3. A row that exits must pop back to 1, and one
        // that stays must leave all 3 in place.
        ui().pushController(pf::make<GXContentController>());
        ui().pushController(pf::make<GXContentController>());
        ui().runUntilIdle();
        auto item = row();
        item->setSignOutExitsApp(exits);
        item->setConfirmationTitle("Sign out?");
        item->setConfirmationDescription("Sign out %@?");
        whileModal([&] {
            // "No" has the focus when the dialog opens, so one step up reaches "Yes" before select
            // is pressed.
            ui().press(kGXRemoteUpButton);
            ui().press(kGXRemotePlayPauseSelectButton);
        });
        EXPECT_TRUE(select(*item));
        ui().runUntilIdle();
        EXPECT_FALSE(GXAccountManager::sharedInstance()->preferredAccountForType(GXAccountType::flickr().get()));
        EXPECT_EQ(item->text(), "SignIn");
        EXPECT_EQ(ui().stack().controllers().size(), exits ? 1u : 3u);
        while (ui().stack().controllers().size() > 1) ui().stack().popController();
        ui().runUntilIdle();
        // Ends the management of this account before the next pass signs in another one under the
        // same name.
        GXAccountManager::sharedInstance()->removeAccount(account.get());
        account = nullptr;
    }
    // The registry outlives the test, so the manager is taken out again for the tests that follow.
    GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::flickr().get());
}

TEST_F(KRXSignInSignOutMenuItemTest, AScriptsDictionaryMakesTheSameRow) {
    using F = KRXFeedControlFactory;
    // The dictionary comes in by value, so adding the type changes this copy alone. If the factory
    // built some other control, the cast gives null and the assertion at the call site fails.
    auto make = [&](pf::Value dictionary) {
        dictionary.setObjectForKey(pf::Value("sign-in-sign-out-menu-item"), "type");
        return pf::dynamicCast<KRXSignInSignOutMenuItem>(F::controlForDictionaryMerchant(dictionary, channel));
    };
    // Without options the title and the page URL are unset, not empty strings, and signing out
    // does not exit.
    auto plain = make(pf::Value::dictionary({}));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->signOutExitsApp());
    EXPECT_FALSE(plain->confirmationTitle());
    EXPECT_FALSE(plain->signInPageURL());
    EXPECT_EQ(plain->merchant(), channel);
    EXPECT_EQ(plain->text(), "SignIn");

    auto full = make(pf::Value::dictionary(
        {{"sign-out-exits-app", true},
         {"confirmation-dialog", pf::Value::dictionary({{"title", "Sign out?"}, {"description-format", "Sign out %@?"}})},
         {"sign-in-page", "https://photos.test/sign-in.xml"}}));
    ASSERT_TRUE(full);
    EXPECT_TRUE(full->signOutExitsApp());
    EXPECT_EQ(full->confirmationTitle(), "Sign out?");
    EXPECT_EQ(full->confirmationDescription(), "Sign out %@?");
    EXPECT_EQ(full->signInPageURL(), "https://photos.test/sign-in.xml");

    // A dialog without its format keeps the title only; a number is no text.
    auto partial = make(pf::Value::dictionary(
        {{"confirmation-dialog", pf::Value::dictionary({{"title", "Sign out?"}})}, {"sign-in-page", 7}}));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->confirmationTitle(), "Sign out?");
    EXPECT_FALSE(partial->confirmationDescription());
    EXPECT_FALSE(partial->signInPageURL());
}

TEST_F(KRXSignInSignOutMenuItemTest, SigningInOpensTheChannelsSignInPage) {
    auto item = row();
    item->setSignInPageURL("https://photos.test/sign-in.xml");
    EXPECT_TRUE(select(*item));
    ui().runUntilIdle();
    // The cast gives null when the top controller is of another class, so the next line also fails
    // if no page was pushed.
    auto* page = dynamic_cast<KRXCatalogApplianceController*>(ui().stack().peekController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->merchant(), pf::Ref<GXMerchant>(channel));
}

TEST_F(KRXSignInSignOutMenuItemTest, TheStoreDemoModePlaysTheLimitSoundAndDoesNothingElse) {
    pf::Ref<KRXPreferences> demo = KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    // The flag goes through the real preferences domain. It is synchronised and read back through
    // KRXDevice first, so the test cannot go on with demo mode off.
    demo->setBoolForKey(true, "StoreDemoMode");
    ASSERT_TRUE(demo->synchronize());
    ASSERT_TRUE(KRXDevice::isStoreDemoMode());
    auto item = row();
    // Outside demo mode a row with this page would open it, as the previous test shows, so the
    // unchanged stack is due to the mode.
    item->setSignInPageURL("https://photos.test/sign-in.xml");
    // Clears earlier sounds, because the list is compared as a whole and must hold exactly one
    // entry.
    ui().clearRecords();
    // The press still counts as handled, although all that it does is play the sound.
    EXPECT_TRUE(select(*item));
    ui().runUntilIdle();
    EXPECT_EQ(ui().soundsPlayed(), std::vector<int32_t>{18});
    EXPECT_EQ(ui().stack().controllers().size(), 1u);
}

}  // namespace
