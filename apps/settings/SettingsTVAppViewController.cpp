/*
 * Fills the TV channel's page with its rows and carries their actions to the watch-list service or
 * the settings facade. The constructor listens for changes and starts a fetch on a background
 * queue; the answer returns to the main queue, sets _didFetchConfiguration on success and reloads
 * the list, which then builds the watch-list rows with their handlers. The list callbacks
 * translate shown section numbers through _sectionForSection, because the preferences section is
 * missing while no account is active.
 */
#include "apps/settings/SettingsTVAppViewController.h"

#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "apps/settings/SettingsWatchListSettingsInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/controls/GXBlockSelectionHandler.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/lists/GXMenuItem.h"

namespace {

constexpr int32_t kSelectionSound = 1;
// The place of the clear option in the dialog, which runClearHistoryDialog adds first; a change of
// the order there must change this too.
constexpr int64_t kClearHistoryOption = 0;

// Asked anew at each call, so a reload after signing in or out gives the sections that fit the
// account.
pf::Ref<QVAccount> activeAccount() { return KRXStoreAccountManager::sharedInstance()->activeAccount(); }

std::string privateModeText(bool enabled) {
    // The row names the history keeping: on while private mode is off.
    return SettingsLocalizedString(enabled ? "WQUSettingOff" : "WQUSettingOn");
}

std::string locationText(bool allowed) {
    return SettingsLocalizedString(allowed ? "WQUSettingLocationLookupAllowed" : "WQUSettingLocationLookupDisallowed");
}

// Wraps an action on the page as a row's selection handler. The page is held weakly, so a row does
// not keep it alive, and strongly while the action runs. The action is a plain function pointer,
// so it can capture nothing and gets all it needs from its two arguments.
template <typename Page> pf::IRef<GXSelectionHandler> handlerFor(pf::Weak<Page> weak, void (*act)(Page&, GXControl&)) {
    auto handler = pf::make<GXBlockSelectionHandler>();
    handler->setSelectBlock([weak, act](GXControl& control) {
        if (auto page = weak.strongRef()) act(*page, control);
        return true;
    });
    return pf::IRef<GXSelectionHandler>(handler);
}

}  // namespace

void SettingsTVAppViewController::registerScreen() {
    SettingsScreens::registerMerchantScreen(kClassName, [](const pf::Ref<GXMerchant>& merchant) {
        return pf::Ref<GXController>(initWithMerchant(merchant));
    });
}

pf::Ref<SettingsTVAppViewController> SettingsTVAppViewController::initWithMerchant(pf::Ref<GXMerchant> merchant) {
    // Without a merchant there is no page, and the registered factory passes the null on.
    if (!merchant) return nullptr;
    return pf::make<SettingsTVAppViewController>(std::move(merchant));
}

SettingsTVAppViewController::SettingsTVAppViewController(pf::Ref<GXMerchant> merchant)
    : SettingsAppViewController(std::move(merchant)), _settings(SettingsWatchListSettingsInterface::shared()) {
    // Without the service nothing is observed or fetched, so _didFetchConfiguration stays false
    // and the watch-list rows stay dimmed, with no handler.
    if (!_settings) return;
    pf::Weak<SettingsTVAppViewController> weak(this);
    // A strong hold here would keep the page from reaching its destructor, which is the place that
    // removes the observer.
    _changeObserver = _settings->addChangeObserver([weak] {
        if (auto page = weak.strongRef()) page->_settingsDidChange();
    });
    synchronizeSettings();
}

SettingsTVAppViewController::~SettingsTVAppViewController() {
    if (_settings && _changeObserver) _settings->removeChangeObserver(_changeObserver);
}

