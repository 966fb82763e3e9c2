/*
 * Runs the channel's root screen and holds the list set-up it shares with the account screen. The
 * constructor builds the view and starts observing the preferred account; being pushed builds the
 * sections and binds them to their handlers. Section 0 holds the feeds and section 1 the fixed
 * rows, an order that _sections and the selector in setUpList must agree on. Account notifications
 * end in a list reload, which makes the account row read the current account again.
 */
#include "youtube/VQYTController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAuthenticator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXIconPreviewController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "youtube/GXThemeInfoYTAdditions.h"
#include "youtube/WQUYTAccountFeaturesController.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTAuthenticator.h"
#include "youtube/WQUYTCollectionListSectionHandler.h"
#include "youtube/WQUYTFavoritesManager.h"
#include "youtube/WQUYTHistoryManager.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTScreenMakers.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/YTAccountManager.h"

#include <mutex>

namespace {

constexpr const char* kSearchBehavior = "search";
constexpr const char* kLogInUserNameBehavior = "logInUserName";
constexpr int kSearchHistoryItems = 20;

// Ignores a null screen, so a maker can answer null to mean that nothing opens, as
// _accountController does in store demo mode. Without a stack the screen is simply dropped.
void pushOnApplicationStack(const pf::Ref<GXController>& screen) {
    if (!screen) return;
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->pushController(screen);
}

}  // namespace

// ---- Shared by the root and the account screen ---------------------------------------------------

namespace ytroot {

pf::Ref<GXMediaMenuView> makeMenuView(const std::optional<std::string>& title) {
    auto view = pf::make<GXMediaMenuView>();
    auto header = pf::make<GXHeaderControl>();
    ytSetupListHeader(*header, title);
    view->setListHeader(header);
    view->setHeaderSpaceAbove(0);
    view->setHeaderSpaceBelow(0);
    return view;
}

// Builds the data source for a screen whose view already exists and returns it for the screen to
// keep. The default preview, the preview setter and the section handlers are all in place before
// the sections go in, so the content finds everything it needs.
pf::Ref<WQUYTListDataSourceAspect> setUpList(GXMediaMenuView& view, GXControllerStack* stack,
                                             pf::Ref<WQUYTCollectionListSectionHandler>& collectionHandler,
                                             pf::IRef<WQUYTListSectionHandling> secondHandler,
                                             const std::optional<std::string>& listIdentifier,
                                             std::vector<pf::Ref<WQUYTListSection>> sections) {
    pf::Ref<GXControllerStack> owningStack(stack);
    auto aspect = pf::make<WQUYTListDataSourceAspect>(pf::Ref<GXListView>(view.list()), owningStack);
    aspect->setDefaultPreviewControl(ytLogoPreviewController());
    // The aspect stores this closure, so it holds the view weakly and does not extend its life. A
    // preview that arrives after the view is gone is dropped.
    pf::Weak<GXMediaMenuView> weakView(&view);
    aspect->setPreviewSetting([weakView](const pf::Ref<GXControl>& preview) {
        if (auto shown = weakView.strongRef()) shown->setPreview(preview);
    });
    // Written into the caller's own member, because the selector below keeps only a weak
    // reference; the screen's reference is what keeps the handler alive.
    collectionHandler = pf::make<WQUYTCollectionListSectionHandler>(aspect, owningStack);
    // The aspect lives as long as the screen that holds both handlers: it may hold them weakly.
    pf::IWeak<WQUYTListSectionHandling> first{pf::IRef<WQUYTListSectionHandling>(collectionHandler)};
    pf::IWeak<WQUYTListSectionHandling> second(secondHandler);
    // The section number is the position in the vector passed as sections: 0 for the feeds, 1 for
    // the screen's own rows. Other numbers, and a handler that has already gone, give null.
    aspect->setSectionHandlerSelecting([first, second](int32_t section) -> pf::IRef<WQUYTListSectionHandling> {
        if (section == 0) return first.strongRef();
        if (section == 1) return second.strongRef();
        return nullptr;
    });
    // Set ahead of the sections, so the list already carries its identifier when the content
    // arrives.
    if (listIdentifier) view.list()->setIdentifier(*listIdentifier);
    aspect->setSections(std::move(sections));
    return aspect;
}

pf::Ref<WQUYTAssetsListSection> feedsSection(std::vector<pf::Ref<pf::Object>> specs) {
    // Taken before specs is moved from below. The same number serves as asset count and as total:
    // four feeds are four of four.
    auto count = int32_t(specs.size());
    auto section = pf::make<WQUYTAssetsListSection>();
    section->setAssetsInfo(WQUYTAssetsInfo::infoWithTypeAssetsCountTotalQueryResultsTimeStamp(
        WQUYTAssetsInfoTypeFeeds, std::move(specs), count, count, std::nullopt));
    return section;
}

}  // namespace ytroot

