/*
 * Drives the PIN entry screen on a controller stack, with a recording manager standing in as the
 * shared one. Input goes in two ways: digits typed through the UI, which should reach the manager
 * as a pair call, and pairing results posted to the default notification center. The tests then
 * read back the recorded calls, the screen's place on the stack and the PIN view's texts. The
 * shared manager has to be installed before a screen is made and cleared before the fixture goes.
 */
#include "apps/settings/SettingsTapdeckPINEntryController.h"

#include "platform/base/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "sharing/library/VQLumoraNotifications.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "tests/apps/settings/SettingsRemotesTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vtest::RecordingTapdecks;
using vtest::tapdeck;

// How the media core's callback posts the results: the service name, or a record holding it.
void postResult(const char* name, const pf::Value& value) {
    // A null value posts no object at all. Otherwise the holder is a temporary that lives until
    // the end of this statement, so the raw pointer from get() stays valid throughout the post
    // call.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        name, value.isNull() ? nullptr : pf::make<VQLumoraNotificationObject>(value).get());
}

class SettingsTapdeckPINEntryTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        SettingsViewTest::SetUp();
        KRXTapdeckManagerInterface::setShared(&tapdecks);
        // A plain controller goes underneath so that the stack has something to return to when the
        // screen leaves; base is counted after it and before the screen.
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
        base = ui().stack().controllers().size();
        screen = SettingsTapdeckPINEntryController::initWithTapdeckInfo(tapdeck("svc-A", "Kitchen Phone"));
        // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs.
        ASSERT_TRUE(screen);
        ui().pushController(screen);
        ui().settle();
    }
    void TearDown() override {
        // The fixture drops its reference first, then unhooks the manager, which is a member of
        // this fixture and would otherwise leave the shared pointer dangling.
        screen = nullptr;
        KRXTapdeckManagerInterface::setShared(nullptr);
        SettingsViewTest::TearDown();
    }
    void typeCode(const std::string& code) {
        for (char digit : code) ui().typeText(std::string(1, digit));
        ui().press(kGXRemotePlayPauseSelectButton);
        ui().settle();
    }
    // Compares identity with the top controller, so it is also false when another controller
    // covers the screen.
    bool onScreen() { return ui().stack().peekController() == screen.get(); }

    RecordingTapdecks tapdecks;
    pf::Ref<SettingsTapdeckPINEntryController> screen;
    size_t base = 0;
};

TEST_F(SettingsTapdeckPINEntryTest, TheTypedCodeGoesWithTheAppsServiceNameAndNothingElse) {
    EXPECT_EQ(screen->pinView()->title(), pf::format(SettingsLocalizedString("WQUPairWithTapdeckTitle"), "Kitchen Phone"));
    EXPECT_EQ(screen->pinView()->prompt(), SettingsLocalizedString("WQUPairWithTapdeckInstructions"));
    typeCode("1234");
    // The whole vector is compared, so an extra call would fail as well as a wrong argument.
    EXPECT_EQ(tapdecks.calls, (std::vector<std::string>{"pair svc-A 1234"}));
    EXPECT_TRUE(onScreen());
}

TEST_F(SettingsTapdeckPINEntryTest, OnlyThisAppsResultsAreActedOn) {
    struct Case {
        const char* name;
        const char* notification;
        pf::Value object;
        std::vector<std::string> calls;
        bool stays;
        bool failureShown;
    };
    // A removal carries a dictionary with the service name under a key, while success and failure
    // carry the bare name.
    const pf::Value removedA = pf::Value::dictionary({{GXTapdeckServiceNameKey, "svc-A"}});
    const pf::Value removedB = pf::Value::dictionary({{GXTapdeckServiceNameKey, "svc-B"}});
    const Case cases[] = {
        {"another app paired", GXRemotePairingSucceededNotification, pf::Value("svc-B"), {}, true, false},
        {"another app failed", GXRemotePairingFailedNotification, pf::Value("svc-B"), {}, true, false},
        {"another app withdrew", GXRemotePairingRemovedNotification, removedB, {}, true, false},
        {"a result naming no app", GXRemotePairingSucceededNotification, pf::Value(), {}, true, false},
        {"this app failed", GXRemotePairingFailedNotification, pf::Value("svc-A"), {}, true, true},
        {"this app withdrew", GXRemotePairingRemovedNotification, removedA, {}, false, false},
        {"this app paired", GXRemotePairingSucceededNotification, pf::Value("svc-A"), {"removePairable svc-A"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass removes the screen from SetUp. After "this app withdrew" the screen has
        // already left, so the next pass has nothing to remove.
        if (onScreen()) ui().stack().removeController(screen);  // a fresh screen for each case
        screen = SettingsTapdeckPINEntryController::initWithTapdeckInfo(tapdeck("svc-A", "Kitchen Phone"));
        ui().pushController(screen);
        ui().settle();
        // Drops whatever was recorded while the screen opened, leaving the calls that follow the
        // notification.
        tapdecks.calls.clear();
        postResult(c.notification, c.object);
        ui().settle();
        EXPECT_EQ(tapdecks.calls, c.calls);
        EXPECT_EQ(onScreen(), c.stays);
        if (!c.stays) {
            EXPECT_EQ(ui().stack().controllers().size(), base);
        }
        // The fixture's reference keeps the screen alive after it leaves the stack, so its title
        // can still be read.
        const bool failureShown = screen->pinView()->title() == SettingsLocalizedString("WQUPairWithTapdeckFailedTitle");
        EXPECT_EQ(failureShown, c.failureShown);
    }
}

TEST_F(SettingsTapdeckPINEntryTest, AFailureAcceptsANewCodeAndAFollowingSuccessLeaves) {
    typeCode("1111");
    postResult(GXRemotePairingFailedNotification, pf::Value("svc-A"));
    ui().settle();
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(screen->pinView()->prompt(), SettingsLocalizedString("WQUPairWithTapdeckFailedInstructions"));
    ui().advance(2);  // the failure's shake ends and the digits clear
    ui().settle();
    typeCode("2222");
    postResult(GXRemotePairingSucceededNotification, pf::Value("svc-A"));
    ui().settle();
    // The calls are not cleared along the way, so this checks the full sequence: the failure
    // between the two codes adds no call, and the success adds the removal.
    EXPECT_EQ(tapdecks.calls, (std::vector<std::string>{"pair svc-A 1111", "pair svc-A 2222", "removePairable svc-A"}));
    EXPECT_FALSE(onScreen());
}

// Needs no fixture: the factory is expected to return null for a record that has a display name
// but no service name.
TEST(SettingsTapdeckPINEntry, ARecordWithoutAServiceNameMakesNoScreen) {
    EXPECT_EQ(SettingsTapdeckPINEntryController::initWithTapdeckInfo(pf::Value::dictionary({{GXTapdeckDisplayNameKey, "X"}})),
              nullptr);
}

}  // namespace