void SettingsTVAppViewController::synchronizeSettings() {
    // The page is held weakly: a page closed before the service answers is not kept, and its
    // answer then does nothing.
    pf::Weak<SettingsTVAppViewController> weak(this);
    // The pointer is copied out so that the background block need not touch the page, which may be
    // closed by then.
    SettingsWatchListSettingsInterface* settings = _settings;
    pf::DispatchQueue::global()->async([weak, settings] {
        settings->synchronize([weak](bool succeeded) {
            // The flag and the list belong to the main thread, whichever thread the service
            // answers on.
            pf::DispatchQueue::main()->async([weak, succeeded] {
                auto page = weak.strongRef();
                if (!page) return;
                // Once fetched it stays fetched: a later failure leaves the rows usable.
                if (succeeded) page->_didFetchConfiguration = true;
                page->reloadList();
            });
        });
    });
}

// The reload is queued even when the caller is on the main thread, so a row's handler finishes
// before the list rebuilds that row.
void SettingsTVAppViewController::_settingsDidChange() {
    pf::Weak<SettingsTVAppViewController> weak(this);
    pf::DispatchQueue::main()->async([weak] {
        if (auto page = weak.strongRef()) page->reloadList();
    });
}

std::optional<int32_t> SettingsTVAppViewController::numberOfSectionsInList(GXListView&) {
    return activeAccount() ? 3 : 2;
}

int32_t SettingsTVAppViewController::_sectionForSection(int32_t section) const {
    // Signed out, the two shown sections are 0 and 1, and 1 stands for privacy (2). Signed in, 0,
    // 1 and 2 stand for themselves.
    if (section == 1 && !activeAccount()) return kPrivacySection;
    return section;
}

std::optional<int32_t> SettingsTVAppViewController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return _sectionForSection(section) == kPreferencesSection ? 3 : 1;
}

std::optional<pf::Ref<GXControl>> SettingsTVAppViewController::listSectionHeaderForSection(GXListView&,
                                                                                          int32_t section) {
    // The first section has nothing above it to be divided from, so it gets an empty header.
    if (_sectionForSection(section) == kRestrictionsSection) return pf::Ref<GXControl>();
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsTVAppViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    pf::Ref<GXMenuItem> item;
    switch (_sectionForSection(path.section())) {
        case kRestrictionsSection:
            if (path.row() == 0) item = restrictionsMenuItem();
            break;
        case kPreferencesSection:
            if (path.row() == 0) item = _privateModeMenuItem();
            if (path.row() == 1) item = _clearHistoryMenuItem();
            if (path.row() == 2) item = _locationServicesMenuItem();
            break;
        case kPrivacySection:
            if (path.row() == 0) item = privacyMenuItem();
            break;
        default: break;
    }
    // A row that matched no case, or whose builder gave nothing, goes back as a null control
    // inside a filled optional.
    return pf::Ref<GXControl>(item);
}

bool SettingsTVAppViewController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    // Stays empty for the other sections and for no path, and is passed on all the same, so the
    // text of a preferences row does not linger once the focus leaves it.
    std::optional<std::string> footer;
    if (path && _sectionForSection(path->section()) == kPreferencesSection) {
        if (path->row() == 0) footer = SettingsLocalizedString("PRIVATE_MODE_FOOTER");
        if (path->row() == 1) {
            pf::Ref<QVAccount> account = activeAccount();
            footer = pf::format(SettingsLocalizedString("CLEAR_HISTORY_FOOTER_FORMAT"),
                                account ? account->accountName() : std::string());
        }
        if (path->row() == 2) footer = SettingsLocalizedString("WQUSettingLocationServicesAboutText");
    }
    setInstructionText(std::move(footer));
    return false;
}