// ---- The root's own rows ---------------------------------------------------------------------------

VQYTControllerSectionHandler::VQYTControllerSectionHandler() : _historyManager(pf::make<WQUYTHistoryManager>()) {}

// Makes the control afresh on each call, so a reload is enough to bring the account row up to
// date. A row outside the three known ones gives null.
pf::Ref<GXControl> VQYTControllerSectionHandler::itemForIndex(const pf::IndexPath& path) {
    pf::Ref<GXMenuItem> item;
    switch (path.row()) {
    case kHistoryRow:
    case kSearchRow:
        item = GXMenuItem::control();
        item->setText(GXLocalizedString(path.row() == kHistoryRow ? "YTHistory" : "YTSearch"));
        item->addAccessoryOfType(kWQUYTAccessoryMenuArrow);
        break;
    case kAccountRow: {
        item = GXMenuItem::control();
        pf::Ref<GXAccount> account = YTAccountManager::currentAccount();
        // An account whose options are not set yet is shown as if there were none, with the
        // sign-in label.
        item->setText(account && account->accountOptionsSet() ? account->accountName() : GXLocalizedString("YTLogIn"));
        break;
    }
    default:
        break;
    }
    return item;
}

// Demo mode is tested first, so it blocks the account's own screen as well as the accounts menu.
pf::Ref<GXController> VQYTControllerSectionHandler::_accountController() {
    if (KRXDevice::isStoreDemoMode()) return nullptr;
    if (YTAccountManager::loggedIn()) return pf::make<WQUYTAccountFeaturesController>();
    return WQUYTMakeAccountsMenuController();
}

// The result says whether the row is known, not whether a screen opened: the account row in demo
// mode pushes nothing and still returns true. The deferred flag is left untouched.
bool VQYTControllerSectionHandler::itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t, bool*) {
    switch (path.row()) {
    case kHistoryRow:
        // Each history screen gets the same manager, the one this handler has held since it was
        // made.
        pushOnApplicationStack(WQUYTMakeHistoryController(_historyManager));
        return true;
    case kSearchRow:
        pushOnApplicationStack(WQUYTMakeSearchController());
        return true;
    case kAccountRow:
        pushOnApplicationStack(_accountController());
        return true;
    default:
        return false;
    }
}

// ---- The root screen -----------------------------------------------------------------------------

void VQYTController::registerTextEntryHistory(GXTextEntryHistory& history) {
    // Searches are registered with a limit of 20 items, user names with no limit given. Both
    // registrations come before the loop that stores names under the second one.
    history.registerClient(YTTextHistoryClient, {kSearchBehavior}, std::vector<int>{kSearchHistoryItems});
    history.registerClient(YTTextHistoryClient, {kLogInUserNameBehavior}, std::nullopt);
    for (const auto& account : YTAccountManager::allAccounts())
        history.setHistoryItem(account->accountName(), {YTTextHistoryClient}, {kLogInUserNameBehavior});
}

// Accounts added after the first root was made are not picked up by this call, since the block
// does not run again.
void VQYTController::initialize() {
    static std::once_flag once;
    std::call_once(once, [] { registerTextEntryHistory(*GXTextEntryHistory::sharedInstance()); });
}

