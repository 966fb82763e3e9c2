/*
 * Turns rows that each hold a feed spec into menu items, and loads a feed's first page before its
 * screen is needed. A focused video row, or a choice that must know the page first, finds no cache
 * entry, starts a load and defers. When the document arrives, its result is cached under the row's
 * item ID and the aspect is told to resolve what waited; a later call then finds the entry and
 * gives a preview, an error or the feed's screen. The ID, not the index path, ties these steps
 * together, because rows may move while a load runs.
 */
#include "youtube/WQUYTCollectionListSectionHandler.h"

#include "media/model/GXMediaAsset.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/lists/GXMediaPreviewControlFactory.h"
#include "ui/lists/GXMenuItem.h"
#include "youtube/WQUYTAssetsInfo.h"
#include "youtube/WQUYTCollectionsDocument.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"
#include "youtube/WQUYTListCacheItem.h"
#include "youtube/WQUYTListDataSourceAspect.h"
#include "youtube/WQUYTSortableVideosSubMenuController.h"
#include "youtube/WQUYTVideosCollectionMenuController.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/WQUYTVideosSubMenuController.h"

#include <algorithm>

// The loader and the notification centre get weak references only. The handler owns the loader, so
// a strong one back would be a cycle, and an observer block that held the handler would keep the
// destructor, which removes that observer, from running.
WQUYTCollectionListSectionHandler::WQUYTCollectionListSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                                                     const pf::Ref<GXControllerStack>& controllerStack)
    : _listDataSourceAspect(aspect), _controllerStack(controllerStack) {
    _documentLoader = pf::make<WQUYTDocumentLoader>(pf::IWeak<WQUYTDocumentLoaderDelegate>(this));
    pf::Weak<WQUYTCollectionListSectionHandler> weak(this);
    // The block does not look at which video changed; it empties the whole cache, as any cached
    // page could contain it.
    _favoritesObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        "YTFavoriteWasChangedNotification", nullptr, nullptr, [weak](pf::Notification*) {
            if (auto handler = weak.strongRef()) handler->_resultsCache.clear();
        });
}

WQUYTCollectionListSectionHandler::~WQUYTCollectionListSectionHandler() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_favoritesObserver.get());
    // The delegate is detached before the cancel, so that a cancelled document cannot report to a
    // handler that is being destroyed.
    _documentLoader->setDelegate(nullptr);
    _documentLoader->cancelAllDocuments();
}

// Finds the object behind a row, or null when the aspect is gone, the section is no assets section
// or has no assets info, or either index is out of range. With 20 assets, rows 0 to 19 give an
// object and row 20 gives null. The methods below rely on this and do no range checks of their
// own.
pf::Ref<pf::Object> WQUYTCollectionListSectionHandler::specAt(const pf::IndexPath& path) const {
    auto aspect = _listDataSourceAspect.strongRef();
    if (!aspect || path.section() < 0 || size_t(path.section()) >= aspect->sections().size()) return nullptr;
    auto* section = dynamic_cast<WQUYTAssetsListSection*>(aspect->sections()[size_t(path.section())].get());
    if (!section || !section->assetsInfo()) return nullptr;
    const auto& assets = section->assetsInfo()->assets();
    if (path.row() < 0 || size_t(path.row()) >= assets.size()) return nullptr;
    return assets[size_t(path.row())];
}

// Casts sideways from the object to its spec interface; null stays null. The pointer is borrowed,
// so something else, such as the section's assets, must keep the object alive while it is used.
const WQUYTFeedDocumentSpec* WQUYTCollectionListSectionHandler::feedSpec(const pf::Ref<pf::Object>& object) {
    return dynamic_cast<const WQUYTFeedDocumentSpec*>(object.get());
}

// A row whose object is not a feed spec still gets an item, with the arrow but no text.
pf::Ref<GXControl> WQUYTCollectionListSectionHandler::itemForIndex(const pf::IndexPath& path) {
    pf::Ref<GXMenuItem> item = GXMenuItem::control();
    item->addAccessoryOfType(kWQUYTAccessoryMenuArrow);
    if (const WQUYTFeedDocumentSpec* spec = feedSpec(specAt(path))) item->setText(spec->title());
    return item;
}

// The spec's identifier is the key for both the cache and the list of running loads. A row without
// one is neither loaded nor cached.
std::optional<std::string> WQUYTCollectionListSectionHandler::itemIDForIndex(const pf::IndexPath& path) {
    const WQUYTFeedDocumentSpec* spec = feedSpec(specAt(path));
    return spec ? spec->identifier() : std::nullopt;
}

