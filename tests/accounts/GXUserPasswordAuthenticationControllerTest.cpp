/*
 * Runs the account sign-in screen from start to end against a scripted authenticator and checks
 * what the user is shown, what is sent and what is announced. A test first prepares stored
 * accounts and the list of request endings where it needs them, then pushes a secure screen, which
 * brings up the sign-in screen, and moves time forward by hand past the 0.01 s start delay. Dialog
 * answers are queued before the dialog they belong to appears. Results are read back from records
 * that the fixture shares with its helpers: dialogs, outcomes, activities and the authenticators
 * made.
 */
#include "accounts/GXUserPasswordAuthenticationController.h"

#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "tests/accounts/SignInScreenSupport.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "ui/controls/GXAlertController.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

using signintest::Ending;
using signintest::ScriptedAuthenticator;
using testing::ElementsAre;

namespace {

// Adds nothing to the shared fixture except a suite name of its own. GoogleTest builds a new
// fixture object for each test, so counts such as dialogs.size() are taken per test and do not add
// up across them.
class GXUserPasswordAuthenticationControllerTest : public signintest::SignInScreenTest {};

// MARK: The flow

TEST_F(GXUserPasswordAuthenticationControllerTest, ANewAccountIsAskedItsNameThenItsPasswordAndSwapsForTheScreenThatAsked) {
    // This ending leaves the request open, so the test can watch the waiting time and deliver the
    // success itself further down.
    nextScript = {Ending::Never};
    auto secure = pushSecureScreen();
    ASSERT_NE(signInScreen(), nullptr);
    EXPECT_EQ(signInScreen()->authenticatingController(), secure.get());
    // The two advances fall on either side of the start delay: 0.005 s is too early, and 0.005 +
    // 0.006 = 0.011 s is just past it.
    ui().advance(0.005);
    EXPECT_EQ(entry(), nullptr) << "no step before 0.01 s";
    ui().advance(0.006);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->editor()->textEntryStyle(), 4);
    // The screen's own texts are compared as string keys, while texts supplied by the service,
    // such as "Enter Code" in the device test, are compared as given.
    EXPECT_EQ(entry()->headerControl()->title(), "AccountNameTitle");
    EXPECT_EQ(textOf(entry()->_label()), "AccountNameLabel");
    EXPECT_EQ(textOf(entry()->_supplementaryText()), "AccountNameInstructions");
    EXPECT_FALSE(entry()->isSecureTextEntry());

    // An empty name is not accepted: the step stays. The step is held, so that the next step
    // cannot be made at the freed one's address and pass for it.
    pf::Ref<KRXTextEntryView> nameStep(entry());
    enter("");
    EXPECT_EQ(entry(), nameStep.get());

    enter("anna");
    ASSERT_NE(entry(), nullptr);
    EXPECT_NE(entry(), nameStep.get());
    EXPECT_TRUE(entry()->isSecureTextEntry());
    EXPECT_EQ(entry()->headerControl()->title(), "AccountPasswordTitle");
    EXPECT_EQ(textOf(entry()->_label()), "AccountPasswordLabel");
    EXPECT_EQ(textOf(entry()->_supplementaryText()), "AccountPasswordInstructions");
    enter("pw");
    EXPECT_EQ(entry(), nullptr);
    ASSERT_EQ(authenticators.size(), 1u);
    EXPECT_THAT(authenticator()->passwordsSent, ElementsAre(std::optional<std::string>("pw")));
    EXPECT_EQ(authenticator()->user(), "anna");
    // True because the password was typed here; the next test expects false for a password taken
    // from the stored account.
    EXPECT_TRUE(authenticator()->userEnteredPassword());
    EXPECT_TRUE(authenticator()->isAuthenticating());

    // The connecting prompt comes 2.0 s after the request, not before.
    GXWaitPromptControl* prompt = signInScreen()->waitPrompt();
    // The prompt object already exists while hidden, so visibility is read from isHidden() and not
    // from a null pointer. At 1.99 s it is still hidden; 1.99 + 0.02 = 2.01 s is past the mark.
    ui().advance(1.99);
    EXPECT_TRUE(prompt->isHidden());
    ui().advance(0.02);
    EXPECT_FALSE(prompt->isHidden());
    EXPECT_EQ(prompt->promptText(), "AccountConnecting");

