/*
 * Drives the passcode screens through the UI harness with remote presses and remote app prompts,
 * then checks the top of the controller stack, the stored passcode and the posted outcomes. The
 * fixture installs its own control manager as the shared one and records success and cancel
 * notifications in the order they arrive. Checking an existing code takes one screen, while
 * setting a new one leads from a first entry to a confirming screen and then a result screen.
 * Along that chain a single outcome is expected, sent in the name of the first screen.
 */
#include "settings/parental/GXParentalControlsPasscodeController.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPreferences.h"
#include "settings/parental/GXParentalControlManager.h"
#include "settings/parental/GXParentalControlsPasscodeChangedController.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "settings/parental/KRXParentalPasscodeStore.h"
#include "tests/settings/parental/PasscodePictures.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListControl.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/Animation.h"
#include "settings/parental/GXPasscodeSelectionLayer.h"
#include "ui/textentry/GXDeviceKeyboardMessage.h"
#include "ui/textentry/GXRemotePromptNotifications.h"

namespace {

class GXParentalControlsPasscodeControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        (void)ui();
        // The pictures have to be in the app folder before a test builds a screen, because the
        // entry control takes its box sizes from them.
        vtest::writePasscodePictures(root().path() + "/Applications/Vimmera.app");
        manager = pf::make<GXParentalControlManager>(GXParentalControlManager::IndependentInstance{});
        // The shared slot is given a bare pointer, so the manager member must keep the instance
        // alive until TearDown clears the slot.
        GXParentalControlManagerInterface::setShared(manager.get());
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "", nullptr, nullptr, [this](pf::Notification* n) {
                // Only these two names are kept, so an empty outcomes list means that neither
                // success nor cancel was posted.
                if (n->name() == GXPasscodeSuccessfullyEnteredNotification ||
                    n->name() == GXPasscodeEntryCanceledNotification)
                    outcomes.push_back({n->name(), n->object(), n->userInfo()});
            });
        // A plain controller at the bottom of the stack gives a closing screen something to return
        // to, and tests compare top() with it.
        below = GXController::controllerWithContentControl(GXControl::control());
        ui().pushController(below);
        ui().runUntilIdle();
    }
    void TearDown() override {
        // The block captures this, so it must be unregistered before the fixture goes away.
        pf::NotificationCenter::defaultCenter()->removeObserver(_token.get());
        // Cleared while manager still holds the instance; otherwise the shared pointer would
        // dangle once the members are destroyed.
        GXParentalControlManagerInterface::setShared(nullptr);
        vtest::UIHarnessTest::TearDown();
    }
    // Dials the code on the shown screen and chooses Done.
    void dial(const std::string& code) {
        // Works only on a fresh entry: digits at 0, the first one selected. Up is pressed as often
        // as the digit's value and Right moves on, so the fourth Right lands on Done and Select
        // submits. "1234" takes 1+2+3+4 = 10 Ups, 4 Rights and one Select; "0000" needs no Up at
        // all.
        for (char c : code) {
            for (int turns = 0; turns < c - '0'; ++turns) ui().press(kGXRemoteUpButton);
            ui().press(kGXRemoteRightButton);
        }
        ui().press(kGXRemoteSelectButton);
        ui().runUntilIdle();
    }
    GXController* top() { return ui().stack().peekController(); }
    std::vector<std::string> outcomeNames() const {
        std::vector<std::string> names;
        for (auto& o : outcomes) names.push_back(o.name);
        return names;
    }

    // The object is kept as a bare pointer for identity checks, so a test holds its own reference
    // to the screen it compares with.
    struct Outcome {
        std::string name;
        pf::Object* object;
        pf::Value userInfo;
    };
    pf::Ref<GXParentalControlManager> manager;
    pf::Ref<GXController> below;
    std::vector<Outcome> outcomes;
    pf::Ref<pf::Object> _token;
};

// Arbitrary content, set on a screen to prove that the outcome notification hands the same user
// info back.
const pf::Value kCaller = pf::Value::dictionary({{"caller", "test"}});

