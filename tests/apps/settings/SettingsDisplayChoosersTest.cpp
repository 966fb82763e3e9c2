#include "apps/settings/SettingsHDMIOutputController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsTVResolutionController.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/apps/settings/SettingsAudioVideoTestSupport.h"
#include "ui/controls/GXTextControl.h"

#include <gtest/gtest.h>

namespace {

using namespace settingstest;

class SettingsHDMIOutputTest : public SettingsDisplayScreenTest {
protected:
    pf::Ref<SettingsHDMIOutputController> openChooser() {
        chooser = SettingsHDMIOutputController::init();
        open(chooser);
        return chooser;
    }
    GXListView& list() { return listOf(chooser->menuView()); }
    std::vector<bool> marks() {
        std::vector<bool> shown;
        for (int32_t row = 0; row < SettingsHDMIOutputController::kRowCount; ++row) shown.push_back(marked(shownRow(list(), 0, row)));
        return shown;
    }
    pf::Ref<SettingsHDMIOutputController> chooser;
};

TEST_F(SettingsHDMIOutputTest, RowsNameTheColourModesAndMarkTheOneInUse) {
    ASSERT_TRUE(manager()->setColorMode(kGXDisplayColorModeYCbCr));
    openChooser();
    EXPECT_EQ(chooser->menuView()->title(), text("WQUSettingHDMIOutput"));
    EXPECT_EQ(chooser->previewView()->instructionsLabel()->text(), text("WQUSettingHDMIOutputPreviewText"));
    ASSERT_EQ(chooser->listNumberOfRowsInSection(list(), 0), 4);
    // Colour mode 3 sends the limited RGB range, mode 4 the full one.
    const char* keys[] = {"WQUSettingHDMIAuto", "WQUSettingHDMIYCbCr", "WQUSettingHDMIRGBLow", "WQUSettingHDMIRGBHigh"};
    for (int32_t row = 0; row < 4; ++row) EXPECT_EQ(rowOf(list(), 0, row)->text(), text(keys[row])) << row;
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(SettingsHDMIOutputTest, ChoosingAppliesOnlyAModeNotInUseAndAlwaysReloads) {
    ASSERT_TRUE(manager()->setColorMode(kGXDisplayColorModeYCbCr));
    openChooser();
    ui().clearRecords();
    choose(list(), 0, 1);
    EXPECT_EQ(linesContaining("color mode"), 0u) << "the mode in use is not applied again";
    EXPECT_EQ(manager()->colorMode(), kGXDisplayColorModeYCbCr);

    // The display changed behind the list's back: choosing the row of the mode now in use writes
    // nothing either, but the list shows what is true again.
    ASSERT_TRUE(display->setColorMode("RGBFullRange"));
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));
    ui().clearRecords();
    choose(list(), 0, 3);
    EXPECT_EQ(linesContaining("color mode"), 0u);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, true}));

    choose(list(), 0, 2);
    EXPECT_GT(linesContaining("color mode"), 0u) << "a write is logged";
    EXPECT_EQ(manager()->colorMode(), kGXDisplayColorModeRGBLimitedRange);
    EXPECT_EQ(display->colorMode(), "RGBLimitedRange");
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, true, false}));
    choose(list(), 0, 3);
    EXPECT_EQ(manager()->colorMode(), kGXDisplayColorModeRGBFullRange);
    EXPECT_EQ(marks(), (std::vector<bool>{false, false, false, true}));
    choose(list(), 0, 0);
    EXPECT_EQ(manager()->colorMode(), kGXDisplayColorModeAuto);
}

TEST_F(SettingsHDMIOutputTest, TheEndOfAConfigurationChangeReloadsAndAPoppedChooserIsLetGo) {
    openChooser();
    EXPECT_EQ(marks(), (std::vector<bool>{true, false, false, false}));
    ASSERT_TRUE(display->setColorMode("YCbCr"));
    ui().runUntilIdle();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXDisplayManagerConfigurationEnd, manager().get());
    ui().settle();
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, false}));

    pf::Weak<SettingsHDMIOutputController> weak(chooser.get());
    ui().stack().removeController(pf::Ref<GXController>(chooser));
    chooser = nullptr;
    ui().settle();
    EXPECT_EQ(weak.strongRef(), nullptr) << "the observer keeps no chooser alive";
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXDisplayManagerConfigurationEnd, manager().get());
    ui().settle();
}

class SettingsTVResolutionTest : public SettingsDisplayScreenTest {
protected:
    pf::Ref<SettingsTVResolutionController> openChooser() {
        chooser = SettingsTVResolutionController::init();
        open(chooser);
        return chooser;
    }
    GXListView& list() { return listOf(chooser->menuView()); }
    std::vector<std::string> rowTexts() {
        std::vector<std::string> texts;
        int32_t count = chooser->listNumberOfRowsInSection(list(), 0).value_or(0);
        for (int32_t row = 0; row < count; ++row) texts.push_back(rowOf(list(), 0, row)->text());
        return texts;
    }
    std::vector<int32_t> markedRows() {
        std::vector<int32_t> rows;
        int32_t count = chooser->listNumberOfRowsInSection(list(), 0).value_or(0);
        for (int32_t row = 0; row < count; ++row)
            if (marked(rowOf(list(), 0, row).get())) rows.push_back(row);
        return rows;
    }
    int32_t focusedRow() { return list().selectedIndexPath() ? list().selectedIndexPath()->row() : -1; }
    std::string instructions() { return chooser->previewView()->instructionsLabel()->text(); }
    // A mode chosen by hand that the display then stops listing: 1080p at 24 Hz.
    pf::Ref<GXDisplayMode> useUnlistedMode() {
        EXPECT_TRUE(manager()->setUserPreferredMode(*mode(1920, 1080, 50)));
        ui().runUntilIdle();
        display->setPreferredRefreshRate(false, 24);
        ui().runUntilIdle();
        auto current = manager()->currentMode();
        EXPECT_EQ(current->refreshRate(), 24);
        EXPECT_FALSE(manager()->displayModeSupported(*current));
        return current;
    }
    pf::Ref<SettingsTVResolutionController> chooser;
};