    authenticator()->_handleAuthenticationSucceeded();
    ui().runUntilIdle();
    EXPECT_EQ(ui().stack().peekController(), secure.get());
    // The two controllers are the root screen and the secure screen, so the sign-in screen has
    // been replaced and not merely covered.
    EXPECT_EQ(ui().stack().count(), 2u);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    // The recorded value depends on how the attempt went: 0 for this success with a typed
    // password, 1 for the success with a stored one, and 2 in the tests without a network and with
    // Menu on a step.
    EXPECT_EQ(activities, std::vector<int64_t>{0});
    EXPECT_EQ(authManager->currentAccount()->accountName(), "anna");
    EXPECT_FALSE(authenticator()->isAuthenticating());
}

TEST_F(GXUserPasswordAuthenticationControllerTest, ASetUpAccountWithAStoredPasswordSendsItsRequestWithNoStep) {
    auto anna = storedAccount("anna", true);
    // A preferred account with a stored password leaves nothing to ask: no account choice, no name
    // step and no password step.
    accounts->markAsPreferredAccount(anna.get());
    nextScript = {Ending::OnQueue};
    auto secure = pushSecureScreen();
    ui().advance(0.02);
    EXPECT_EQ(entry(), nullptr);
    ASSERT_EQ(authenticators.size(), 1u);
    EXPECT_THAT(authenticator()->passwordsSent, ElementsAre(std::optional<std::string>("pw")));
    EXPECT_FALSE(authenticator()->userEnteredPassword());
    // The success arrives through a queue, so the stack and the activities are checked only after
    // the requests have settled.
    settleRequests();
    EXPECT_EQ(ui().stack().peekController(), secure.get());
    EXPECT_EQ(activities, std::vector<int64_t>{1});
}

TEST_F(GXUserPasswordAuthenticationControllerTest, APromptDueUnderAnotherScreenIsNotShown) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    nextScript = {Ending::Never};
    pushSecureScreen();
    // Taken before another screen covers this one. The sign-in screen stays on the stack
    // underneath, which keeps the plain pointer usable.
    GXUserPasswordAuthenticationController* screen = signInScreen();
    ASSERT_NE(screen, nullptr);
    ui().advance(0.02);
    ASSERT_EQ(authenticator()->passwordsSent.size(), 1u);
    auto above = pf::make<GXContentController>();
    ui().pushController(above);
    // 2.5 s is well past the 2.0 s at which the prompt falls due, so it comes due while the other
    // screen is on top and has to stay hidden.
    ui().advance(2.5);
    EXPECT_TRUE(screen->waitPrompt()->isHidden());
}

// MARK: Time-out

TEST_F(GXUserPasswordAuthenticationControllerTest, AtTheTimeOutTheAttemptIsCancelledAndLateResultsDoNothing) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    nextScript = {Ending::Never};
    auto secure = pushSecureScreen();
    // The reference keeps the screen alive after it leaves the stack, because stack() and
    // failureController() are still read from it then.
    pf::Ref<GXUserPasswordAuthenticationController> screen(signInScreen());
    ASSERT_TRUE(screen);
    ui().advance(0.02);
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    // The two advances enclose the limit of about 300 s: after 299.9 s there is no dialog, and
    // after 299.9 + 0.2 = 300.1 s there is exactly one.
    ui().advance(299.9);
    EXPECT_TRUE(dialogs.empty());
    ui().advance(0.2);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "AccountAuthentictionFailureTitle");
    EXPECT_EQ(dialogs[0].primary, "AccountAuthentictionTimeout");
    EXPECT_THAT(dialogs[0].options, ElementsAre("OK"));
    ui().runUntilIdle();
    EXPECT_EQ(screen->stack(), nullptr);
    EXPECT_EQ(ui().stack().peekController(), rootScreen.get());
    EXPECT_EQ(authenticator()->cancels.load(), 1);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    auto alert = screen->failureController();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(authenticator()->isAuthenticating());
    // Ending the attempt must also release the account; a lock left behind would still tie it to
    // an authenticator that is no longer working.
    EXPECT_FALSE(anna->lockedForAuthenticator());

    // A success that comes after the time-out must change nothing: the cancel stays the single
    // outcome, and the stack keeps just the root screen instead of getting the secure screen back.
    authenticator()->_handleAuthenticationSucceeded();
    ui().runUntilIdle();
    EXPECT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(ui().stack().count(), 1u);
}