bool WQUYTCollectionListSectionHandler::isItemPlayableAtIndex(const pf::IndexPath& path) {
    auto videos = pf::dynamicCast<WQUYTVideosDocumentSpec>(specAt(path));
    return videos && videos->isPlaylist();
}

bool WQUYTCollectionListSectionHandler::isBeingLoaded(const std::string& itemID) const {
    return std::find(_resultsBeingLoaded.begin(), _resultsBeingLoaded.end(), itemID) != _resultsBeingLoaded.end();
}

// Removing the old entry first keeps one entry per ID and moves a renewed one to the young end.
// With A, B, C, D cached, caching B again gives A, C, D, B and evicts nothing; caching E after
// that drops A.
void WQUYTCollectionListSectionHandler::cache(const std::string& itemID, pf::Ref<WQUYTListCacheItem> item) {
    removeCached(itemID);
    if (_resultsCache.size() >= kCacheLimit) _resultsCache.erase(_resultsCache.begin());
    _resultsCache.emplace_back(itemID, std::move(item));
}

void WQUYTCollectionListSectionHandler::removeCached(const std::string& itemID) {
    std::erase_if(_resultsCache, [&](const auto& entry) { return entry.first == itemID; });
}

pf::Ref<WQUYTListCacheItem> WQUYTCollectionListSectionHandler::_cacheItemForItem(const pf::IndexPath& path) {
    std::optional<std::string> itemID = itemIDForIndex(path);
    if (!itemID) return nullptr;
    for (const auto& [key, item] : _resultsCache) {
        if (key != *itemID) continue;
        if (!item->hasExpired()) return item;
        // Erasing invalidates the loop's references, so the method must return straight after it.
        // The key passed is the local copy, not the string inside the entry being erased.
        removeCached(*itemID);
        return nullptr;
    }
    return nullptr;
}

// Starts loading the row's first page unless a load for the same ID is already running. The result
// is true on every path, so a caller that stores it in its deferred flag waits for the running
// load too.
bool WQUYTCollectionListSectionHandler::_loadResultsForItem(const pf::IndexPath& path) {
    std::optional<std::string> itemID = itemIDForIndex(path);
    if (!itemID || isBeingLoaded(*itemID)) return true;
    pf::Ref<pf::Object> spec = specAt(path);
    pf::Ref<WQUYTDocument> document;
    if (auto videos = pf::dynamicCast<WQUYTVideosDocumentSpec>(spec)) {
        auto made = videos->videosDocument();
        made->setStartIndex(1);
        made->setCount(kPreloadCount);
        document = made;
    } else if (auto collections = pf::dynamicCast<WQUYTCollectionsDocumentSpec>(spec)) {
        auto made = collections->collectionsDocument();
        made->setStartIndex(1);
        made->setCount(kPreloadCount);
        document = made;
    }
    if (!document) return true;
    // The ID travels with the document, because the delegate call brings back only the document
    // and the row may have another path by then.
    document->setMetadataForKey(pf::Value(*itemID), "ItemID");
    // Noted before the load starts, so that even a delegate call made from within loadDocument
    // would find the ID and remove it.
    _resultsBeingLoaded.push_back(*itemID);
    _documentLoader->loadDocument(document);
    return true;
}

// Files the finished load, failed or not, under its item ID. A failure gives an entry without
// results, which a choice of the row reads as an error.
void WQUYTCollectionListSectionHandler::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* document) {
    pf::Value itemID = document->metadataForKey("ItemID");
    if (!itemID.isString()) return;
    // Cleared before the early returns below; an ID left here would make _loadResultsForItem skip
    // that feed from then on.
    std::erase(_resultsBeingLoaded, itemID.stringValue());
    auto aspect = _listDataSourceAspect.strongRef();
    pf::Ref<pf::IndexPath> path = aspect ? aspect->indexForItemID(itemID.stringValue()) : nullptr;
    // Without a path the aspect is gone or no longer lists the ID, and the result is discarded.
    // Past this line the aspect is therefore not null.
    if (!path) return;
    const WQUYTFeedDocumentSpec* spec = feedSpec(specAt(*path));
    auto item = pf::make<WQUYTListCacheItem>();
    if (!document->error()) {
        if (auto* videos = dynamic_cast<WQUYTVideosDocument*>(document))
            item->setResults(WQUYTAssetsInfo::infoFromVideosDocumentTimeStamp(*videos, std::nullopt));
        else if (auto* collections = dynamic_cast<WQUYTCollectionsDocument*>(document))
            item->setResults(WQUYTAssetsInfo::infoFromCollectionsDocumentTimeStamp(*collections, std::nullopt));
    }
    item->setTimeInterval(spec ? spec->refreshInterval() : 0);
    // Must come before the aspect is told, so that a repeated preview or choice finds the entry
    // rather than starting another load.
    cache(itemID.stringValue(), item);
    aspect->resolvePendingActionsForIndex(*path);
}