TEST_F(SettingsTVResolutionTest, AModeTheDisplayNoLongerListsIsShownLastMarkedAndFocused) {
    auto current = useUnlistedMode();
    openChooser();
    std::vector<std::string> expected = {text("WQUSettingTVResolutionAutoMenuItem")};
    for (auto& listed : manager()->allPotentialModes()) expected.push_back(nameOf(*listed));
    expected.push_back(nameOf(*current));
    EXPECT_EQ(rowTexts(), expected);
    ASSERT_EQ(chooser->resolutionList().size(), 5u);
    EXPECT_TRUE(chooser->resolutionList().back()->isEqual(*current));
    EXPECT_EQ(chooser->currentSavedSelection(), 5);
    EXPECT_EQ(markedRows(), std::vector<int32_t>{5});
    EXPECT_EQ(focusedRow(), 5);
    EXPECT_EQ(instructions(), pf::format(text("WQUSettingCurrentTVResolutionText"), nameOf(*current)));
    EXPECT_NE(instructions().find(nameOf(*current)), std::string::npos);
}

TEST_F(SettingsTVResolutionTest, WithTheAutomaticModeRowZeroIsMarkedAndFocusedAlthoughTheModeIsListed) {
    openChooser();
    ASSERT_TRUE(manager()->currentModeIsAuto());
    ASSERT_TRUE(manager()->displayModeSupported(*manager()->currentMode()));
    EXPECT_EQ(rowTexts().size(), manager()->allPotentialModes().size() + 1);
    EXPECT_EQ(markedRows(), std::vector<int32_t>{0});
    EXPECT_EQ(focusedRow(), 0);
}

TEST_F(SettingsTVResolutionTest, ChoosingTheMarkedRowDoesNothingAndAnotherModeGoesToOneTrial) {
    ASSERT_TRUE(manager()->setUserPreferredMode(*mode(1280, 720, 60)));
    ui().runUntilIdle();
    openChooser();
    int32_t inUse = int32_t(chooser->currentSavedSelection());
    ASSERT_GT(inUse, 0);
    ui().clearRecords();
    choose(list(), 0, inUse);
    EXPECT_TRUE(trials.empty());
    EXPECT_EQ(linesContaining("Attempting to set current mode"), 0u);
    EXPECT_FALSE(manager()->currentModeIsAuto());

    choose(list(), 0, 1);
    ASSERT_EQ(trials.size(), 1u);
    ASSERT_EQ(trials[0].size(), 1u);
    EXPECT_TRUE(trials[0][0]->isEqual(*chooser->resolutionList()[0]));

    // The trial confirms the new mode; the list follows the display's change.
    ASSERT_TRUE(manager()->setUserPreferredMode(*trials[0][0]));
    ui().settle();
    EXPECT_EQ(alertsDuring([&] { pendingTrial(0, trials[0][0]); }), std::vector<std::string>{});
    EXPECT_EQ(markedRows(), std::vector<int32_t>{1});

    choose(list(), 0, 0);
    EXPECT_TRUE(manager()->currentModeIsAuto());
    EXPECT_EQ(markedRows(), std::vector<int32_t>{0});
    EXPECT_EQ(trials.size(), 1u);
}

TEST_F(SettingsTVResolutionTest, OnlyARefusedModeRaisesOneAlertNamingIt) {
    openChooser();
    choose(list(), 0, 1);
    ASSERT_EQ(trials.size(), 1u);
    auto tried = trials[0][0];
    struct Case {
        int64_t result;
        bool withMode;
        size_t alerts;
    } cases[] = {{0, true, 0}, {1, false, 0}, {kSettingsResolutionTrialRefused, true, 1}};
    for (const Case& c : cases) {
        alertText.clear();
        auto alerts = alertsDuring([&] { pendingTrial(c.result, c.withMode ? tried : nullptr); });
        ASSERT_EQ(alerts.size(), c.alerts) << c.result;
        if (!c.alerts) continue;
        EXPECT_EQ(alerts[0], kSettingsResolutionChangeFailedIdentifier);
        EXPECT_NE(alertText.find(pf::format(text("WQUSettingFailedResolutionChangeText"), nameOf(*tried))), std::string::npos)
            << alertText;
        EXPECT_FALSE(GXDialog::isDialogPostedWithIdentifier(kSettingsResolutionChangeFailedIdentifier));
    }
}

TEST_F(SettingsTVResolutionTest, AChooserPoppedBeforeTheTrialEndsShowsNoAlert) {
    openChooser();
    choose(list(), 0, 1);
    ASSERT_TRUE(pendingTrial);
    pf::Weak<SettingsTVResolutionController> weak(chooser.get());
    ui().stack().removeController(pf::Ref<GXController>(chooser));
    chooser = nullptr;
    ui().settle();
    EXPECT_EQ(weak.strongRef(), nullptr) << "the trial keeps no chooser alive";
    EXPECT_EQ(alertsDuring([&] { pendingTrial(kSettingsResolutionTrialRefused, trials[0][0]); }),
              std::vector<std::string>{});
}

}  // namespace