TEST_F(GXUserPasswordAuthenticationControllerTest, ATimeOutUnderAnotherScreenIsToldWhenTheScreenIsOnTopAgain) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    nextScript = {Ending::Never};
    pushSecureScreen();
    pf::Ref<GXUserPasswordAuthenticationController> screen(signInScreen());
    ui().advance(0.02);
    auto above = pf::make<GXContentController>();
    ui().pushController(above);
    // The limit passes while the screen is covered. The time-out is recorded in hasTimedOut(), but
    // the dialog is held back and the covering screen stays where it is.
    ui().advance(300.5);
    EXPECT_TRUE(screen->hasTimedOut());
    EXPECT_TRUE(dialogs.empty());
    EXPECT_EQ(ui().stack().peekController(), above.get());

    // Queued before the removal, since uncovering the sign-in screen is what brings up the delayed
    // dialog.
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    ui().stack().removeController(above);
    ui().runUntilIdle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].primary, "AccountAuthentictionTimeout");
    EXPECT_EQ(screen->stack(), nullptr);
}

// MARK: Failures and cancels

TEST_F(GXUserPasswordAuthenticationControllerTest, AFailureOffersARetryWithTheSameAuthenticatorOrEndsWithItsAlert) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    // One ending is used up per request. The first failure is answered with OK and leads to the
    // second request; that failure is answered with Menu, so the third ending stays unused and two
    // passwords are counted.
    nextScript = {Ending::FailNetwork, Ending::FailNetwork, Ending::Never};
    pushSecureScreen();
    pf::Ref<GXUserPasswordAuthenticationController> screen(signInScreen());
    answerDialogWith(kGXRemotePlayPauseSelectButton);  // OK: again
    answerDialogWith(kGXRemoteMenuButton);             // Menu: give up
    // The pair of calls runs twice, once for the first request and once for the retry.
    ui().advance(0.02);
    settleRequests();
    ui().advance(0.02);
    settleRequests();
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0].title, "AccountAuthentictionFailureTitle");
    EXPECT_EQ(dialogs[0].primary, "No answer.");
    // One authenticator with two passwords sent shows that the retry reuses the existing
    // authenticator instead of making another.
    EXPECT_EQ(authenticators.size(), 1u);
    EXPECT_EQ(authenticator()->passwordsSent.size(), 2u);
    EXPECT_EQ(screen->stack(), nullptr);
    auto alert = pf::dynamicCast<GXAlertController>(screen->failureController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertType(), 3);
    // A network failure leaves the account as it was.
    EXPECT_EQ(anna->password(), "pw");
    EXPECT_TRUE(anna->accountOptionsSet());
    // Giving up after a failure records no activity, unlike the cancelled attempts that record 2.
    EXPECT_TRUE(activities.empty());
}

TEST_F(GXUserPasswordAuthenticationControllerTest, WithoutANetworkTheCancelIsShownAndTheScreenEnds) {
    // Availability is switched off before the screen is pushed, so the attempt ends before a
    // password is sent. That is why this test sets no request endings.
    pf::NetworkUtilities::setAvailabilityForTesting(false, false);
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    pushSecureScreen();
    pf::Ref<GXUserPasswordAuthenticationController> screen(signInScreen());
    answerDialogWith(kGXRemotePlayPauseSelectButton);
    ui().advance(0.02);
    ui().runUntilIdle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "AccountAuthentictionCancellationTitle");
    EXPECT_EQ(screen->stack(), nullptr);
    EXPECT_TRUE(authenticator()->passwordsSent.empty());
    EXPECT_FALSE(anna->lockedForAuthenticator());
    EXPECT_EQ(activities, std::vector<int64_t>{2});
}

TEST_F(GXUserPasswordAuthenticationControllerTest, MenuOnAStepRemovesTheScreenItselfAndCancels) {
    // With no stored account the screen starts at the name step, which gives Menu a step to act
    // on. The press has to take the whole sign-in screen off the stack, not just that step.
    pushSecureScreen();
    pf::Ref<GXUserPasswordAuthenticationController> screen(signInScreen());
    ui().advance(0.02);
    ASSERT_NE(entry(), nullptr);
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_EQ(screen->stack(), nullptr);
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationCancelledNotification});
    EXPECT_EQ(activities, std::vector<int64_t>{2});
}

