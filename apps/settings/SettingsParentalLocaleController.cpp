/*
 * Builds a menu of rating systems sorted by localized country name and stores the chosen one as
 * the default. The provider reads the system numbers once from GXParentalControlManager and keeps
 * them in display order, so a row index means the same system when the list draws, when the
 * current row is selected and when a choice is made. The control factory turns a number back into
 * its name. The controller creates the provider first, because both the list and the width
 * measurement read from it.
 */
#include "apps/settings/SettingsParentalLocaleController.h"

#include "apps/settings/SettingsStrings.h"
#include "settings/parental/GXParentalControlManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXMenuWidth.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

#include <algorithm>
#include <utility>

std::string parentalRatingCountryName(int64_t ratingSystemID) {
    return SettingsLocalizedString(parentalRatingCountryStringKey(uint64_t(ratingSystemID)));
}

SettingsParentalLocaleProvider::SettingsParentalLocaleProvider()
    : _ids(GXParentalControlManager::sharedInstance()->ratingSystemIDs()) {
    // Pairs compare by name first and by number on a tie, so two systems both named "Canada" with
    // numbers 3 and 7 come out as 3, 7. Names are compared byte by byte, not by a language's
    // collation rules.
    std::vector<std::pair<std::string, int64_t>> named;
    for (int64_t id : _ids) named.emplace_back(parentalRatingCountryName(id), id);
    std::sort(named.begin(), named.end());
    _ids.clear();
    for (const auto& entry : named) _ids.push_back(entry.second);
}

int32_t SettingsParentalLocaleProvider::indexOfLocaleID(int64_t ratingSystemID) const {
    auto found = std::find(_ids.begin(), _ids.end(), ratingSystemID);
    return found == _ids.end() ? -1 : int32_t(found - _ids.begin());
}

std::string SettingsParentalLocaleProvider::displayStringForItemWithID(int64_t ratingSystemID) const {
    return parentalRatingCountryName(ratingSystemID);
}

pf::Value SettingsParentalLocaleProvider::dataAtIndex(int32_t index) const {
    // An index outside the rows gives a null value, which itemSelected() relies on to ignore it.
    if (index < 0 || index >= dataCount()) return pf::Value();
    return pf::Value(_ids[size_t(index)]);
}

std::optional<std::string> SettingsParentalLocaleProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || index >= dataCount()) return std::nullopt;
    // The hash is the system number, so it stays with the system wherever its name sorts.
    return std::to_string(_ids[size_t(index)]);
}

pf::IRef<GXControlFactory> SettingsParentalLocaleProvider::controlFactory() const {
    return pf::IRef<GXControlFactory>(pf::make<SettingsParentalLocaleControlFactory>());
}

pf::Ref<GXControl> SettingsParentalLocaleControlFactory::controlForData(const pf::Value& datum, GXControl*,
                                                                       GXControl*) {
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(parentalRatingCountryName(datum.intValue()), item->centeredTextAttributes());
    return item;
}

float SettingsParentalLocaleControlFactory::heightForControlForData(const pf::Value&, GXControl*) { return 0; }

SettingsParentalLocaleController::SettingsParentalLocaleController()
    : _localeProvider(pf::make<SettingsParentalLocaleProvider>()) {
    setUseCenteredLayout(true);
    setTitle(SettingsLocalizedString("WQUSettingsParentalLanguagesSelectorTitleText"));
    setPrimaryInfoText(SettingsLocalizedString("WQUSettingsParentalLanguagesSelectorDescriptionText"));
    list()->setProvider(pf::IRef<GXProvider>(_localeProvider));
    _updateMenuWidth();
}

int64_t SettingsParentalLocaleController::currentRatingSystemID() {
    int64_t stored = GXParentalControlManager::sharedInstance()->defaultRatingSystemID();
    // A stored 0 counts as no choice and becomes 1.
    return stored != 0 ? stored : 1;
}

int64_t SettingsParentalLocaleController::defaultIndex() const {
    // An unlisted system gives -1, which is raised to 0 so that the first row is the default.
    return std::max<int32_t>(0, _localeProvider->indexOfLocaleID(currentRatingSystemID()));
}

void SettingsParentalLocaleController::controlWasActivated() {
    GXMenuController::controlWasActivated();
    // Unlike defaultIndex(), an unlisted system leaves the selection as it is.
    if (int32_t row = _localeProvider->indexOfLocaleID(currentRatingSystemID()); row >= 0) setSelectedItem(row);
}

void SettingsParentalLocaleController::itemSelected(int64_t index) {
    // Removing the controller from the stack may drop the last reference to it, so this one keeps
    // it alive until the method returns.
    pf::Ref<SettingsParentalLocaleController> protectedThis(this);
    pf::Value datum = _localeProvider->dataAtIndex(int32_t(index));
    if (datum.isNull()) return;
    GXParentalControlManager::sharedInstance()->setDefaultRatingSystemID(datum.intValue());
    if (GXControllerStack* stack = this->stack()) stack->removeController(pf::Ref<GXController>(this));
}

void SettingsParentalLocaleController::_updateMenuWidth() {
    std::vector<std::string> names;
    for (int64_t id : _localeProvider->localeIDsInDisplayOrder())
        names.push_back(_localeProvider->displayStringForItemWithID(id));
    // A factor of zero or less leaves the menu's width unchanged.
    if (float factor = GXMenuWidthFactorForTexts(names); factor > 0) setMenuWidthFactor(factor);
}