pf::Ref<GXMenuItem> SettingsTVAppViewController::_privateModeMenuItem() {
    // The account may have gone since the list counted its sections; the row is then left empty.
    if (!activeAccount()) return nullptr;
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString("PRIVATE_MODE"));
    // With no service, private mode counts as off, and the row reads as history being kept.
    item->setRightJustifiedText(privateModeText(_settings && _settings->privateModeEnabled()));
    item->setDimmed(!_didFetchConfiguration);
    if (_didFetchConfiguration)
        item->setSelectionHandler(handlerFor<SettingsTVAppViewController>(
            pf::Weak<SettingsTVAppViewController>(this), [](SettingsTVAppViewController& page, GXControl& control) {
                GXSoundHandler::playSound(kSelectionSound);
                // _settings needs no null test here: this handler exists only after a successful
                // fetch, which the constructor starts only when the service is there. If private
                // mode was off, enabled becomes true and the row changes to the "WQUSettingOff"
                // text at once.
                const bool enabled = !page._settings->privateModeEnabled();
                page._settings->setPrivateModeEnabled(enabled);
                if (auto* row = dynamic_cast<GXMenuItem*>(&control)) row->setRightJustifiedText(privateModeText(enabled));
            }));
    return item;
}

pf::Ref<GXMenuItem> SettingsTVAppViewController::_clearHistoryMenuItem() {
    if (!activeAccount()) return nullptr;
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString("CLEAR_HISTORY"));
    item->setDimmed(!_didFetchConfiguration);
    if (_didFetchConfiguration)
        item->setSelectionHandler(handlerFor<SettingsTVAppViewController>(
            pf::Weak<SettingsTVAppViewController>(this), [](SettingsTVAppViewController& page, GXControl&) {
                GXSoundHandler::playSound(kSelectionSound);
                page.runClearHistoryDialog();
            }));
    return item;
}

void SettingsTVAppViewController::runClearHistoryDialog() {
    pf::Ref<QVAccount> account = activeAccount();
    auto dialog = pf::make<GXModalOptionDialog>(false);
    dialog->setAllowAutoDismissWithResult(false, 1);
    dialog->setTitle(SettingsLocalizedString("CLEAR_HISTORY_PROMPT_TITLE"));
    dialog->setPrimaryInfoText(
        pf::format(SettingsLocalizedString("CLEAR_HISTORY_PROMPT_FORMAT"), account ? account->accountName() : std::string()));
    dialog->addOptionText(SettingsLocalizedString("CLEAR_HISTORY"));
    // Cancel is the second option and the default, so accepting the dialog without moving the
    // focus deletes nothing.
    dialog->addOptionTextIsDefault(SettingsLocalizedString("SettingsCancel"), true);
    // The dialog runs its own loop; the page may be closed meanwhile.
    pf::Ref<SettingsTVAppViewController> protectedThis(this);
    // Only the clear option deletes. _settings is read after the modal loop has ended, which is
    // why the page is held across it.
    if (dialog->runModal() == kClearHistoryOption && _settings) _settings->deleteAllHistory();
}

// This row rests on the settings facade, not on the watch-list service, so it is neither dimmed
// nor made to wait for the fetch. It still shows only with an active account, being part of the
// preferences section.
pf::Ref<GXMenuItem> SettingsTVAppViewController::_locationServicesMenuItem() {
    auto item = GXMenuItem::control();
    item->setText(SettingsLocalizedString("WQUSettingLocationServicesMenuItem"));
    item->setRightJustifiedText(locationText(KRXSettingsFacade::sharedInstance()->allowLocationLookup()));
    item->setSelectionHandler(handlerFor<SettingsTVAppViewController>(
        pf::Weak<SettingsTVAppViewController>(this), [](SettingsTVAppViewController& page, GXControl& control) {
            GXSoundHandler::playSound(kSelectionSound);
            auto facade = KRXSettingsFacade::sharedInstance();
            const bool allowed = !facade->allowLocationLookup();
            facade->setAllowLocationLookup(allowed);
            if (auto* row = dynamic_cast<GXMenuItem*>(&control)) row->setRightJustifiedText(locationText(allowed));
            // The text was already changed in place; the queued reload then rebuilds the list from
            // the stored value.
            page._settingsDidChange();
        }));
    return item;
}
