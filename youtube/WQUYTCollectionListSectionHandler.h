#pragma once

#include "platform/base/Object.h"
#include "youtube/WQUYTDocument.h"
#include "youtube/WQUYTListSection.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class GXControllerStack;
class WQUYTFeedDocumentSpec;
class WQUYTListCacheItem;
class WQUYTAssetsInfo;
class WQUYTListDataSourceAspect;

// The rows that stand for whole feeds (the root's, the account screen's, a collection's): each
// shows its spec's title, preloads the feed's first page when focused so that choosing it opens at
// once, and keeps the last few results, each for its spec's refresh interval. Any favourite added
// or removed anywhere empties the cache. Main thread.
class WQUYTCollectionListSectionHandler final : public pf::Object,
                                                public WQUYTListSectionHandling,
                                                public WQUYTDocumentLoaderDelegate {
public:
    static constexpr size_t kCacheLimit = 4;
    static constexpr uint32_t kPreloadCount = 20;

    WQUYTCollectionListSectionHandler(const pf::Ref<WQUYTListDataSourceAspect>& aspect,
                                      const pf::Ref<GXControllerStack>& controllerStack);
    ~WQUYTCollectionListSectionHandler() override;

    pf::Ref<GXControl> itemForIndex(const pf::IndexPath& path) override;
    bool itemSelectedAtIndexActionDefer(const pf::IndexPath& path, int32_t action, bool* deferred) override;
    std::optional<std::string> itemIDForIndex(const pf::IndexPath& path) override;
    pf::Ref<GXControl> previewForIndexDefer(const pf::IndexPath& path, bool* deferred) override;
    bool isItemPlayableAtIndex(const pf::IndexPath& path) override;
    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

    // The fresh cache entry of the row; an expired one is dropped.
    pf::Ref<WQUYTListCacheItem> _cacheItemForItem(const pf::IndexPath& path);
    bool _loadResultsForItem(const pf::IndexPath& path);
    bool isBeingLoaded(const std::string& itemID) const;
    size_t cachedCount() const { return _resultsCache.size(); }

private:
    pf::Ref<pf::Object> specAt(const pf::IndexPath& path) const;
    static const WQUYTFeedDocumentSpec* feedSpec(const pf::Ref<pf::Object>& object);
    // Pushes the feed's own screen, with the first page when it may be reused.
    void _openFeed(const pf::Ref<pf::Object>& spec, pf::Ref<WQUYTAssetsInfo> results, bool play);
    void cache(const std::string& itemID, pf::Ref<WQUYTListCacheItem> item);
    void removeCached(const std::string& itemID);

    pf::Weak<WQUYTListDataSourceAspect> _listDataSourceAspect;
    pf::Weak<GXControllerStack> _controllerStack;
    // Oldest first; the oldest goes when a fifth feed is cached.
    std::vector<std::pair<std::string, pf::Ref<WQUYTListCacheItem>>> _resultsCache;
    std::vector<std::string> _resultsBeingLoaded;
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
    pf::Ref<pf::Object> _favoritesObserver;
};
