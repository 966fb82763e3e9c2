#include "apps/settings/SettingsHDMIOutputController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/display/GXDisplayManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

pf::Ref<SettingsHDMIOutputController> SettingsHDMIOutputController::init() {
    auto screen = pf::make<SettingsHDMIOutputController>();
    screen->_setUp();
    return screen;
}

SettingsHDMIOutputController::SettingsHDMIOutputController() = default;

SettingsHDMIOutputController::~SettingsHDMIOutputController() {
    if (_observer) pf::NotificationCenter::defaultCenter()->removeObserver(_observer.get());
    SettingsTearDownMenuScreen(_menuView);
}

// The two RGB rows are labelled by the range each colour mode sends.
const char* SettingsHDMIOutputController::textKeyForColorMode(int64_t mode) {
    switch (mode) {
        case kGXDisplayColorModeYCbCr: return "WQUSettingHDMIYCbCr";
        case kGXDisplayColorModeRGBLimitedRange: return "WQUSettingHDMIRGBLow";
        case kGXDisplayColorModeRGBFullRange: return "WQUSettingHDMIRGBHigh";
        default: return "WQUSettingHDMIAuto";
    }
}

void SettingsHDMIOutputController::_setUp() {
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingHDMIOutput"), _menuView, _preview);
    _preview->setInstructionTextWithAttributes(SettingsLocalizedString("WQUSettingHDMIOutputPreviewText"),
                                               GXThemeInfo::sharedTheme()->promptTextAttributes());
    pf::Weak<SettingsHDMIOutputController> weakThis(this);
    _observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXDisplayManagerConfigurationEnd, nullptr, pf::DispatchQueue::main(), [weakThis](pf::Notification*) {
            if (auto self = weakThis.strongRef()) self->_reload();
        });
}

void SettingsHDMIOutputController::_reload() {
    if (_menuView) _menuView->list()->reload();
}

std::string SettingsHDMIOutputController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

std::optional<int32_t> SettingsHDMIOutputController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? kRowCount : 0;
}

std::optional<pf::Ref<GXControl>> SettingsHDMIOutputController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    if (path.section() != 0 || path.row() < 0 || path.row() >= kRowCount) return std::nullopt;
    int64_t mode = colorModeForRow(path.row());
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString(textKeyForColorMode(mode)));
    if (GXDisplayManager::sharedInstance()->colorMode() == mode) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

bool SettingsHDMIOutputController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0) return false;
    if (path->row() >= 0 && path->row() < kRowCount) {
        int64_t mode = colorModeForRow(path->row());
        auto manager = GXDisplayManager::sharedInstance();
        if (manager->colorMode() != mode) (void)manager->setColorMode(mode);
    }
    _reload();
    return true;
}
