#pragma once

#include "apps/settings/SettingsStrings.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/services/KRXLog.h"
#include "radio/service/PFDeviceInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsAppTestSupport.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXViewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace settingstest {

// The box's name as the device additions keep it.
class NamedDevice final : public PFDeviceInterface {
public:
    NamedDevice() { setShared(this); }
    ~NamedDevice() override { setShared(nullptr); }
    std::string hwDeviceName() override { return name; }
    void setHWDeviceName(const std::string& newName) override {
        if (newName.empty()) return;
        name = newName;
        named.push_back(newName);
    }
    std::string configurationInfo() override { return "model Box4,1; memory 512 MB"; }

    std::string name = "Vimmera";
    std::vector<std::string> named;
};

// Settings screens on the harness over a copy of the program's resources and string tables (the
// suggested names file among them, unless a fixture leaves it out), under a screen standing for
// the one that opened them.
class SettingsScreenTest : public vtest::SettingsViewTest {
protected:
    void SetUp() override {
        vtest::SettingsViewTest::SetUp();
        if (!withNamesFile) std::filesystem::remove(root().path() + "/Applications/Vimmera.app/SettingDeviceNames.plist");
        ui().captureLog({"settings", "GXLog"}, 5);
        opener = pf::make<GXViewController>();
        opener->setView(GXControl::control());
        ui().pushController(opener);
        ui().settle();
    }
    void TearDown() override {
        ui().stack()._removeAllControllersForTesting();
        vtest::SettingsViewTest::TearDown();
    }

    void open(pf::Ref<GXController> screen) {
        ui().pushController(screen);
        ui().settle();
    }
    // A channel coordinator of the test's own in the shared slot, once its first update is through.
    // That update ends on the main loop after a pass on a worker, by checking the stored saver
    // against the channels; with nothing stored it stores the built-in photos (the test's default
    // photos and archiver in place first). Landing later, on a busy machine, it would check the
    // test's own choice against the test's own channels, which need not offer it, and put the
    // built-in photos in its place.
    pf::Ref<KRXMerchantCoordinator> useOwnCoordinator() {
        auto stored = [] { return KRXSettingsFacade::sharedInstance()->screenSaverCollectionArchive(); };
        EXPECT_TRUE(stored().isNull()) << "the coordinator's check is seen by what it stores";
        auto coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        EXPECT_TRUE(vtest::runHarnessUntil(ui(), [&] { return stored().isDictionary(); }))
            << "the coordinator's first update never checked the stored saver";
        return coordinator;
    }
    GXController* top() { return ui().stack().peekController(); }
    bool logged(const std::string& text) {
        for (const auto& line : ui().logLines())
            if (line.message.find(text) != std::string::npos) return true;
        return false;
    }
    static std::string text(const char* key) { return SettingsLocalizedString(key); }

    bool withNamesFile = true;
    NamedDevice device;
    pf::Ref<GXViewController> opener;
};

}  // namespace settingstest
