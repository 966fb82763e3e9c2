/*
 * Builds a list of audio languages with the media's default on top, and stores the pressed row's
 * language in the settings facade. _setUp() gathers the keys once, and both the row builder and
 * the selection handler use the row number as an index into them, so the order must not change
 * afterwards. The check mark is worked out from the stored setting each time a row is built.
 */
#include "apps/settings/SettingsAudioLanguageController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsStrings.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

pf::Ref<SettingsAudioLanguageController> SettingsAudioLanguageController::init() {
    auto screen = pf::make<SettingsAudioLanguageController>();
    screen->_setUp();
    return screen;
}

SettingsAudioLanguageController::SettingsAudioLanguageController() = default;

SettingsAudioLanguageController::~SettingsAudioLanguageController() { SettingsTearDownMenuScreen(_menuView); }

void SettingsAudioLanguageController::_setUp() {
    // Has to go in first: row 0 is known by its position, not by comparing its key.
    _menuItemKeys.push_back(kSettingsLanguageDefaultKey);
    pf::Value codes = KRXSettingsFacade::sharedInstance()->availableDefaultAudioLanguages();
    for (size_t i = 0; i < codes.count(); ++i)
        if (codes[i].isString()) _menuItemKeys.push_back(codes[i].stringValue());
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingAudioLanguage"), _menuView, _preview);
}

std::string SettingsAudioLanguageController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

std::optional<int32_t> SettingsAudioLanguageController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_menuItemKeys.size()) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsAudioLanguageController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    if (path.section() != 0 || path.row() < 0 || size_t(path.row()) >= _menuItemKeys.size()) return std::nullopt;
    const std::string& key = _menuItemKeys[size_t(path.row())];
    std::optional<std::string> chosen = KRXSettingsFacade::sharedInstance()->defaultAudioLanguage();
    auto item = GXMenuItem::control();
    bool isDefault = path.row() == 0;
    item->setText(isDefault ? GXLocalizedString(kSettingsLanguageDefaultKey)
                            : GXLocalizedStringManager::localizedLanguageForCode(key));
    // With nothing stored, row 0 is marked; with "fr" stored, the row whose key is "fr" is. A
    // stored code that is not among the keys leaves every row unmarked.
    if (isDefault ? !chosen : chosen == key) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

bool SettingsAudioLanguageController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // A missing path or a row out of range stores nothing, and the chooser stays.
    if (!path || path->section() != 0 || path->row() < 0 || size_t(path->row()) >= _menuItemKeys.size()) return false;
    // The first row unsets the language rather than storing its marker.
    std::optional<std::string> code;
    if (path->row() > 0) code = _menuItemKeys[size_t(path->row())];
    KRXSettingsFacade::sharedInstance()->setDefaultAudioLanguage(code);
    // The chooser takes itself off, whatever else may have come on top meanwhile.
    if (stack()) stack()->removeController(pf::Ref<GXController>(this));
    return true;
}
