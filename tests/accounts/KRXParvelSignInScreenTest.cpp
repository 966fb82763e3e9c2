// The cloud account's sign-in screens against the stand-in cloud service: the dialog before a
// first sign-in, the questions, and the cloud dialogs of a failure.
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationController.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXParvelAuthenticator.h"
#include "accounts/KRXParvelSignInController.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/graphics/Image.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "tests/support/cloudphotos/FakeCloud.h"
#include "tests/support/ui/GallerySheet.h"
#include "ui/controls/KRXParvelSignInHeaderView.h"
#include "ui/core/theme/GXScaling.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// Searches depth first, starting with the control itself, and returns the first match or null. The
// cast also accepts subclasses of T. The pointer is borrowed from the view tree, so it is good for
// as long as the tree holds that view.
template <typename T> T* findIn(GXControl* control) {
    if (!control) return nullptr;
    if (auto* found = dynamic_cast<T*>(control)) return found;
    for (const auto& child : control->subviews())
        if (T* found = findIn<T>(child.get())) return found;
    return nullptr;
}

// What the sign-in dialog showed.
struct SeenSignIn {
    // Filled in step with rowHeights: the same index in both lists means the same row.
    std::vector<std::string> rows;
    std::vector<double> rowHeights;
    std::string lower;
    bool image = false;
};

// Watches for the cloud sign-in dialog, records what it shows and answers it with the presses in
// signInPresses. Other dialogs are passed over by this observer and show up in the base fixture's
// `dialogs`, so the two lists are counted separately.
class KRXParvelSignInScreenTest : public signintest::SignInScreenTest {
protected:
    void SetUp() override {
        signintest::SignInScreenTest::SetUp();
        QVAccountStore::defaultStore()->resetForTesting();
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL(cloud.url(""));
        accounts->registerClassForType(GXAccountClass::of<KRXParvelAccount>(), GXAccountType::halvern().get());
        cloudManager = pf::make<KRXParvelAuthenticationManager>(accounts);
        GXAuthenticationManager::registerManager(cloudManager);
        // The returned token must be kept, as TearDown needs it to take the observer off again.
        signInToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXAXFocusContextDidChangeNotification, nullptr, nullptr, [this](pf::Notification* n) {
                // The notification's object need not be a dialog. The cast gives null for anything
                // else, and the identifier then sorts out dialogs of other kinds.
                auto* dialog = dynamic_cast<GXDialog*>(n->object());
                if (!dialog || dialog->identifier() != KRXParvelSignInController::kDialogIdentifier) return;
                // The work is put off to a later turn of the run loop, so it does not press
                // buttons from inside the focus notification. The captured Ref keeps the dialog
                // alive until then.
                pf::RunLoop::current()->perform([this, dialog = pf::Ref<GXDialog>(dialog)] {
                    ui().settle();
                    SeenSignIn seen;
                    collectRows(dialog->control(), seen);
                    if (auto* header = findIn<KRXParvelSignInHeaderView>(dialog->control())) {
                        seen.lower = header->lowerInstructionText();
                        seen.image = header->mainImage() != nullptr;
                    }
                    // Recorded before the presses, because a press may close the dialog and take
                    // its rows away.
                    signIns.push_back(seen);
                    if (shootSignIn) shots.push_back(ui().screenshot());
                    // The list is read when the dialog appears and not when the observer is added,
                    // so a test can change it up to the moment it brings the dialog up.
                    for (int32_t button : signInPresses) ui().press(button);
                    // The stop follows the presses, so the dialog has its response before the loop
                    // this block runs on is told to end.
                    pf::RunLoop::current()->stop();
                    ui().settle();
                });
            });
    }
    void TearDown() override {
        // The observer block captures `this`. Left registered, it would be called for a later
        // test's dialog with a fixture that no longer exists.
        pf::NotificationCenter::defaultCenter()->removeObserver(signInToken.get());
        // A store manager a test registered would offer its account to every later sign-in.
        GXAuthenticationManager::unregisterManagerForTesting(GXAccountType::lumora().get());
        signintest::SignInScreenTest::TearDown();
        QVAccountStore::defaultStore()->resetForTesting();
        pf::SystemAccountStore::sharedInstance()->removeAllAccountsForTesting();
        pf::SystemAccountStore::sharedInstance()->setServiceURL("");
    }

    // Visits parents before children and children in order, so the rows come out in the order of
    // the view tree. The tests compare whole lists and rely on that order.
    static void collectRows(GXControl* control, SeenSignIn& seen) {
        if (!control) return;
        if (auto* item = dynamic_cast<GXMenuItem*>(control)) {
            seen.rows.push_back(item->text());
            seen.rowHeights.push_back(item->frame().size.height);
        }
        for (const auto& child : control->subviews()) collectRows(child.get(), seen);
    }

    // Touches just the account store, not the list of accounts the managers work on. That is
    // enough for the dialog to offer the name; a test that signs in with it also has to register a
    // manager and add the account there.
    void storeAccountActive(const std::string& name) {
        auto record = QVAccountStore::defaultStore()->accountWithName(name);
        record->setUniqueIdentifier(1001);
        QVAccountStore::defaultStore()->setActiveAccount(record);
    }

    // With a null account the choice of account is left to the manager. The cast yields null if
    // the authenticator is of another class.
    pf::Ref<KRXParvelAuthenticator> cloudAuthenticator() {
        return pf::dynamicCast<KRXParvelAuthenticator>(cloudManager->selectAuthenticator(nullptr));
    }
    void pushCloudScreen() {
        // The screen calls this to get its authenticator. An empty reference once signedIn is set
        // means there is nothing left to sign in, so a test that wants the questions again has to
        // reset that flag first.
        auto screen = pf::make<signintest::SecureScreen>([this]() -> pf::IRef<GXAuthenticatorInterface> {
            if (signedIn) return {};
            return pf::IRef<GXAuthenticatorInterface>(cloudAuthenticator());
        });
        ui().pushController(screen);
        ui().runUntilIdle();
        // The questions start on the screen's next turn.
        ui().advance(0.02);
    }
    // Gives an empty string both without a text entry and for an entry without a header, which
    // lets a test wait for the next question by polling until the title is not empty.
    std::string entryTitle() {
        KRXTextEntryView* view = entry();
        return view && view->headerControl() ? view->headerControl()->title() : std::string();
    }

    vtest::FakeCloud cloud{pf::Value::dictionary(
        {{"account", pf::Value::dictionary({{"username", "ada@example.com"}, {"password", "pw"}, {"personID", "P1"}})}})};
    pf::Ref<KRXParvelAuthenticationManager> cloudManager;
    pf::Ref<pf::Object> signInToken;
    // Select takes the first row by default. That is the plain "SignIn" row without a store
    // account, and the row that accepts the store account when there is one.
    std::vector<int32_t> signInPresses{kGXRemotePlayPauseSelectButton};
    std::vector<SeenSignIn> signIns;
    bool shootSignIn = false;
    std::vector<pf::Ref<pf::Image>> shots;
};