// MARK: Account choice

TEST_F(GXUserPasswordAuthenticationControllerTest, StoredAccountsAreOfferedWhenNoneIsPreferred) {
    // Neither account is marked as preferred; a preferred one would be used directly and the
    // choice would not appear.
    storedAccount("anna", true);
    auto ben = storedAccount("ben", true);
    offersStoredAccounts = true;
    nextScript = {Ending::Never};
    // A new account for the sign-in, not one of the stored ones.
    pf::Ref<GXAuthenticator> made = authManager->authenticatorWithNewAccount();
    // Built by hand instead of through pushSecureScreen(), so that the screen hands out exactly
    // this authenticator. The lambda holds its own reference to it.
    auto secure = pf::make<signintest::SecureScreen>([made] { return pf::IRef<GXAuthenticatorInterface>(made); });
    answerDialog([this] {
        // Focus starts on "CreateNewAccount", so the first Down reaches "anna", the second reaches
        // "ben", and Select takes it.
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    ui().pushController(secure);
    ui().advance(0.02);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].title, "NewOrExistingAccountTitle");
    EXPECT_EQ(dialogs[0].primary, "NewOrExistingAccountInstructions");
    EXPECT_THAT(dialogs[0].options, ElementsAre("CreateNewAccount", "anna", "ben"));
    // The choice replaces the new account in the existing authenticator with the stored one, and
    // its password then goes out with no further step.
    EXPECT_EQ(authenticator()->account(), ben);
    EXPECT_THAT(authenticator()->passwordsSent, ElementsAre(std::optional<std::string>("pw")));

    // Menu in the choice removes the screen.
    pf::Ref<GXController> first(signInScreen());
    // The first request stays open, so its screen is still on the stack and has to be removed
    // before the second run.
    ui().stack().removeController(first);
    ui().runUntilIdle();
    pf::Ref<GXAuthenticator> another = authManager->authenticatorWithNewAccount();
    auto second = pf::make<signintest::SecureScreen>([another] { return pf::IRef<GXAuthenticatorInterface>(another); });
    answerDialogWith(kGXRemoteMenuButton);
    ui().pushController(second);
    pf::Ref<GXController> asking(signInScreen());
    ui().advance(0.02);
    ui().runUntilIdle();
    // The count includes the dialog of the first run: 1 + 1 = 2.
    EXPECT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(asking->stack(), nullptr);
}

// MARK: Two-step codes

TEST_F(GXUserPasswordAuthenticationControllerTest, ACodeTravelsWithThePasswordOfOneRequestOnly) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    // The single ending covers the first request only. The second one, carrying the code, runs
    // past the end of the list and succeeds, which brings the secure screen back on top.
    nextScript = {Ending::AskCode};
    auto secure = pushSecureScreen();
    ui().advance(0.02);
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->editor()->textEntryStyle(), 3);
    EXPECT_EQ(entry()->headerControl()->title(), "ZVA2_CodeEntryTitle");
    EXPECT_EQ(textOf(entry()->_supplementaryText()), "ZVA2_CodeEntryMessage");
    EXPECT_EQ(signInScreen()->zvaCodeControl(), entry());
    // The prompt does not cover the step the user types in.
    ui().advance(2.5);
    EXPECT_TRUE(signInScreen()->waitPrompt()->isHidden());
    enter("123456");
    settleRequests();
    EXPECT_THAT(authenticator()->passwordsSent,
                ElementsAre(std::optional<std::string>("pw"), std::optional<std::string>("pw123456")));
    EXPECT_EQ(ui().stack().peekController(), secure.get());
    // The code is joined to the password for one request, "pw" + "123456" = "pw123456", and both
    // the account and the authenticator must keep plain "pw". If the joined text were kept, a
    // later sign-in would send a used code along with the password.
    EXPECT_EQ(anna->password(), "pw");
    EXPECT_EQ(authenticator()->password(), "pw");
}

