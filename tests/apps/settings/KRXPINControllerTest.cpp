#include "apps/settings/KRXPINController.h"

#include "media/player/GXScreenSaverNotifications.h"
#include "settings/parental/GXPasscodeEntryControl.h"
#include "settings/setup/KRXPINScreenInterface.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/controllers/GXControllerStack.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class KRXPINControllerTest : public vtest::SettingsViewTest {
protected:
    // The screen pushed above a plain screen, with blocks that record what they are told.
    pf::Ref<KRXPINController> pushed(bool editable, std::optional<std::string> initial, bool withBlocks = true) {
        ui().pushController(pf::make<GXViewController>());
        ui().settle();
        auto screen = pf::make<KRXPINController>(4, editable, "Pair", "Type the code", initial, editable);
        if (withBlocks) {
            screen->setPinEntryCompleteBlock([this](const std::string& code) { calls.push_back("complete " + code); });
            screen->setPinVerifiedByUserBlock([this] { calls.push_back("verified"); });
        }
        ui().clearRecords();
        ui().pushController(screen);
        ui().settle();
        return screen;
    }
    void typeCode(const std::string& code) {
        for (char digit : code) ui().typeText(std::string(1, digit));
        ui().settle();
    }
    size_t depth() { return ui().controllerStack().size(); }
    std::vector<std::string> calls;
};

TEST_F(KRXPINControllerTest, APushEndsTheScreenSaverAndRestartsItsIdleTime) {
    pushed(true, std::nullopt);
    auto names = ui().notificationsPosted();
    auto dismiss = std::find(names.begin(), names.end(), kGXScreenSaverDismiss);
    auto holdOff = std::find(names.begin(), names.end(), KRXScreenSaverHoldOff);
    ASSERT_NE(dismiss, names.end());
    ASSERT_NE(holdOff, names.end());
    EXPECT_LT(dismiss, holdOff);
}

TEST_F(KRXPINControllerTest, ATypedCodeGoesToTheEntryBlockAndSelectConfirmsOnlyAShownOne) {
    auto editable = pushed(true, std::nullopt);
    typeCode("2604");
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "complete 2604");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "verified"), 0) << "an editable view is never confirmed";

    calls.clear();
    auto shown = pushed(false, std::string("4817"));
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(calls, (std::vector<std::string>{"verified"}));
    EXPECT_EQ(shown->pinView()->editor()->stringValue(), "4817");
}

TEST_F(KRXPINControllerTest, ATryAgainShowsTheNewTextsAndTheInitialCodeAgain) {
    // An empty code reads as zeros; the shake's end clears the digits for the next try.
    struct Case {
        std::optional<std::string> initial;
        const char* shown;
    } cases[] = {{std::string("1200"), "1200"}, {std::nullopt, "0000"}};
    for (const Case& c : cases) {
        auto screen = pushed(true, c.initial);
        typeCode("98");
        EXPECT_NE(screen->pinView()->editor()->stringValue(), c.shown);
        screen->pinFailedTryAgainWithTitlePrompt("Wrong code", "Try again");
        EXPECT_EQ(screen->pinView()->editor()->stringValue(), c.shown);
        EXPECT_EQ(screen->pinView()->initialPINCode(), c.initial.value_or(""));
        EXPECT_EQ(screen->pinView()->title(), "Wrong code");
        EXPECT_EQ(screen->pinView()->prompt(), "Try again");
    }
}

TEST_F(KRXPINControllerTest, WithoutBlocksNothingHappensAndMenuLeavesCallingNeither) {
    pushed(true, std::nullopt, false);
    const size_t onTop = depth();
    typeCode("1111");
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(depth(), onTop);

    auto screen = pushed(false, std::string("4817"), false);
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    EXPECT_EQ(ui().stack().controllers().back().get(), screen.get());

    calls.clear();
    pushed(true, std::nullopt);
    const size_t before = depth();
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(depth(), before - 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(KRXPINControllerTest, TheInstalledInterfaceMakesTheseScreens) {
    KRXPINController::installScreenInterface();
    KRXPINScreenInterface::Request request;
    request.userEditable = true;
    request.title = "Pair";
    request.hideDigits = true;
    request.pinEntryComplete = [this](const std::string& code) { calls.push_back("complete " + code); };
    auto screen = KRXPINScreenInterface::shared()->pinScreen(std::move(request));
    KRXPINScreenInterface::setShared(nullptr);
    ASSERT_TRUE(dynamic_cast<KRXPINController*>(screen.get()));
    ui().pushController(pf::make<GXViewController>());
    ui().settle();
    ui().pushController(screen);
    ui().settle();
    typeCode("5150");
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "complete 5150");
}

}  // namespace