// Posts the dialog directly, without a screen or an authenticator, so the rows depend on the
// active store account alone: with "alice" there are two rows and a lower text, without her one
// row and no text.
TEST_F(KRXParvelSignInScreenTest, AFirstSignInOffersTheStoreAccountOrASingleSignInRow) {
    struct Case {
        std::optional<std::string> store;
        std::vector<std::string> rows;
        std::string lower;
    };
    const Case cases[] = {
        {"alice", {"ParvelAccountUseLumoraConfirm", "ParvelAccountUseLumoraDeny"}, "ParvelSignInWithZeltoID"},
        {std::nullopt, {"SignIn"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store.value_or("no store account"));
        // Cleared for each case, so that the size of 1 below counts this case's dialog alone.
        signIns.clear();
        QVAccountStore::defaultStore()->resetForTesting();
        if (c.store) storeAccountActive(*c.store);
        auto dialog = pf::make<KRXParvelSignInController>(false);
        EXPECT_EQ(dialog->haveZeltoID(), c.store.has_value());
        EXPECT_TRUE(dialog->canDisplay());
        signInPresses = {kGXRemoteMenuButton};
        // Does not return until the dialog has been answered, so the recorded dialog and the
        // response can be checked right after it.
        GXDialog::postModalDialogWithControllerIdentifier(dialog, KRXParvelSignInController::kDialogIdentifier);
        ASSERT_EQ(signIns.size(), 1u);
        EXPECT_EQ(signIns[0].rows, c.rows);
        for (double height : signIns[0].rowHeights) EXPECT_EQ(height, GXScaleHeightToScreen(52));
        EXPECT_EQ(signIns[0].lower, c.lower);
        // Menu picks no row, and the response is then -1.
        EXPECT_EQ(dialog->response(), -1);
    }
    // Told to keep quiet, it shows only when there is a store account to offer.
    QVAccountStore::defaultStore()->resetForTesting();
    EXPECT_FALSE(pf::make<KRXParvelSignInController>(true)->canDisplay());
    storeAccountActive("alice");
    EXPECT_TRUE(pf::make<KRXParvelSignInController>(true)->canDisplay());
}

// Checks that giving up on the first dialog takes down the whole sign-in: the pushed screen is
// gone, no success was reported and the cloud was not contacted.
TEST_F(KRXParvelSignInScreenTest, LeavingTheDialogWithMenuEndsTheSignInBeforeAnyRequest) {
    signInPresses = {kGXRemoteMenuButton};
    pushCloudScreen();
    ASSERT_EQ(signIns.size(), 1u);
    ui().settle();
    EXPECT_EQ(ui().stack().peekController(), rootScreen.get());
    // Counts successes and does not compare the whole list, so the test does not depend on what
    // else was reported on the way out.
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), GXAccountAuthenticationSucceededNotification), 0);
    EXPECT_TRUE(cloud.requests().empty());
}

