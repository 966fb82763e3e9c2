/*
 * Builds the country entries once, in the constructor, and serves them as the single section of a
 * menu. A row number is used directly as an index into that sorted vector, for filling rows, for
 * selecting the current country and for reading the user's choice, so the vector's order must not
 * change once the list is in use. A choice does its work in two steps: the select handler pushes
 * the wait screen, and a one-shot timer then stores the country, sets the marker key and asks for
 * the shutdown, in that order.
 */
#include "settings/setup/KRXLocaleChooserController.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/SystemApplicationService.h"
#include "settings/setup/KRXCountryEntry.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

#include <algorithm>

KRXLocaleChooserController::KRXLocaleChooserController() {
    for (const std::string& code : pf::isoCountryCodes()) _countryEntries.push_back(KRXCountryEntry::initWithISOCode(code));
    // Equal names keep the locale service's order of their codes.
    std::stable_sort(_countryEntries.begin(), _countryEntries.end(), [](const auto& a, const auto& b) {
        // Strictly less than zero, so that equal names compare as equal both ways, which the sort
        // requires.
        return pf::localizedCaseInsensitiveCompare(a->countryDisplayString(), b->countryDisplayString()) < 0;
    });
    _menuView = GXMenuView::menuViewWithListAlignment(1);
    _menuView->setTitle(GXLocalizedString("SettingLocale"));
    // The list gets weak references only: this controller owns the menu and its list, and counted
    // ones would make a cycle.
    pf::Ref<KRXLocaleChooserController> self(this);
    list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
}

KRXLocaleChooserController::~KRXLocaleChooserController() {
    // The menu is reference-counted and may outlive this controller, so the list must forget it
    // here.
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

GXListView* KRXLocaleChooserController::list() const { return _menuView->list(); }

void KRXLocaleChooserController::wasPushed() {
    GXViewController::wasPushed();
    std::string current = pf::systemCountryCode();
    auto found = std::find_if(_countryEntries.begin(), _countryEntries.end(),
                              [&](const auto& entry) { return entry->countryCode() == current; });
    // The distance from the start is the row: a match in third place selects row 2 of section 0. A
    // country code without an entry leaves the selection alone.
    if (found != _countryEntries.end())
        list()->selectRowAtIndexPath(*pf::IndexPath::make(0, int32_t(found - _countryEntries.begin())));
}

std::optional<int32_t> KRXLocaleChooserController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_countryEntries.size()) : 0;
}

std::optional<pf::Ref<GXControl>> KRXLocaleChooserController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    // Rows run from 0 to the size minus one; the sign is tested first because the cast would turn
    // a negative row into a huge index.
    if (path.row() < 0 || size_t(path.row()) >= _countryEntries.size()) return std::nullopt;
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(_countryEntries[size_t(path.row())]->countryDisplayString(), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool KRXLocaleChooserController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // A null or outdated path is turned down before a screen is pushed or a timer started.
    if (!path || path->row() < 0 || size_t(path->row()) >= _countryEntries.size()) return false;
    pf::Ref<KRXCountryEntry> entry = _countryEntries[size_t(path->row())];
    auto wait = pf::make<GXTextWithSpinnerController>(
        GXLocalizedString("LocaleWaitTitle"), pf::format(GXLocalizedString("LocaleWaitText"), entry->countryDisplayString()));
    wait->setTitle(GXLocalizedString("LocaleWaitTitle"));
    if (GXControllerStack* stack = this->stack()) stack->pushController(wait);
    // Only the last choice counts: one made at 0 s and another at 0.3 s leave a single timer,
    // which fires at 0.8 s. The block holds the entry itself and not the controller.
    if (_choiceTimer) _choiceTimer->invalidate();
    // Set even if this screen went meanwhile: the wait screen promised it.
    _choiceTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kChoiceDelay, false, [entry](pf::Timer*) {
        pf::Ref<pf::Error> error;
        if (!pf::setSystemCountryCode(entry->countryCode(), &error))
            _KRXLog(3, kKRXSystemLog, "Locale Chooser Controller: cannot store the country %@ (%@)", entry->countryCode(), error);
        sharedDorvanePreferences()->setBoolForKey(true, kKRXLocaleHasBeenSetKey);
        pf::SystemApplicationService::shutDown(true);
    });
    return true;
}

std::string KRXLocaleChooserController::accessibilityLabel() const { return _menuView->accessibilityLabel(); }