TEST_F(GXParentalControlsPasscodeControllerTest, TheEnterScreenIsLaidOutAndMenuCancelsIt) {
    auto screen = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, true);
    screen->setUserInfo(kCaller);
    ui().pushController(screen);
    ui().runUntilIdle();
    // On the 720 high screen the expected positions are 0.82, 0.72 and 0.4 of the height: 590.4,
    // 518.4 and 288.
    EXPECT_NEAR(screen->header()->frame().origin.y, 590.4, 0.01);
    EXPECT_NEAR(screen->prompt()->frame().origin.y, 518.4, 0.01);
    EXPECT_NEAR(screen->editor()->frame().origin.y, 288, 0.01);
    const double digits = screen->editor()->widthOfDigitsFromScreenSize({1280, 720});
    EXPECT_GT(digits, 0);
    // Done lies to the right of the digits, so centring the whole control would put the digits
    // left of the middle.
    EXPECT_NEAR(screen->editor()->frame().origin.x, (1280 - digits) / 2, 0.01) << "the digits centred, not Done";
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_EQ(top(), below.get());
    ASSERT_EQ(outcomeNames(), (std::vector<std::string>{GXPasscodeEntryCanceledNotification}));
    EXPECT_EQ(outcomes[0].object, screen.get());
    // The user info must come back even when the screen is cancelled, so that whoever opened it
    // can recognise its own request.
    EXPECT_EQ(outcomes[0].userInfo, kCaller);
}

TEST_F(GXParentalControlsPasscodeControllerTest, AWrongEntryStaysAndTheRightOneShowsTheGuardedScreen) {
    ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::string("1234")));
    auto guarded = GXController::controllerWithContentControl(GXControl::control());
    auto screen = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(guarded, true);
    ui().pushController(screen);
    ui().runUntilIdle();
    // A wrong code neither closes the screen nor posts an outcome; the title changes and the
    // digits shake.
    dial("0000");
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(screen->header()->title(), "GXParentalControlsPasscodeWrongTitle");
    pf::Animation* shake = screen->editor()->passcodeLayer()->animationForKey("shake");
    ASSERT_TRUE(shake);
    EXPECT_DOUBLE_EQ(shake->duration(), 0.05);
    EXPECT_DOUBLE_EQ(shake->repeatCount(), 5);
    EXPECT_TRUE(shake->autoreverses());
    // Five repeats of 0.05 out and 0.05 back make 0.5, so advancing by 1 gets past the shake. The
    // next dial depends on this, since it counts its presses from "0000".
    ui().advance(1);
    EXPECT_EQ(screen->editor()->stringValue(), "0000") << "reset after the shake";
    dial("1234");
    EXPECT_EQ(top(), guarded.get());
    // The two are below and guarded: the guarded controller replaces the passcode screen, so going
    // back from it doesn't lead to the passcode again.
    EXPECT_EQ(ui().stack().count(), 2u) << "in the screen's place";
    EXPECT_EQ(outcomeNames(), (std::vector<std::string>{GXPasscodeSuccessfullyEnteredNotification}));
}