VQYTController::VQYTController() {
    initialize();
    setIdentifier("yt-main");
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &VQYTController::_preferredAccountEstablished, GXPreferredEstablished,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &VQYTController::_preferredAccountRemoved, GXPreferredAccountRemoved,
                                          nullptr);
    // An account that is already current was established before this screen began observing, so
    // its notice was missed. Calling the handler with a notification made here starts the
    // observation of its sign-in results all the same.
    if (pf::Ref<GXAccount> account = YTAccountManager::currentAccount()) {
        auto notification = pf::make<pf::Notification>(GXPreferredEstablished, pf::Ref<pf::Object>(account));
        _preferredAccountEstablished(notification.get());
    }
    _menuView = ytroot::makeMenuView(std::nullopt);
    setView(_menuView);
}

// One call drops the two general registrations together with those added later for single
// accounts.
VQYTController::~VQYTController() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

std::string VQYTController::accessibilityLabel() const { return GXLocalizedString("InternetYouTubeCategory"); }

std::vector<pf::Ref<WQUYTListSection>> VQYTController::_sections() {
    std::vector<pf::Ref<pf::Object>> specs;
    for (int32_t type : {WQUYTFeedTypeFeatured, WQUYTFeedTypeMostViewed, WQUYTFeedTypeMostRecent, WQUYTFeedTypeTopRated})
        specs.push_back(WQUYTVideosDocumentSpec::videosDocumentSpecForType(type));
    // The order fixes the section numbers used by setUpList. The row count comes from the handler,
    // so a new row there must raise kRowCount to appear.
    return {ytroot::feedsSection(std::move(specs)),
            pf::make<WQUYTCustomListSection>(uint32_t(VQYTControllerSectionHandler::kRowCount))};
}

void VQYTController::wasPushed() {
    GXViewController::wasPushed();
    GXUsageReporter::incrementScalarKey(kVisitCounterKey);
    // Kept over repeated pushes, and with it the history manager, whereas the data source and the
    // collection handler are made anew each time. The list is set up here and not in the
    // constructor because it needs the stack the screen is on.
    if (!_sectionHandler) _sectionHandler = pf::make<VQYTControllerSectionHandler>();
    _listDataSourceAspect = ytroot::setUpList(*_menuView, stack(), _collectionHandler,
                                              pf::IRef<WQUYTListSectionHandling>(_sectionHandler), std::nullopt,
                                              _sections());
}

void VQYTController::wasPopped() {
    GXViewController::wasPopped();
    // The favourites manager is a shared instance that outlives this screen, so leaving the root
    // has to purge it explicitly.
    WQUYTFavoritesManager::sharedInstance()->purge();
}

// Observes success and failure for this one account only, by passing it as the notification's
// object. A missing notification or object registers nothing.
void VQYTController::_preferredAccountEstablished(pf::Notification* notification) {
    const pf::Object* account = notification ? notification->object() : nullptr;
    if (!account) return;
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &VQYTController::_userLoggedInOrOut,
                                          GXAccountAuthenticationSucceededNotification, account);
    center->addObserverSelectorNameObject(this, &VQYTController::_userLoggedInOrOut,
                                          GXAccountAuthenticationFailedNotification, account);
}

// Undoes exactly the two registrations made when the account was established, then refreshes the
// list. The refresh happens even when the notification names no account.
void VQYTController::_preferredAccountRemoved(pf::Notification* notification) {
    const pf::Object* account = notification ? notification->object() : nullptr;
    if (account) {
        auto center = pf::NotificationCenter::defaultCenter();
        center->removeObserverNameObject(this, GXAccountAuthenticationSucceededNotification, account);
        center->removeObserverNameObject(this, GXAccountAuthenticationFailedNotification, account);
    }
    _userLoggedInOrOut(notification);
}

void VQYTController::_userLoggedInOrOut(pf::Notification*) {
    // Success, failure and removal all end here, and the notification is not looked at: the
    // reloaded row works out its text from the current account. The checks let a call pass that
    // comes before the view exists.
    if (_menuView && _menuView->list()) _menuView->list()->reload();
}