// Collections rows have no preview. An entry without results returns null without deferring, so
// focusing the row does not retry a failed load while its entry is fresh.
pf::Ref<GXControl> WQUYTCollectionListSectionHandler::previewForIndexDefer(const pf::IndexPath& path, bool* deferred) {
    if (!pf::dynamicCast<WQUYTVideosDocumentSpec>(specAt(path))) return nullptr;
    pf::Ref<WQUYTListCacheItem> entry = _cacheItemForItem(path);
    if (!entry) {
        _loadResultsForItem(path);
        *deferred = true;
        return nullptr;
    }
    auto results = pf::dynamicCast<WQUYTAssetsInfo>(entry->results());
    if (!results) return nullptr;
    GXMediaPreviewControlFactory::AssetList assets;
    for (const auto& asset : results->assets())
        if (auto* media = dynamic_cast<GXMediaAsset*>(asset.get())) assets.emplace_back(asset, media);
    auto factory = GXMediaPreviewControlFactory::factory();
    factory->setShouldDeletterboxArtwork(true);
    return factory->previewControlForAssets(assets);
}

// Decides whether to wait, report or open. Take a feed with a no-content message and nothing
// cached: the first choice loads and defers; a repeated one shows the general error if the load
// failed, the feed's message if the page is empty, and otherwise opens the screen. A feed without
// such a message opens at once, even with nothing cached, unless it is to be played.
bool WQUYTCollectionListSectionHandler::itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action,
                                                                       bool* deferred) {
    pf::Ref<pf::Object> spec = specAt(path);
    const WQUYTFeedDocumentSpec* feed = feedSpec(spec);
    if (!feed) return false;
    auto aspect = _listDataSourceAspect.strongRef();
    pf::Ref<WQUYTListCacheItem> entry = _cacheItemForItem(path);
    std::optional<std::string> noContent = feed->noContentErrorMessage();
    bool play = action == kWQUYTActionPlay || action == 16;
    if (!entry && (noContent || play)) {
        *deferred = _loadResultsForItem(path);
        return false;
    }
    if (entry && !entry->results()) {
        // The preload failed: the next choice tries again.
        if (std::optional<std::string> itemID = itemIDForIndex(path)) removeCached(*itemID);
        if (aspect) aspect->_showError();
        return true;
    }
    auto results = entry ? pf::dynamicCast<WQUYTAssetsInfo>(entry->results()) : nullptr;
    if (noContent && results && results->assets().empty()) {
        if (aspect) aspect->_showErrorWithText(noContent);
        return true;
    }
    // The page of a feed that needs an access token is not handed on: it serves the checks above,
    // but the screen starts with null results.
    _openFeed(spec, feed->requiresAccessToken() ? nullptr : results, play);
    return true;
}

// Picks the screen by the kind of spec; nothing happens when the stack is gone or the spec is of
// neither kind. The play flag goes only to the plain videos menu.
void WQUYTCollectionListSectionHandler::_openFeed(const pf::Ref<pf::Object>& spec, pf::Ref<WQUYTAssetsInfo> results,
                                                  bool play) {
    auto controllerStack = _controllerStack.strongRef();
    if (!controllerStack) return;
    pf::Ref<GXController> screen;
    if (auto videos = pf::dynamicCast<WQUYTVideosDocumentSpec>(spec)) {
        if (videos->sortPreferenceKey()) {
            WQUYTSortableVideosSubMenuController::AssetsInfoDictionary pages;
            // The preload set no time filter, so its page is filed under the unfiltered tab.
            // Without results the dictionary stays empty.
            if (results) pages.emplace("all_time", results);
            screen = WQUYTSortableVideosSubMenuController::controllerWithSpecTimeFilterAssetsInfoDictionary(
                videos, std::nullopt, std::move(pages));
        } else {
            auto menu = WQUYTVideosSubMenuController::controllerWithSpecAssetsInfo(videos, results);
            menu->setPlayWhenPushed(play);
            screen = menu;
        }
    } else if (auto collections = pf::dynamicCast<WQUYTCollectionsDocumentSpec>(spec)) {
        screen = WQUYTVideosCollectionMenuController::controllerWithSpecAssetsInfo(collections, results);
    }
    if (screen) controllerStack->pushController(screen);
}