// Goes through name and password to a refusal by the fake cloud, then checks that the questions
// begin again at the name and not at the password.
TEST_F(KRXParvelSignInScreenTest, AWrongPasswordShowsTheCloudDialogAndAsksAgain) {
    pushCloudScreen();
    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(entryTitle(), "ParvelAccountNameTitle");
    ui().typeText("ada@example.com");
    // typeText has already put the text into the field, so enter is given nothing to add and just
    // confirms it.
    enter("");
    EXPECT_EQ(entryTitle(), "ParvelAccountPasswordTitle");
    std::string shown;
    // The dump is taken before the press, while the dialog is still up. `shown` is captured by
    // reference and has to outlive the dialog, which it does as a local of the test.
    answerDialog([this, &shown] {
        shown = ui().dump();
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    ui().typeText("wrong");
    enter("");
    // The refusal comes back from the fake service some time after the entry, so the dialog has to
    // be waited for. The assertion after it turns a wait that ran out into a failure.
    waitFor([this] { return !dialogs.empty(); });
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].options, std::vector<std::string>{"OK"});
    // The failure reason of 1409 (here the strings answer their keys, so the description says the code).
    EXPECT_NE(dialogs[0].primary.find("1409"), std::string::npos) << dialogs[0].primary;
    EXPECT_NE(shown.find("ParvelMoreInfo"), std::string::npos);
    // The screen asks again, from the name.
    waitFor([this] { return !entryTitle().empty(); });
    EXPECT_EQ(entryTitle(), "ParvelAccountNameTitle");
    // One failure and nothing else: asking again is not reported as an outcome of its own.
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationFailedNotification});
    // The typed password reached no log line.
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("wrong"), std::string::npos);
}

// The store account has a stored password, "secret", yet the cloud sign-in takes over just the
// name and asks for a password. Forced authentication is what keeps that question in place.
TEST_F(KRXParvelSignInScreenTest, ChoosingTheStoreAccountSignsInWithItsNameAndForcesThePassword) {
    // The store's manager, its signed-in account "alice" preferred.
    storeAccountActive("alice");
    accounts->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), GXAccountType::lumora().get());
    // Registered with the process-wide manager list, which is why TearDown unregisters this
    // account type.
    auto storeManager = pf::make<GXDefaultAuthenticationManager>(
        GXAccountType::lumora(),
        [](const pf::Ref<GXAccount>& account) {
            return pf::Ref<GXAuthenticator>(pf::make<signintest::ScriptedAuthenticator>(account));
        },
        accounts);
    GXAuthenticationManager::registerManager(storeManager);
    auto store = pf::dynamicCast<GXUserPasswordAccount>(
        accounts->accountWithNameOfTypeCreate("alice", GXAccountType::lumora().get(), true));
    // Stored so that the password question below proves something: a password is at hand and is
    // still not used.
    store->setPassword(std::string("secret"));
    store->markAccountOptionsAsSet();
    accounts->manageAccount(store.get());
    accounts->markAsPreferredAccount(store.get());

    pushCloudScreen();
    ASSERT_EQ(signIns.size(), 1u);
    EXPECT_EQ(signIns[0].rows[0], "ParvelAccountUseLumoraConfirm");
    // Fatal, since the screen is dereferenced on the next line. The cast there gives null for an
    // authenticator of another class, hence the second assertion.
    ASSERT_NE(signInScreen(), nullptr);
    auto* cloudSignIn = dynamic_cast<KRXParvelAuthenticator*>(signInScreen()->_userPasswordAuthenticator());
    ASSERT_NE(cloudSignIn, nullptr);
    EXPECT_TRUE(cloudSignIn->parvelAccount()->forceAuthentication());
    EXPECT_TRUE(cloudSignIn->usingSharedCredentials());
    // The name is the store account's; the password is asked all the same.
    EXPECT_EQ(entryTitle(), "ParvelAccountPasswordTitle");
    EXPECT_TRUE(cloud.requests().empty());
}

