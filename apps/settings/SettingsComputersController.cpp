/*
 * Shows the Lanshare row and, when a preference asks for it, a diagnostics row, and switches
 * Lanshare on or off from the first. No account state is cached here, so a notification has to do
 * no more than reload the list, which then asks for its rows again. Selecting the first row pushes
 * either the account creation screen or an option dialog, whose answer comes back through
 * _existingLanshareOptionSelected. Turning off disables Lanshare, drops the current account and
 * then tells the observers, in that order.
 */
#include "apps/settings/SettingsComputersController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/KRXLanshareEnablingInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXPhysicalNetwork.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "apps/settings/SettingsComputersDiagnosticsController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "platform/services/KRXImage.h"
#include "apps/settings/SettingsStrings.h"
#include "sharing/library/KRXLNSManager.h"
#include "sharing/library/KRXLanshareAccountCreationController.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXRetailHiddenMenuItem.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

// Index of the dialog's second option. _inspectLanshareAccount adds Cancel first (0) and the
// turn-off action second (1), so a new order there needs a new value here.
constexpr int64_t kTurnOffOption = 1;

pf::Ref<KRXLNSManager> lanshare() { return KRXLNSManager::sharedInstance(); }

}  // namespace

// The clean-up runs before the list has a data source, so the first rows show the state it leaves.
// The diagnostics preference is read once, here: a change made while the screen is open shows only
// on the next screen built.
SettingsComputersController::SettingsComputersController() {
    lanshare()->cleanUpOrEnableLanshareState();
    _isDiagnosticsItemEnabled = sharedDorvanePreferences()->boolForKeyDefaultValue("LNSDiagnosticsEnabled", false);
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(GXLocalizedString("SharingNameInList"));
    _preview = makeLansharePreview();
    _menuView->setPreview(_preview);
    // The list gets weak references because the screen itself holds the menu view; strong ones
    // would form a cycle and the destructor would not run.
    pf::Ref<SettingsComputersController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
    // The first two names reload the list whatever object they carry. The two GX names can concern
    // other account types, so they ask observe for its account filter.
    observe(kKRXPhysicalNetworkStateChanged, false);
    observe(LNSAccountsChangedNotification, false);
    observe(GXPreferredEstablished, true);
    observe(GXPreferredAccountRemoved, true);
}

// Builds a new view on each call, so the screens that use it can set their instruction text
// without touching each other's.
pf::Ref<SettingsPreviewView> SettingsComputersController::makeLansharePreview() {
    auto preview = pf::make<SettingsPreviewView>();
    preview->setImageProxyWithOffsetScale(
        pf::IRef<GXImageProxy>(KRXResourceImageProxy::imageProxyWithImageNameImageType("Lanshare", "png")), {0, 60},
        {0.7, 0.7});
    preview->setImageReflectionAmount(0.2f);
    return preview;
}

// The observers are removed by their tokens, and the list is cut loose because the menu view can
// outlive the screen if something else still holds it.
SettingsComputersController::~SettingsComputersController() {
    for (auto& observer : _observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    if (GXListView* list = _menuView ? _menuView->list() : nullptr) {
        list->setDataSource(nullptr);
        list->setDelegate(nullptr);
    }
}

// Listens to any sender and keeps the returned token for the destructor. The block captures a weak
// reference: a strong one would let the notification centre keep the screen alive, and the
// destructor that removes the observer would wait for ever.
void SettingsComputersController::observe(const char* name, bool onlyLanshareAccounts) {
    pf::Weak<SettingsComputersController> weak(this);
    _observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        name, nullptr, nullptr, [weak, onlyLanshareAccounts](pf::Notification* note) {
            auto screen = weak.strongRef();
            if (!screen) return;
            if (onlyLanshareAccounts) {
                // Only a change of the Lanshare account changes these rows.
                auto* account = dynamic_cast<GXAccount*>(note->object());
                // Types are compared by pointer with the shared lanshare type. A note whose object
                // is null, is no GXAccount or has no type leaves the list alone.
                if (!account || !account->type() || account->type().get() != GXAccountType::lanshare().get()) return;
            }
            screen->_reload();
        }));
}

void SettingsComputersController::_reload() {
    if (_menuView) _menuView->list()->reload();
}

std::string SettingsComputersController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

std::optional<int32_t> SettingsComputersController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section != 0) return 0;
    return _isDiagnosticsItemEnabled ? 2 : 1;
}

