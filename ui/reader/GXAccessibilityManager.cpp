/*
 * Decides who gets a remote event first: the accessibility menu, the screen reader or, by
 * returning false, normal dispatch. Top Menu builds a new menu from the present state of the
 * switches; each row calls back a method here, which closes the menu and then flips its switch
 * through a shared service. The way home posts a Top Menu event of its own after a delay, with
 * _ignoreNextEvent set so that handleEventAction lets it through.
 */
#include "ui/reader/GXAccessibilityManager.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/lists/GXInvocationSelectionHandler.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/reader/GXClosedCaptionsInterface.h"

#include <vector>

namespace {

bool closedCaptionsEnabled() {
    GXClosedCaptionsInterface* captions = GXClosedCaptionsInterface::shared();
    return captions && captions->closedCaptionsAndSDHEnabled();
}

bool videoDescriptionsPreferred() {
    KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared();
    return settings && settings->preferVideoDescriptions();
}

}  // namespace

GXAccessibilityManager::GXAccessibilityManager(SingletonKey)
    : _optionMenuEnabled(sharedDorvanePreferences()->boolForKeyDefaultValue(kGXAccessibilityMenuEnabledKey, false)) {}

GXAccessibilityManager::~GXAccessibilityManager() = default;

void GXAccessibilityManager::installStartupService() {
    GXAccessibilityManagerInterface::setShared(sharedInstance().get());
}

void GXAccessibilityManager::setOptionMenuEnabled(bool enabled) {
    // The member changes first, so the switch takes effect for this run even when storing it
    // fails.
    _optionMenuEnabled = enabled;
    pf::Ref<KRXPreferences> preferences = sharedDorvanePreferences();
    preferences->setBoolForKey(enabled, kGXAccessibilityMenuEnabledKey);
    if (!preferences->synchronize()) _KRXLog(2, "GXLog", "Could not store %@", kGXAccessibilityMenuEnabledKey);
}

bool GXAccessibilityManager::contextMenuIsVisible() const { return _utilityMenu && _utilityMenu->isVisible(); }

bool GXAccessibilityManager::handleEventAction(GXEvent& event) {
    // Works once: the flag is cleared as it is used, so the event after this one is handled
    // normally again.
    if (_ignoreNextEvent) {
        _ignoreNextEvent = false;
        return false;
    }
    // Top Menu is used up even while the menu is already showing; falling through would offer the
    // same press to the screen reader.
    if (_optionMenuEnabled && event.remoteAction() == kGXRemoteTopMenuButton) {
        if (!contextMenuIsVisible()) _showAccessibilityMenu();
        return true;
    }
    GXSayline* reader = GXSayline::shared();
    return reader && reader->enabled() && reader->handleEventAction(event);
}

pf::Ref<GXMenuItem> GXAccessibilityManager::_menuItem(const char* key, bool checked,
                                                      bool (GXAccessibilityManager::*action)(GXControl&)) {
    // The check mark is fixed when the row is made, so an open menu does not follow later changes.
    // Each opening builds its rows afresh.
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    item->setTextWithAttributes(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key),
                                item->centeredTextAttributes());
    if (checked) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
    item->setSelectionHandler(GXInvocationSelectionHandler::handlerWithTargetSelector(this, action));
    return item;
}

void GXAccessibilityManager::_showAccessibilityMenu() {
    std::vector<pf::Ref<GXControl>> items;
    GXApplicationInterface* application = GXApplicationInterface::shared();
    if (!application || !application->mainMenuIsOnTop())
        items.push_back(_menuItem("ReturnToMainMenu", false, &GXAccessibilityManager::_returnHome));
    GXSayline* reader = GXSayline::shared();
    items.push_back(_menuItem("Sayline", reader && reader->enabled(), &GXAccessibilityManager::_saylineSelected));
    items.push_back(_menuItem("Captions", closedCaptionsEnabled(), &GXAccessibilityManager::_captionsSelected));
    items.push_back(_menuItem("VideoDescriptions", videoDescriptionsPreferred(),
                              &GXAccessibilityManager::_descriptiveVideoSelected));
    pf::IRef<GXProvider> provider = GXMediatorProvider::providerWithControlArray(std::move(items));
    // An earlier menu is hidden before the member is given its replacement; otherwise the
    // reference to it would be dropped here while it could still be on screen.
    _dismissContextMenu();
    auto menu = pf::make<GXContextMenuControl>();
    menu->setProviders({provider});
    menu->setIsVisible(true);
    _utilityMenu = menu;
}

void GXAccessibilityManager::_dismissContextMenu() {
    if (!_utilityMenu) return;
    // The reference leaves the member before the menu is hidden, and the local one keeps the menu
    // alive until the call returns.
    pf::Ref<GXContextMenuControl> menu = std::move(_utilityMenu);
    menu->setIsVisible(false);
}

bool GXAccessibilityManager::_returnHome(GXControl&) {
    _dismissContextMenu();
    // The delayed block holds the manager weakly, so waiting for it does not prolong the manager's
    // life.
    pf::Weak<GXAccessibilityManager> weakThis(this);
    pf::DispatchQueue::main()->after(kReturnHomeDelay, [weakThis] {
        pf::Ref<GXAccessibilityManager> self = weakThis.strongRef();
        GXApplicationInterface* application = GXApplicationInterface::shared();
        // Both are tested before the flag is set: a flag with no posted event to use it up would
        // let the user's next press slip past this manager instead.
        if (!self || !application) return;
        // The Top Menu made here must reach normal dispatch, which goes back to the main menu,
        // rather than open this menu again.
        self->setIgnoreNextEvent(true);
        application->postEvent(GXEvent::eventWithActionValue(kGXRemoteTopMenuButton, kGXEventValueButtonDown));
    });
    return true;
}

bool GXAccessibilityManager::_saylineSelected(GXControl&) {
    _dismissContextMenu();
    if (GXSayline* reader = GXSayline::shared()) reader->setEnabled(!reader->enabled());
    return true;
}

bool GXAccessibilityManager::_captionsSelected(GXControl&) {
    _dismissContextMenu();
    if (GXClosedCaptionsInterface* captions = GXClosedCaptionsInterface::shared())
        captions->setClosedCaptionsAndSDHEnabled(!captions->closedCaptionsAndSDHEnabled());
    return true;
}

bool GXAccessibilityManager::_descriptiveVideoSelected(GXControl&) {
    _dismissContextMenu();
    if (KRXSettingsFacadeInterface* settings = KRXSettingsFacadeInterface::shared())
        settings->setPreferVideoDescriptions(!settings->preferVideoDescriptions());
    return true;
}