TEST_F(GXParentalControlsPasscodeControllerTest, ARemoteAppsEntryIsCountedLikeTheDialledOne) {
    ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::string("1234")));
    auto screen = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, true);
    ui().pushController(screen);
    ui().runUntilIdle();
    // The session exists once the screen is shown, and a prompt must carry its number to be
    // accepted.
    const uint64_t session = screen->editor()->deviceKeyboardMessage()->sessionID();
    ASSERT_NE(session, 0u);
    auto done = [&](const char* text) {
        // The dictionary keys are the numeric codes written as decimal text, and the session
        // travels as a signed 64-bit number.
        pf::Value prompt = pf::Value::dictionary({{std::to_string(kGXRemotePromptSessionCode), int64_t(session)},
                                                  {std::to_string(kGXRemotePromptEventCode), "PromptDone"},
                                                  {std::to_string(kGXRemotePromptTextCode), text}});
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXRemotePromptReceivedNotification,
                                                                                  nullptr, prompt);
        ui().runUntilIdle();
    };
    // Reads the stored count afresh on each call, with 0 when there is none, so it shows what was
    // really saved.
    auto failed = [] {
        return KRXPreferences::preferencesForDomain("com.zelto.dorvane")
            ->integerForKeyDefaultValue("ParentalControlFailedPasscodeAttempts", 0);
    };
    done("0000");
    EXPECT_EQ(failed(), 1);
    // Text that isn't made of digits is dropped before it is checked, so it must not use up one of
    // the attempts.
    done("ab12");
    EXPECT_EQ(failed(), 1) << "not a passcode: ignored";
    ui().advance(1);
    done("1234");
    // A right entry clears the count, so earlier mistakes don't add up towards a later lockout.
    EXPECT_EQ(failed(), 0);
    // With no guarded controller the screen simply closes and uncovers the one beneath.
    EXPECT_EQ(top(), below.get());
    EXPECT_EQ(outcomeNames(), (std::vector<std::string>{GXPasscodeSuccessfullyEnteredNotification}));
}

TEST_F(GXParentalControlsPasscodeControllerTest, APasscodeTheKeychainDoesNotTakeIsAMismatch) {
    // An existing passcode with restrictions on gives the failed change something to damage: both
    // must come through untouched.
    ASSERT_TRUE(manager->setPin(std::string("9999")));
    manager->setAccessControlEnabled(true);
    auto set = pf::make<GXParentalControlsPasscodeController>("Change", "Prompt", 1, nullptr, true);
    ui().pushController(set);
    ui().runUntilIdle();
    dial("1234");
    // Set after the first entry so that the fault meets the write made when the confirming entry
    // is submitted. Both entries are "1234", so only the failed store can cause the mismatch.
    pf::setFileFaultForTesting(pf::FileOperation::Write, 1);
    dial("1234");
    // Cleared at once, so that later writes in this test and in others succeed.
    pf::clearFileFaultsForTesting();
    auto* result = dynamic_cast<GXParentalControlsPasscodeChangedController*>(top());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->passcodeMatched());
    EXPECT_TRUE(outcomes.empty()) << "no success";
    EXPECT_EQ(KRXParentalPasscodeStore::passcode(), std::optional<std::string>("9999"));
    EXPECT_TRUE(manager->accessControlEnabled()) << "restrictions unchanged";
    // Row 0 is the item for trying again.
    result->itemSelected(0);
    ui().runUntilIdle();
    auto* again = dynamic_cast<GXParentalControlsPasscodeController*>(top());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->header()->title(), "GXParentalControlsPasscodeChangeTitle") << "a passcode exists";
    ui().press(kGXRemoteMenuButton);
    ui().runUntilIdle();
    EXPECT_EQ(outcomeNames(), (std::vector<std::string>{GXPasscodeEntryCanceledNotification}));
    // The cancel comes from the retry screen but names the first one, which is the screen the
    // caller knows.
    EXPECT_EQ(outcomes[0].object, set.get());
}