// Account and group together give TurnOffLanshare; any other combination gives ConnectToLanshare,
// with a spinner when the account is there and the group is not. A row the screen does not have,
// such as row 1 while the diagnostics item is off, gets nullopt.
std::optional<pf::Ref<GXControl>> SettingsComputersController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                           const pf::IndexPath& path) {
    auto manager = lanshare();
    bool account = bool(manager->lnsAccount());
    bool group = manager->lnsGroupID().has_value();
    auto item = pf::make<GXRetailHiddenMenuItem>();
    if (path.row() == kLanshareRow)
        item->setText(GXLocalizedString(account && group ? "TurnOffLanshare" : "ConnectToLanshare"));
    else if (path.row() == kDiagnosticsRow && _isDiagnosticsItemEnabled)
        item->setText(SettingsLocalizedString("WQUComputersDiagnosticsTitle"));
    else
        return std::nullopt;
    // The account exists but the store has not answered with its group yet.
    if (account && !group) item->addAccessoryOfType(kGXMenuItemAccessorySpinner);
    return pf::Ref<GXControl>(item);
}

// The "on" text needs both account and group, the same test as the row's title, so the two agree;
// it also needs the account for the name it inserts.
bool SettingsComputersController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || !_preview) return false;
    std::string text;
    if (path->row() == kLanshareRow) {
        auto manager = lanshare();
        auto account = manager->lnsAccount();
        text = account && manager->lnsGroupID()
                   ? pf::format(GXLocalizedString("LanshareOnPreviewText"), account->accountName())
                   : GXLocalizedString("LanshareOffPreviewText");
    } else {
        text = SettingsLocalizedString("WQUComputersDiagnosticsPreviewText");
    }
    _preview->setInstructionTextWithAttributes(text, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

bool SettingsComputersController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->row() == kLanshareRow) _lumoraConnectForLanshare();
    else if (path->row() == kDiagnosticsRow) _diagnoseLanshare();
    else return false;
    return true;
}

// The group alone decides. An account still waiting for its group therefore leads to the creation
// screen, not to the dialog.
void SettingsComputersController::_lumoraConnectForLanshare() {
    if (lanshare()->lnsGroupID()) {
        _inspectLanshareAccount();
        return;
    }
    if (auto* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(pf::make<KRXLanshareAccountCreationController>());
}

void SettingsComputersController::_diagnoseLanshare() {
    if (auto* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(pf::make<SettingsComputersDiagnosticsController>());
}

// Group and account are read separately: the group picks the wording, the account only fills in
// the name. Without an account the name is empty and the dialog's user info has no lanshareAccount
// entry.
void SettingsComputersController::_inspectLanshareAccount() {
    auto manager = lanshare();
    bool group = manager->lnsGroupID().has_value();
    auto account = manager->lnsAccount();
    std::string name = account ? account->accountName() : std::string();
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTag(kInspectDialogTag);
    dialog->setTitle(GXLocalizedString(group ? "TurnOffLanshare" : "ManageLanshareAccountInactive"));
    dialog->setPrimaryInfoText(
        pf::format(GXLocalizedString(group ? "LanshareConnectionActiveDetails" : "LanshareConnectionInactiveDetails"), name));
    dialog->addOptionTextIsDefault(GXLocalizedString("Cancel"), true);
    dialog->addOptionText(GXLocalizedString("TurnOffAction"));
    pf::Value info = pf::Value::dictionary({});
    // The dialog carries the account along because it is needed after removeCurrentAccount, when
    // the manager may no longer return it.
    if (account) info.setObjectForKey(pf::Value(pf::Ref<pf::Object>(account)), "lanshareAccount");
    dialog->setUserInfo(info);
    dialog->setActionSelectorTarget(&SettingsComputersController::_existingLanshareOptionSelected, this);
    if (stack()) stack()->pushController(dialog);
}

// Runs for either option; Cancel goes straight to removing the dialog. The two local references
// keep screen and dialog alive to the end, since removing the dialog may drop the last other
// reference to them.
void SettingsComputersController::_existingLanshareOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsComputersController> protectedThis(this);
    pf::Ref<GXOptionDialog> shown(&dialog);
    if (dialog.selectedIndex() == kTurnOffOption) {
        lanshare()->disableLanshare();
        if (auto accounts = GXAuthenticationManager::managerForAccountType(GXAccountType::lanshare().get()))
            accounts->removeCurrentAccount();
        pf::Ref<pf::Object> account = dialog.userInfo()["lanshareAccount"].objectValue();
        // Posted after the account is removed, so that an observer reading the state finds the new
        // one. This screen observes the same name without the account filter.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(LNSAccountsChangedNotification, account.get());
    }
    if (auto* dialogStack = shown->stack()) dialogStack->removeController(shown);
    _reload();
}
