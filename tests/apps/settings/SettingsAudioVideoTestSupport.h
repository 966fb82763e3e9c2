#pragma once

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/base/Format.h"
#include "apps/settings/SettingsTVResolutionController.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "tests/support/TestEDID.h"
#include "ui/controllers/GXDialog.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace settingstest {

// The audio and video screens on a television of the test's own, at the full-HD interface size,
// with the trials of resolutions answered by the test.
class SettingsDisplayScreenTest : public SettingsScreenTest {
protected:
    SettingsDisplayScreenTest() { screenSize = {1920, 1080}; }
    void SetUp() override {
        SettingsScreenTest::SetUp();
        ui().captureLog({kGXDisplayLogComponent}, 6);
        previousDisplay = PFDisplay::mainDisplay();
        display = pf::make<PFDisplay>(PFDisplay::parseModes("1920x1080,1280x720"), std::vector<pf::Ref<PFDisplayMode>>{});
        display->setUniqueId("AV-TEST-TV");
        (void)display->setEDID(vtest::makeTestEDID());
        useDisplay(display);
        SettingsTVResolutionController::setTrial(
            [this](std::vector<pf::Ref<GXDisplayMode>> modes, SettingsTVResolutionController::TrialCompletion done) {
                trials.push_back(std::move(modes));
                pendingTrial = std::move(done);
            });
    }
    void TearDown() override {
        SettingsTVResolutionController::setTrial(nullptr);
        pendingTrial = nullptr;
        (void)manager()->setColorMode(kGXDisplayColorModeAuto);
        (void)manager()->setCurrentModeToAuto();
        useDisplay(previousDisplay);
        SettingsScreenTest::TearDown();
    }

    static pf::Ref<GXDisplayManager> manager() { return GXDisplayManager::sharedInstance(); }
    void useDisplay(pf::Ref<PFDisplay> next) {
        PFDisplay::setMainDisplay(next);
        manager()->_setDisplay(next);
        manager()->_computeAllModesForDisplay();
        ui().runUntilIdle();
    }
    // The manager's mode of that size and rate.
    pf::Ref<GXDisplayMode> mode(uint32_t width, uint32_t height, double rate) {
        for (auto& candidate : manager()->allPotentialModes())
            if (candidate->width() == width && candidate->height() == height && candidate->refreshRate() == rate)
                return candidate;
        ADD_FAILURE() << "no mode " << width << "x" << height << "@" << rate;
        return nullptr;
    }
    std::string nameOf(const GXDisplayMode& shown) { return manager()->uiStringForDisplayMode(shown); }

    // Rows of a list as the screen shows them (fresh from its data source).
    static GXListView& listOf(GXMediaMenuView* menu) { return *menu->list(); }
    static pf::Ref<GXMenuItem> rowOf(GXListView& list, int32_t section, int32_t row) {
        auto source = list.listDataSource();
        if (!source) return nullptr;
        auto made = source->listMenuItemForRowAtIndexPath(list, *pf::IndexPath::make(section, row));
        return made ? pf::dynamicCast<GXMenuItem>(*made) : nullptr;
    }
    // The row as it is on screen now, without asking the data source again.
    static GXMenuItem* shownRow(GXListView& list, int32_t section, int32_t row) {
        return dynamic_cast<GXMenuItem*>(list.visibleRowAtIndexPath(*pf::IndexPath::make(section, row)));
    }
    static bool marked(const GXMenuItem* item) {
        return item && item->accessories().count(kGXMenuItemAccessoryCheckMark) > 0;
    }
    void focusRow(GXListView& list, int32_t section, int32_t row) {
        list.selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
    }
    void choose(GXListView& list, int32_t section, int32_t row) {
        focusRow(list, section, row);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    std::vector<int32_t> soundsOf(const std::function<void()>& steps) {
        size_t before = ui().soundsPlayed().size();
        steps();
        auto all = ui().soundsPlayed();
        return std::vector<int32_t>(all.begin() + long(before), all.end());
    }
    size_t linesContaining(const std::string& text) {
        size_t count = 0;
        for (const auto& line : ui().logLines())
            if (line.message.find(text) != std::string::npos) ++count;
        return count;
    }
    // Runs the steps; every alert they post is recorded by its identifier and answered with OK.
    std::vector<std::string> alertsDuring(const std::function<void()>& steps) {
        std::vector<std::string> alerts;
        armAlertAnswer(alerts);
        steps();
        ui().settle();
        return alerts;
    }

    pf::Ref<PFDisplay> previousDisplay;
    pf::Ref<PFDisplay> display;
    std::vector<std::vector<pf::Ref<GXDisplayMode>>> trials;
    SettingsTVResolutionController::TrialCompletion pendingTrial;

private:
    // A modal alert runs its own loop; this waits in that loop's queue, answers, and arms itself
    // for the next one. Outside a modal loop it does nothing, so steps that post none run on.
    void armAlertAnswer(std::vector<std::string>& alerts) {
        pf::RunLoop::current()->perform([this, &alerts] {
            if (!GXDialog::isInModalLoop()) return;
            ui().settle();
            alerts.push_back(shownAlertIdentifier());
            alertText = ui().dump();
            ui().press(kGXRemoteSelectButton);
            ui().settle();
            if (GXDialog::isInModalLoop()) {
                ADD_FAILURE() << "the alert is still up";
                GXDialog::setIsInModalLoop(false);
            }
            pf::RunLoop::current()->stop();
        });
    }
    static std::string shownAlertIdentifier() {
        return GXDialog::isDialogPostedWithIdentifier(kSettingsResolutionChangeFailedIdentifier)
                   ? kSettingsResolutionChangeFailedIdentifier
                   : "another alert";
    }

public:
    std::string alertText;
};

}  // namespace settingstest
