/*
 * Builds a two-row menu with a preview pane and serves as its list's data source and delegate, so
 * rows, focus and presses all arrive through the list callbacks. No copy of the setting is kept:
 * each row is built, and each press judged, from what KRXTimeZoneUtility answers at that moment. A
 * change therefore shows only once the list is reloaded, which an accepted press and the
 * time-change notification both do.
 */
#include "apps/settings/SettingsTimeZoneController.h"

#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/TimeZoneService.h"
#include "settings/network/GXHarbexManager.h"
#include "settings/setup/KRXTimeZoneChooserController.h"
#include "settings/setup/KRXTimeZoneUtility.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr int32_t kSwitchSound = 10;
constexpr int32_t kRefusedSound = 17;

}  // namespace

SettingsTimeZoneController::SettingsTimeZoneController() {
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(SettingsLocalizedString("WQUSettingTimeZoneTitle"));
    _preview = pf::make<SettingsPreviewView>();
    _menuView->setPreview(_preview);
    pf::Ref<SettingsTimeZoneController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
    // The block holds the screen weakly: a strong reference would keep it alive for as long as the
    // observer is registered, and the destructor that unregisters it would never run.
    pf::Weak<SettingsTimeZoneController> weak(this);
    _timeObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXSignificantTimeChangedNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto screen = weak.strongRef()) screen->_timeZoneChanged();
        });
}

SettingsTimeZoneController::~SettingsTimeZoneController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_timeObserver.get());
    // menuView() hands the view out, so the list may still be held elsewhere when this screen
    // goes; clearing both links leaves it with nobody to ask.
    if (GXListView* list = _menuView ? _menuView->list() : nullptr) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

std::string SettingsTimeZoneController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsTimeZoneController::_timeZoneChanged() {
    // The city shown is read from the system time zone, which the platform caches.
    pf::TimeZoneService::shared().resetSystemTimeZone();
    // Must follow the reset: rows rebuilt first would read the cached zone and go on showing the
    // old city.
    _reload();
}

void SettingsTimeZoneController::_reload() {
    if (_menuView) _menuView->list()->reload();
}

std::optional<int32_t> SettingsTimeZoneController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? kRowCount : 0;
}

std::optional<pf::Ref<GXControl>> SettingsTimeZoneController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                          const pf::IndexPath& path) {
    bool automatic = KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled();
    auto item = pf::make<GXMenuItem>();
    if (path.row() == kAutomaticRow) {
        item->setText(SettingsLocalizedString("WQUSettingTimeZoneAutoMenuItem"));
        item->setRightJustifiedText(localizedStoreString(automatic ? "On" : "Off"));
        return pf::Ref<GXControl>(item);
    }
    if (path.row() == kManualRow) {
        item->setText(SettingsLocalizedString("WQUSettingTimeZoneManualMenuItem"));
        item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        item->setRightJustifiedText(KRXTimeZoneUtility::timeZoneCityDisplayNameIncludingCountry(false));
        // A press on this row is refused by a separate test in listDidSelectItemAtIndexPath(), so
        // the two conditions must stay alike.
        item->setDimmed(automatic);
        return pf::Ref<GXControl>(item);
    }
    return std::nullopt;
}

bool SettingsTimeZoneController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_preview) return false;
    // Stays empty for the manual row and is passed on all the same, so that the automatic row's
    // explanation does not linger in the preview when focus moves.
    std::optional<std::string> instructions;
    if (path->row() == kAutomaticRow) instructions = SettingsLocalizedString("WQUSettingTimeZoneOptInText");
    _preview->setInstructionTextWithAttributes(instructions, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

bool SettingsTimeZoneController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    bool automatic = KRXTimeZoneUtility::isAutomaticTimeZoneSelectionEnabled();
    if (path->row() == kAutomaticRow) {
        GXSoundHandler::playSound(kSwitchSound);
        // The opposite of the state read above: with automatic on, both settings below are asked
        // to become false. The row's On or Off comes from a fresh read at the reload, not from
        // this value, so it shows what really took effect.
        bool on = !automatic;
        KRXTimeZoneUtility::setUserAllowedAutomaticTimeZoneSelection(on);
        (void)KRXTimeZoneUtility::setAutomaticTimeZoneSelectionEnabled(on);
        // Automatic selection locates the box through Wi-Fi, so the radio must be on.
        GXHarbexManager::checkHarbexPower();
    } else if (path->row() == kManualRow) {
        if (automatic) {
            GXSoundHandler::playSound(kRefusedSound);
            // Refused, yet answered as handled; nothing changed, so the reload is skipped.
            return true;
        }
        if (stack()) stack()->pushController(pf::make<KRXTimeZoneChooserController>());
    } else {
        return false;
    }
    _reload();
    return true;
}
