/*
 * Shows the subtitle choices as one list section and writes the chosen row back to the settings
 * facade as a render mode plus a default language. The keys in _menuItemKeys drive the row count,
 * the row texts and the selection, so they are filled before the menu is set up and rebuilt before
 * a reload. Changes made elsewhere arrive through the facade's notification, which refreshes both
 * the keys and the list.
 */
#include "apps/settings/SettingsSubtitleLanguageController.h"

#include "apps/settings/SettingsMenuScreen.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"

namespace {

// These numbers are written to the facade and compared with what it returns, so they must agree
// with the stored values.
constexpr int64_t kRenderModeOff = 0;
constexpr int64_t kRenderModeAuto = 1;
constexpr int64_t kRenderModeLanguage = 2;

}  // namespace

void SettingsSubtitleLanguageController::registerScreen() {
    SettingsScreens::registerScreen(kClassName, [] {
        return pf::Ref<GXController>(pf::make<SettingsSubtitleLanguageController>());
    });
}

SettingsSubtitleLanguageController::SettingsSubtitleLanguageController() {
    rebuildKeys();
    SettingsSetUpMenuScreen(*this, SettingsLocalizedString("WQUSettingSubtitleLanguage"), _mediaMenuView, _preview);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsSubtitleLanguageController::subtitleSettingsChanged,
        KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
}

SettingsSubtitleLanguageController::~SettingsSubtitleLanguageController() {
    // The notification center was given this object in the constructor and must not call it once
    // it is gone.
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    SettingsTearDownMenuScreen(_mediaMenuView);
}

void SettingsSubtitleLanguageController::rebuildKeys() {
    _menuItemKeys = {kOffKey, kAutoKey};
    const pf::Value languages = KRXSettingsFacade::sharedInstance()->availableDefaultSubtitleLanguages();
    // Entries that are not strings are skipped, so a row is not always the language's index plus
    // two: for "en", 5, "fr" the keys are Off, Auto, en, fr, and fr sits in row 3 although its
    // index is 2.
    for (size_t i = 0; i < languages.count(); ++i)
        if (languages[i].isString()) _menuItemKeys.push_back(languages[i].stringValue());
}

void SettingsSubtitleLanguageController::subtitleSettingsChanged(pf::Notification*) {
    // The keys come first, because the reload asks for the row count and rows from them.
    rebuildKeys();
    _mediaMenuView->list()->reload();
}

std::string SettingsSubtitleLanguageController::accessibilityLabel() const {
    return _mediaMenuView->accessibilityLabel();
}

std::optional<int32_t> SettingsSubtitleLanguageController::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> SettingsSubtitleLanguageController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_menuItemKeys.size()) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsSubtitleLanguageController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    // The negative test must precede the cast to size_t, which would turn -1 into a huge number.
    if (path.section() != 0 || path.row() < 0 || size_t(path.row()) >= _menuItemKeys.size()) return pf::Ref<GXControl>();
    const std::string& key = _menuItemKeys[size_t(path.row())];
    auto facade = KRXSettingsFacade::sharedInstance();
    const int64_t mode = facade->subtitleRenderMode();
    auto item = GXMenuItem::control();
    bool marked = false;
    // Rows 0 and 1 are the fixed keys that rebuildKeys puts first; the rows after them hold
    // language codes, which need a language name instead of a table text.
    if (path.row() < 2) {
        item->setText(GXLocalizedString(key));
        marked = (key == kOffKey && mode == kRenderModeOff) || (key == kAutoKey && mode == kRenderModeAuto);
    } else {
        item->setText(GXLocalizedStringManager::localizedLanguageForCode(key));
        // The language row shows what a language choice would keep, whatever the mode.
        marked = facade->defaultSubtitleLanguage() == key;
    }
    if (marked) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    return pf::Ref<GXControl>(item);
}

bool SettingsSubtitleLanguageController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->section() != 0 || path->row() < 0 || size_t(path->row()) >= _menuItemKeys.size()) return false;
    // A copy, not a reference: the setters below may set off the change notification, and
    // rebuildKeys would then replace the strings under it.
    const std::string key = _menuItemKeys[size_t(path->row())];
    auto facade = KRXSettingsFacade::sharedInstance();
    if (key == kOffKey) {
        facade->setSubtitleRenderMode(kRenderModeOff);
        // Clearing the language also takes the mark off its row, which is drawn from the default
        // language alone.
        facade->setDefaultSubtitleLanguage(std::nullopt);
    } else if (key == kAutoKey) {
        facade->setSubtitleRenderMode(kRenderModeAuto);
        facade->setDefaultSubtitleLanguage(std::nullopt);
    } else {
        facade->setSubtitleRenderMode(kRenderModeLanguage);
        facade->setDefaultSubtitleLanguage(key);
    }
    if (stack()) stack()->removeController(pf::Ref<GXController>(this));
    return true;
}
