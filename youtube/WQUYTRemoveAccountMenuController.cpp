/*
 * Lists the stored accounts and removes the one chosen. The constructor takes the account list
 * once and gives a centred menu view this controller as both data source and delegate. Row count,
 * row text and selection work from that one vector, so a row number keeps naming the same account
 * while the menu is open.
 */
#include "youtube/WQUYTRemoveAccountMenuController.h"

#include "accounts/GXAccount.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTCenteredMenuView.h"
#include "youtube/YTAccountManager.h"

WQUYTRemoveAccountMenuController::WQUYTRemoveAccountMenuController() : _accounts(YTAccountManager::allAccounts()) {
    auto header = pf::make<GXHeaderControl>();
    ytSetupListHeader(*header, GXLocalizedString("YTRemoveAccount"));
    _menuView = pf::make<WQUYTCenteredMenuView>();
    _menuView->setListHeader(header);
    _menuView->setMenuDescription(GXLocalizedString("YTRemoveAccountExplanation"));
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    setView(_menuView);
}

WQUYTRemoveAccountMenuController::~WQUYTRemoveAccountMenuController() = default;

std::optional<int32_t> WQUYTRemoveAccountMenuController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_accounts.size()) : 0;
}

std::optional<pf::Ref<GXControl>> WQUYTRemoveAccountMenuController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    // An index outside the list gets no item. The section needs no check here because only section
    // 0 reports rows.
    if (path.row() < 0 || size_t(path.row()) >= _accounts.size()) return std::nullopt;
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    item->setTextWithAttributes(_accounts[size_t(path.row())]->accountName(), item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool WQUYTRemoveAccountMenuController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || size_t(path->row()) >= _accounts.size()) return false;
    // Removal goes by account name and leaves the vector as it was, so the row would still be
    // shown if the menu stayed on the stack.
    YTAccountManager::removeAccountWithName(_accounts[size_t(path->row())]->accountName());
    // The temporary reference keeps this controller alive until the call returns, even if the
    // stack gives up its own.
    if (GXControllerStack* controllerStack = stack()) controllerStack->removeController(pf::Ref<GXController>(this));
    return true;
}
