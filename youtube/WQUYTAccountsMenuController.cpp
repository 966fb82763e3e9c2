/*
 * Lists the stored accounts and leads to signing in, adding or removing one. The list's rows come
 * from _accounts, a snapshot that is retaken when the screen is pushed and when it reappears to
 * stay. Sign-in runs in a screen pushed on top while this one is hidden; when that screen goes,
 * wasExhumed decides whether to move on, show the menu again or leave. Section 0 holds the fixed
 * actions and section 1 the accounts.
 */
#include "youtube/WQUYTAccountsMenuController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXImage.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTRemoveAccountMenuController.h"
#include "youtube/YTAccountManager.h"

WQUYTAccountsMenuController::WQUYTAccountsMenuController() {
    setIdentifier("yt-accounts-menu");
    auto header = pf::make<GXHeaderControl>();
    ytSetupListHeader(*header, GXLocalizedString("YTLogIn"));
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setListHeader(header);
    _menuView->setHeaderSpaceAbove(0);
    _menuView->setHeaderSpaceBelow(0);
    // The list gets weak references to this screen, which owns the view and through it the list;
    // strong ones would form a cycle.
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(this));
    _menuView->setPreview(ytLogoPreviewController());
    setView(_menuView);
}

WQUYTAccountsMenuController::~WQUYTAccountsMenuController() = default;

pf::Ref<GXController> WQUYTAccountsMenuController::parentController() const {
    // The reference is copied while the lock is held, so a setter on another thread cannot release
    // the controller in the middle of the read.
    std::lock_guard lock(_lock);
    return _parentController;
}

void WQUYTAccountsMenuController::setParentController(pf::Ref<GXController> controller) {
    std::lock_guard lock(_lock);
    _parentController = std::move(controller);
}

pf::Ref<GXController> WQUYTAccountsMenuController::swappingController() const {
    std::lock_guard lock(_lock);
    return _swappingController;
}

void WQUYTAccountsMenuController::setSwappingController(pf::Ref<GXController> controller) {
    std::lock_guard lock(_lock);
    _swappingController = std::move(controller);
}

// Opens the sign-in screen for the given account, or for one not yet chosen when account is null.
// Each step of the chain may give null, and then nothing happens.
void WQUYTAccountsMenuController::_pushAuthenticationControllerWithAccount(GXAccount* account) {
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(GXAccountType::youTube().get());
    pf::IRef<GXAuthenticatorInterface> authenticator = manager ? manager->authenticatorWithAccount(account) : nullptr;
    pf::Ref<GXAuthenticationController> signIn = authenticator ? authenticator->makeAuthenticationController() : nullptr;
    if (!signIn || !stack()) return;
    // Hidden only once the push is certain, so a failed attempt leaves the menu visible.
    // wasExhumed shows it again if it is to stay.
    setHidden(true);
    stack()->pushController(signIn);
}

void WQUYTAccountsMenuController::_reloadItems() {
    // Retaken before the reload, because the data source methods below answer from this snapshot.
    _accounts = YTAccountManager::allAccounts();
    GXListView& list = *_menuView->list();
    list.reload();
    // Selects the first account (section 1, row 0) when there is one, otherwise the row for
    // another account (section 0, row 0).
    list.selectRowAtIndexPath(*pf::IndexPath::make(_accounts.empty() ? 0 : 1, 0));
}

void WQUYTAccountsMenuController::wasPushed() {
    GXViewController::wasPushed();
    _accounts = YTAccountManager::allAccounts();
    // With no stored account there is nothing to choose from, so sign-in opens at once. _lingerOn
    // is not set in this branch; with accounts it is, so that backing out of sign-in returns to
    // the menu.
    if (_accounts.empty()) {
        _pushAuthenticationControllerWithAccount(nullptr);
    } else {
        _lingerOn = true;
        // Someone is signed in already: the menu was opened to add another account.
        if (YTAccountManager::currentAccount()) _pushAuthenticationControllerWithAccount(nullptr);
    }
    if (GXControllerStack* controllerStack = stack())
        if (std::optional<std::string> path = controllerStack->stackPathForController(*this))
            _menuView->list()->setIdentifier(*path);
    // Runs even when a sign-in screen was just pushed, so the menu underneath is filled and ready,
    // and after the identifier has been set.
    _reloadItems();
}

