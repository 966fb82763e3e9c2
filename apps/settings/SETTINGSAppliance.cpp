#include "apps/settings/SETTINGSAppliance.h"

#include "apps/settings/SETTINGSApplianceController.h"
#include "apps/settings/SETTINGSTopShelfController.h"
#include "apps/settings/SettingsScreens.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPowerManager.h"
#include "settings/parental/GXParentalControlsPasscodeControllerInterface.h"
#include "shell/mainmenu/GXApplianceManager.h"
#include "ui/controllers/GXController.h"
#include "ui/core/appliances/GXApplianceCategory.h"

#include <map>

namespace {

constexpr const char* kSleepIdentifier = "settings-sleep";
constexpr const char* kMainMenuIdentifier = "settings-mainmenu";

}  // namespace

void SETTINGSAppliance::registerApplianceClass() {
    GXApplianceManager::registerApplianceClass("SETTINGSAppliance", [](pf::Ref<GXApplianceInfo> info) {
        return pf::IRef<GXAppliance>(pf::make<SETTINGSAppliance>(std::move(info)));
    });
}

SETTINGSAppliance::SETTINGSAppliance(pf::Ref<GXApplianceInfo> info) : GXBaseAppliance(std::move(info)) {}

SETTINGSAppliance::~SETTINGSAppliance() = default;

std::vector<pf::Ref<GXApplianceCategory>> SETTINGSAppliance::loadCategories() {
    std::vector<pf::Ref<GXApplianceCategory>> categories = GXBaseAppliance::loadCategories();
    // A box in a shop is never put to sleep from the menu.
    if (KRXDevice::isStoreDemoMode()) return categories;
    for (const auto& category : categories) {
        if (category->identifier() != kSleepIdentifier) continue;
        pf::Weak<SETTINGSAppliance> weak(this);
        category->setAction([weak] {
            if (auto self = weak.strongRef()) self->_sleepSelected();
        });
    }
    return categories;
}

std::string SETTINGSAppliance::screenClassForIdentifier(const std::string& identifier) {
    static const std::map<std::string, std::string> screens = {
        {"settings-general", "SettingsGeneralViewController"},
        {kMainMenuIdentifier, "SettingsMainMenuViewController"},
        {"settings-screensaver", "SettingsScreenSaverController"},
        {"settings-store", "SettingsStoreOptionsViewController"},
        {"settings-parvel", "SettingsParvelOptionsViewController"},
        {"settings-audio-video", "SettingsAudioVideoController"},
        {"settings-melvira", "SettingsMelviraController"},
        {"settings-computers", "SettingsComputersController"},
    };
    auto found = screens.find(identifier);
    return found == screens.end() ? std::string() : found->second;
}

pf::Ref<GXController> SETTINGSAppliance::controllerForIdentifierArgs(const std::string& identifier, const pf::Value&) {
    std::lock_guard<std::recursive_mutex> hold(_lock);
    std::string screenClass = screenClassForIdentifier(identifier);
    if (screenClass.empty()) return nullptr;
    pf::Ref<GXController> screen = SettingsScreens::makeScreen(screenClass);
    if (!screen || identifier != kMainMenuIdentifier) return screen;
    // What the main menu shows is itself behind the passcode while restrictions are on.
    auto* parental = GXParentalControlManagerInterface::shared();
    auto* passcodes = GXParentalControlsPasscodeControllerInterface::shared();
    if (parental && parental->accessControlEnabled()) {
        // Fails closed: without the passcode screen the guarded screen does not open.
        if (!passcodes) return nullptr;
        return passcodes->passcodeEntryControllerGuardingHideDigits(screen, true);
    }
    return screen;
}

pf::Ref<GXController> SETTINGSAppliance::applianceController() {
    return pf::make<SETTINGSApplianceController>(pf::Ref<SETTINGSAppliance>(this));
}

pf::Ref<pf::Object> SETTINGSAppliance::topShelfController() {
    return pf::make<SETTINGSTopShelfController>(pf::Ref<SETTINGSAppliance>(this));
}

void SETTINGSAppliance::_sleepSelected() { KRXPowerManager::sleepDevice(); }
