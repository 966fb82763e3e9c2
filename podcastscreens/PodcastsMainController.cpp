#include "podcastscreens/PodcastsMainController.h"

#include "channels/pages/KRXCatalogApplianceController.h"
#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVAccount.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcastscreens/KRXFavoritesController.h"
#include "podcastscreens/KRXPodcastStationsController.h"
#include "store/catalog/KRXMusicStoreSearchAgent.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/lists/GXMenuSavedState.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/widgets/KRXImageUtilities.h"
#include "ui/widgets/KRXNavigationBarController.h"
#include "ui/widgets/KRXNavigationBarPresentationView.h"
#include "ui/widgets/KRXSearchController.h"

#include <algorithm>
#include <map>

namespace {

constexpr const char* kSelectionKey = "GXMenuSavedStateSelection";

std::string canonicalNameOf(const GXController& screen) {
    const pf::Value& name = screen.object()["canonical-name"];
    return name.isString() ? name.stringValue() : std::string();
}

// The entries sorted by "preferred-order", those without one last; equal orders keep their
// places.
std::vector<pf::Value> sortedEntries(const pf::Value& definition) {
    std::vector<pf::Value> entries;
    for (const auto& entry : definition["items"].arrayValue())
        if (entry.isDictionary()) entries.push_back(entry);
    auto orderOf = [](const pf::Value& entry) {
        const pf::Value& order = entry["preferred-order"];
        return order.isNumber() ? order.doubleValue() : std::numeric_limits<double>::infinity();
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const pf::Value& a, const pf::Value& b) { return orderOf(a) < orderOf(b); });
    return entries;
}

}  // namespace

PodcastsMainController::PodcastsMainController() : _navigationBarController(pf::make<KRXNavigationBarController>()) {
    // The history keeps its registrations in the current root's file: registering again is
    // harmless and keeps a new root right.
    GXTextEntryHistory::sharedInstance()->registerClient(kHistoryClient, {kHistoryBehavior}, std::vector<int>{kHistoryMaxItems});
    if (auto account = KRXStoreAccountManager::sharedInstance()->activeAccount()) account->setLastAuthenticationDate(pf::Date::distantPast());
    pf::Weak<PodcastsMainController> weak(this);
    _menusObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXStoreFrontMenusDidChangeNotification, nullptr, nullptr, [weak](pf::Notification*) {
            if (auto strong = weak.strongRef()) strong->updateBoundRootCollection();
        });
    setView(pf::Ref<GXControl>(_navigationBarController->view()));
    // The first menus are those the store front has now.
    updateBoundRootCollection();
}

PodcastsMainController::~PodcastsMainController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_menusObserver.get());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXShouldClearCachedFavoritesNotification, nullptr);
}

void PodcastsMainController::updateBoundRootCollection() {
    bool pending;
    {
        std::lock_guard guard(_lock);
        pending = _needsReload;
        _needsReload = true;
    }
    if (pending) return;
    pf::Weak<PodcastsMainController> weak(this);
    pf::RunLoop::main()->perform([weak] {
        if (auto strong = weak.strongRef()) strong->reloadIfNeeded();
    });
}

void PodcastsMainController::reloadIfNeeded() {
    bool needed;
    {
        std::lock_guard guard(_lock);
        needed = _needsReload;
    }
    if (needed) reload();
}

void PodcastsMainController::reload() {
    {
        std::lock_guard guard(_lock);
        _needsReload = false;
    }
    ++_reloadCount;
    const pf::Value definition = KRXStoreFront::sharedInstance()->menuDefinitionForMediaType(GXMediaType::podcast()->canonicalName());
    std::map<std::string, pf::Ref<GXController>> existing;
    for (const auto& screen : _navigationBarController->viewControllers()) {
        const std::string name = canonicalNameOf(*screen);
        if (!name.empty()) existing[name] = screen;
    }
    std::string wanted;
    if (GXController* selected = _navigationBarController->selectedViewController()) wanted = canonicalNameOf(*selected);
    if (wanted.empty()) {
        const pf::Value saved = GXMenuSavedState::selectionInfoForOwnerKey(kSavedStateOwnerKey)[kSelectionKey];
        if (saved.isString()) wanted = saved.stringValue();
    }
    if (wanted.empty()) wanted = "top-podcasts";

    std::vector<pf::Ref<GXController>> screens;
    pf::Ref<GXController> chosen;
    for (const auto& entry : sortedEntries(definition)) {
        const std::string name = entry["canonical-name"].isString() ? entry["canonical-name"].stringValue() : std::string();
        const std::string title = entry["title"].isString() ? entry["title"].stringValue() : localizedStoreString(name);
        pf::Ref<GXController> screen;
        std::string shownTitle = title;
        auto found = existing.find(name);
        if (name == "favorites") {
            screen = found != existing.end() ? found->second : _newFavoritesController();
            shownTitle = localizedStoreString("PodcastsMyPodcastsMenuTitle");
        } else if (name == "stations") {
            screen = pf::make<KRXPodcastStationsController>();
            shownTitle = localizedStoreString("MyStations");
        } else if (found != existing.end() && found->second->object() == entry) {
            screen = found->second;
        } else if (name == "search") {
            screen = _newSearchControllerForItem(entry);
        } else {
            auto page = KRXCatalogApplianceController::control();
            page->setLoadOnPush(true);
            page->setStoreObjectFromMerchant(entry, GXMerchant::lmrs());
            screen = page;
        }
        if (!screen) continue;
        screen->setTitle(shownTitle);
        screen->setObject(entry);
        screens.push_back(screen);
        if (!name.empty() && name == wanted) chosen = screen;
    }
    _navigationBarController->setViewControllers(screens);
    if (!chosen && !screens.empty()) chosen = screens.front();
    if (chosen) _navigationBarController->setSelectedViewController(chosen);
}

pf::Ref<GXController> PodcastsMainController::_newFavoritesController() {
    pf::Ref<pf::Error> error;
    pf::Ref<GXController> screen = KRXFavoritesController::initWithItemTypeError(6, &error);
    if (!screen || error) return GXAlertController::alertForError(*errorWithGXError(321));
    return screen;
}

pf::Ref<GXController> PodcastsMainController::_newSearchControllerForItem(const pf::Value& entry) {
    const std::string url = entry["url"].isString() ? entry["url"].stringValue() : std::string();
    auto agent = pf::make<KRXMusicStoreSearchAgent>(url, GXMerchant::lmrs());
    auto search = KRXSearchController::initWithSearchAgent(agent);
    search->setHeaderTitle(localizedStoreString("MusicStoreSearchPodcasts"));
    search->setTextEntryHistoryClientTextEntryBehavior(std::string(kHistoryClient), std::string(kHistoryBehavior));
    search->displayTextEntryHistoryForClientsTextEntryBehaviors({kHistoryClient}, {kHistoryBehavior});
    return search;
}

void PodcastsMainController::wasPushed() {
    GXViewController::wasPushed();
    GXUsageReporter::incrementScalarKey(kUsageKey);
}

void PodcastsMainController::wasPopped() {
    GXController* selected = _navigationBarController->selectedViewController();
    const std::string name = selected ? canonicalNameOf(*selected) : std::string();
    if (!name.empty())
        GXMenuSavedState::saveSelection(name, 0, kSavedStateOwnerKey);
    else
        GXMenuSavedState::clearSavedSelectionForOwnerKey(kSavedStateOwnerKey);
    GXViewController::wasPopped();
}