// Runs when the screen above has gone. Signed in, it goes back to the parent, or without one gives
// its place to the swapping controller or the account screen. Not signed in, it stays if _lingerOn
// is set; otherwise it pops to the parent or removes itself. The closures hold strong references,
// so the stack and the screens last until the run loop calls them.
void WQUYTAccountsMenuController::wasExhumed() {
    GXViewController::wasExhumed();
    pf::Ref<GXControllerStack> controllerStack(stack());
    if (!controllerStack) return;
    pf::Ref<WQUYTAccountsMenuController> menu(this);
    pf::Ref<GXController> parent = parentController();
    std::function<void()> leave;
    if (YTAccountManager::loggedIn()) {
        pf::Ref<GXController> swapping = swappingController();
        if (parent)
            leave = [controllerStack, parent] { controllerStack->popToController(parent); };
        else
            leave = [controllerStack, swapping] {
                // The account screen is made only when the closure runs, and only if no swapping
                // controller was given.
                pf::Ref<GXController> next = swapping ? swapping : WQUYTMakeAccountFeaturesController();
                if (next) controllerStack->swapController(next);
            };
    } else if (_lingerOn) {
        // Undoes the hiding done before sign-in was pushed, and takes the accounts again, as they
        // may have changed meanwhile.
        setHidden(false);
        _reloadItems();
        return;
    } else if (parent) {
        leave = [controllerStack, parent] { controllerStack->popToController(parent); };
    } else {
        leave = [controllerStack, menu] { controllerStack->removeController(menu); };
    }
    // Not from within the stack's own notice.
    pf::RunLoop::current()->perform(std::move(leave));
}

std::optional<pf::Ref<GXControl>> WQUYTAccountsMenuController::listSectionHeaderForSection(GXListView&,
                                                                                         int32_t section) {
    // The divider separates the fixed actions from the accounts, so it is left out when there are
    // no accounts to separate.
    if (section == 1 && !_accounts.empty()) return pf::Ref<GXControl>(pf::make<GXHorizontalDividerControl>());
    return pf::Ref<GXControl>();
}

std::optional<int32_t> WQUYTAccountsMenuController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    // The row for removing an account appears only when there is one to remove. With three
    // accounts the sections have 2 and 3 rows; with none, 1 and 0.
    if (section == 0) return _accounts.empty() ? 1 : 2;
    if (section == 1) return int32_t(_accounts.size());
    return 0;
}

std::optional<pf::Ref<GXControl>> WQUYTAccountsMenuController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                           const pf::IndexPath& path) {
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    if (path.section() == 0) {
        item->setText(GXLocalizedString(path.row() == 0 ? "YTOtherAccount" : "YTRemoveAccount"));
        item->addAccessoryOfType(kWQUYTAccessoryMenuArrow);
    } else if (path.section() == 1 && path.row() >= 0 && size_t(path.row()) < _accounts.size()) {
        item->setText(_accounts[size_t(path.row())]->accountName());
    } else {
        // A path outside both sections, or past the end of the snapshot, gets an empty optional
        // instead of a blank item.
        return std::nullopt;
    }
    return pf::Ref<GXControl>(item);
}

std::optional<std::string> WQUYTAccountsMenuController::listItemIDForIndexPath(GXListView&, const pf::IndexPath& path) {
    // Only accounts have an ID, their name. The fixed rows have none, so listIndexPathForItemID
    // finds its way back to account rows alone.
    if (path.section() != 1 || path.row() < 0 || size_t(path.row()) >= _accounts.size()) return std::nullopt;
    return _accounts[size_t(path.row())]->accountName();
}

std::optional<pf::Ref<pf::IndexPath>> WQUYTAccountsMenuController::listIndexPathForItemID(GXListView&,
                                                                                        const std::string& itemID) {
    // Looks the name up in the current snapshot, so an account is found even if its row has moved
    // since. The first match wins; an unknown name gives a null path inside a filled optional.
    for (size_t row = 0; row < _accounts.size(); ++row)
        if (_accounts[row]->accountName() == itemID) return pf::IndexPath::make(1, int32_t(row));
    return pf::Ref<pf::IndexPath>();
}

// Returns true for each known row, even if no screen could be opened, and false for a missing or
// unknown path.
bool WQUYTAccountsMenuController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    if (path->section() == 0 && path->row() == 0) {
        _pushAuthenticationControllerWithAccount(nullptr);
    } else if (path->section() == 0 && path->row() == 1) {
        if (stack()) stack()->pushController(pf::make<WQUYTRemoveAccountMenuController>());
    } else if (path->section() == 1 && path->row() >= 0 && size_t(path->row()) < _accounts.size()) {
        // Passing the stored account makes the sign-in about that account, unlike the first row,
        // which passes null.
        _pushAuthenticationControllerWithAccount(_accounts[size_t(path->row())].get());
    } else {
        return false;
    }
    return true;
}