TEST_F(GXUserPasswordAuthenticationControllerTest, ARejectedDeviceCodeAsksAgainWithTheServicesMessage) {
    auto anna = storedAccount("anna", true);
    accounts->markAsPreferredAccount(anna.get());
    pushSecureScreen();
    ui().advance(0.02);
    ScriptedAuthenticator* service = authenticator();
    service->devices.information = pf::Value::dictionary({{"title", "Verify"}, {"subtitle", "Choose a device"}});
    // The middle entry has no label and must be left out of the options. The list then reads
    // "Phone", "Tablet", so one Down reaches "Tablet" at option index 1 although it sits at index
    // 2 in this array; the selection has to be mapped back to the right device.
    service->devices.devices = pf::Value::array({pf::Value::dictionary({{"label", "Phone"}}), pf::Value::dictionary(),
                                                 pf::Value::dictionary({{"label", "Tablet"}})});
    service->codeSent.success = true;
    service->codeSent.information =
        pf::Value::dictionary({{"title", "Enter Code"}, {"instructions", "Sent to your tablet"}, {"sendNewCode", "Send Again"}});
    GXZVAAnswer rejected;
    rejected.status = -21669;
    rejected.message = "That code was wrong.";
    // Only one answer is scripted for two codes: "111111" gets the rejection, and "222222" finds
    // none left and is accepted.
    service->verifyAnswers = {rejected};
    answerDialog([this] {
        ui().press(kGXRemoteDownButton);
        ui().press(kGXRemotePlayPauseSelectButton);
    });
    // The demand for a code is made directly on the screen, so the answers above must be in place
    // before this call.
    signInScreen()->authenticationRequiresZVAVerification();
    ui().runUntilIdle();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_THAT(dialogs[0].options, ElementsAre("Phone", "Tablet"));
    EXPECT_EQ(signInScreen()->selectedZVADevice()["label"].stringValue(), "Tablet");
    ASSERT_NE(entry(), nullptr);
    EXPECT_EQ(entry()->headerControl()->title(), "Enter Code");
    ASSERT_NE(entry()->secondButton(), nullptr);
    enter("111111");
    ASSERT_NE(entry(), nullptr);
    // The rejection message takes the place of the instructions, and the field is emptied. With
    // the old digits left in, the second entry would be verified as "111111222222".
    EXPECT_EQ(textOf(entry()->_supplementaryText()), "That code was wrong.");
    EXPECT_EQ(entry()->editor()->textField()->stringValue(), "");
    enter("222222");
    settleRequests();
    EXPECT_THAT(service->codesVerified, ElementsAre("111111", "222222"));
    EXPECT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
}

// MARK: Secrets

TEST_F(GXUserPasswordAuthenticationControllerTest, ATypedPasswordReachesOnlyTheKeychain) {
    // Log capture and the observer below both start before the screen is pushed, so they cover the
    // whole time in which the password is typed and sent.
    ui().captureLog({"GXLog", "KRXSystemLog"});
    std::vector<std::string> remoteMessages;
    auto remote = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXRemotePromptUpdateNotification, nullptr, nullptr,
        [&](pf::Notification* n) { remoteMessages.push_back(n->userInfo().description()); });
    nextScript = {Ending::OnQueue};
    pushSecureScreen();
    ui().advance(0.02);
    enter("anna");
    enter("hunter2");
    settleRequests();
    // A fatal check, because finding no trace of the password proves something only if the sign-in
    // really went through with it.
    ASSERT_EQ(outcomes, std::vector<std::string>{GXAccountAuthenticationSucceededNotification});
    // The block writes to a local vector by reference, so the observer is removed before that
    // vector goes out of scope.
    pf::NotificationCenter::defaultCenter()->removeObserver(remote.get());
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("hunter2"), std::string::npos) << line.message;
    for (const auto& text : sayline->spoken) EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    for (const auto& text : sayline->initialTexts) EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    for (const auto& message : remoteMessages) EXPECT_EQ(message.find("hunter2"), std::string::npos) << message;

    // Inside this loop the name entry means a directory entry and hides the fixture's entry().
    for (const auto& entry : std::filesystem::directory_iterator(accounts->dataPath())) {
        std::ifstream file(entry.path(), std::ios::binary);
        // Files are read as raw bytes, so the text is also found inside binary formats. The extra
        // parentheses around the first iterator keep the line from being parsed as a function
        // declaration.
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("hunter2"), std::string::npos) << entry.path();
    }
    // The counterpart to the searches above: the password must still be readable from the account,
    // so its absence elsewhere does not come from having lost it.
    EXPECT_EQ(pf::dynamicCast<GXUserPasswordAccount>(authManager->currentAccount())->password(), "hunter2");
}

}  // namespace