TEST_F(GXParentalControlsPasscodeControllerTest, LockedOutChecksSayHowLongTheWaitIs) {
    ASSERT_TRUE(KRXParentalPasscodeStore::setPasscode(std::string("1234")));
    // Five wrong checks made directly on the manager bring on the lockout without dialling them.
    for (int i = 0; i < 5; ++i) (void)manager->verifyPasscode("9999");
    auto screen = GXParentalControlsPasscodeController::passcodeEntryControllerGuardingHideDigits(nullptr, false);
    ui().pushController(screen);
    ui().runUntilIdle();
    // This is the right code, yet it is refused: during the lockout even a match doesn't open the
    // screen, and the prompt changes instead.
    dial("1234");
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(screen->prompt()->text(), "GXParentalControlsPasscodeLockedPrompt");
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(GXParentalControlsPasscodeControllerTest, SettingAndConfirmingEndsWithOneSuccess) {
    // Installing a maker changes state shared beyond this test, so the previous one is remembered
    // and put back at the end.
    auto* maker = GXParentalControlsPasscodeControllerInterface::shared();
    GXParentalControlsPasscodeController::installMaker();
    auto guarded = GXController::controllerWithContentControl(GXControl::control());
    auto set = pf::make<GXParentalControlsPasscodeController>("Set", "Prompt", 1, guarded, true);
    set->setUserInfo(kCaller);
    ui().pushController(set);
    ui().runUntilIdle();
    dial("1234");
    auto* confirm = dynamic_cast<GXParentalControlsPasscodeController*>(top());
    ASSERT_TRUE(confirm);
    // Confirming happens on a second screen, not on the first one emptied for reuse.
    EXPECT_NE(confirm, set.get());
    dial("1234");
    // Success is already posted while the result screen is showing, and it carries the first
    // screen and its user info, not the confirming screen's.
    ASSERT_EQ(outcomeNames(), (std::vector<std::string>{GXPasscodeSuccessfullyEnteredNotification}));
    EXPECT_EQ(outcomes[0].object, set.get());
    EXPECT_EQ(outcomes[0].userInfo, kCaller);
    EXPECT_EQ(KRXParentalPasscodeStore::passcode(), std::optional<std::string>("1234"));
    EXPECT_FALSE(manager->accessControlEnabled()) << "storing does not turn restrictions on";
    auto* result = dynamic_cast<GXParentalControlsPasscodeChangedController*>(top());
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->passcodeMatched());
    ui().press(kGXRemoteSelectButton);
    ui().runUntilIdle();
    EXPECT_EQ(top(), guarded.get());
    // Leaving the result screen goes on to the guarded controller without posting success a second
    // time.
    EXPECT_EQ(outcomes.size(), 1u);
    GXParentalControlsPasscodeControllerInterface::setShared(maker);
}

TEST_F(GXParentalControlsPasscodeControllerTest, AMismatchOffersTryingAgainOrCancel) {
    auto set = pf::make<GXParentalControlsPasscodeController>("Set", "Prompt", 1, nullptr, true);
    set->setUserInfo(kCaller);
    ui().pushController(set);
    ui().runUntilIdle();
    dial("1234");
    dial("4321");
    auto* result = dynamic_cast<GXParentalControlsPasscodeChangedController*>(top());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->passcodeMatched());
    // The rows are trying again at 0 and cancelling at 1.
    EXPECT_EQ(result->itemCount(), 2);
    EXPECT_EQ(result->titleForRow(0).value_or(""), "GXParentalControlsPasscodeTryAgainItem");
    EXPECT_FALSE(KRXParentalPasscodeStore::passcode()) << "nothing stored";
    result->itemSelected(0);
    ui().runUntilIdle();
    auto* again = dynamic_cast<GXParentalControlsPasscodeController*>(top());
    ASSERT_TRUE(again);
    // The title depends on the store: nothing was saved here, so it asks to set a passcode,
    // whereas with one stored it asks to change it.
    EXPECT_EQ(again->header()->title(), "GXParentalControlsPasscodeSetTitle") << "no passcode yet";
    EXPECT_TRUE(outcomes.empty()) << "handing over posts nothing";
    // A second failed round shows that the first screen and its user info survive being handed on
    // more than once.
    dial("1111");
    dial("2222");
    auto* second = dynamic_cast<GXParentalControlsPasscodeChangedController*>(top());
    ASSERT_TRUE(second);
    second->itemSelected(1);
    ui().runUntilIdle();
    EXPECT_EQ(top(), below.get());
    // Two mismatches and a retry end in one cancel, posted only when the user gives up.
    ASSERT_EQ(outcomeNames(), (std::vector<std::string>{GXPasscodeEntryCanceledNotification}));
    EXPECT_EQ(outcomes[0].object, set.get());
    EXPECT_EQ(outcomes[0].userInfo, kCaller);
}

}  // namespace