// Calls the step before the questions directly on a controller, with no screen around it. SetUp
// has left no active store account, so there is nothing to offer.
TEST_F(KRXParvelSignInScreenTest, WithTheDialogSuppressedAndNoStoreAccountNoDialogIsShown) {
    auto controller = pf::make<KRXParvelAuthenticationController>(
        pf::Ref<GXUserPasswordAuthenticator>(cloudAuthenticator()), pf::IRef<GXAuthenticationResources>());
    controller->setSuppressSignInDialog(true);
    // True without a dialog: nobody was asked, and the step still reports success to its caller.
    EXPECT_TRUE(controller->configurePreUserPasswordOptions());
    EXPECT_TRUE(signIns.empty());
}

// The account has signed in before, so the new password goes to the cloud as an update. When that
// is refused, the dialog offers "SignOut" as well as "OK", and choosing it removes the current
// account.
TEST_F(KRXParvelSignInScreenTest, ARefusedUpdateOfTheSignedInAccountOffersToSignOut) {
    // Signed in earlier, the account must type its password again.
    auto first = pf::dynamicCast<KRXParvelAuthenticator>(cloudManager->authenticatorWithNewAccount());
    first->setUser("ada@example.com");
    first->setPassword(std::string("pw"));
    first->authenticate();
    waitFor([this] { return !outcomes.empty(); });
    ASSERT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    // Both leftovers of the first sign-in have to go. An old entry in outcomes would end the later
    // wait at once, and with signedIn still true the screen would get no authenticator and ask
    // nothing.
    outcomes.clear();
    signedIn = false;
    auto account = pf::dynamicCast<KRXParvelAccount>(cloudManager->currentAccount());
    ASSERT_TRUE(account);
    // Set after the successful sign-in, so the account is known to the manager but has to give its
    // password again. That is why the first question is the password and not the name.
    account->setForceAuthentication(true);

    pushCloudScreen();
    EXPECT_TRUE(signIns.empty()) << "no store dialog once the account has signed in";
    EXPECT_EQ(entryTitle(), "ParvelAccountPasswordTitle");
    answerDialog([this] {
        // "SignOut" stands above the default "OK".
        ui().press(kGXRemoteUpButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    ui().typeText("wrong");
    enter("");
    waitFor([this] { return !dialogs.empty(); });
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "ParvelNotAvailableTitle");
    EXPECT_EQ(dialogs[0].options, (std::vector<std::string>{"SignOut", "OK"}));
    waitFor([this] { return !outcomes.empty(); });
    // Signing out from the failure dialog is reported as a cancelled sign-in, not as a failed one.
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_FALSE(cloudManager->currentAccount());
    // The wrong password was sent once, and signing out did not lead to another attempt.
    EXPECT_EQ(cloud.requestsEndingWith("/account/update").size(), 1u);
}

// A suite name of its own lets the picture be run or left out with a gtest filter, while the
// fixture is inherited unchanged.
class KRXParvelSignInGallery : public KRXParvelSignInScreenTest {};

TEST_F(KRXParvelSignInGallery, TheSignInDialog) {
    storeAccountActive("alice");
    // The observer takes the picture after the dialog has settled and before it presses Menu, so
    // the dialog is still on the screen.
    shootSignIn = true;
    signInPresses = {kGXRemoteMenuButton};
    GXDialog::postModalDialogWithControllerIdentifier(pf::make<KRXParvelSignInController>(false),
                                                      KRXParvelSignInController::kDialogIdentifier);
    ASSERT_EQ(shots.size(), 1u);
    ASSERT_EQ(signIns.size(), 1u);
    // A header without its main image would still give a picture, so the image is checked apart
    // from the screenshot.
    EXPECT_TRUE(signIns[0].image);
    vtest::writeGallerySheet(shots, "parvel-signin", 720);
}

}  // namespace
