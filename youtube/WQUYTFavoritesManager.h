#pragma once

#include "ui/core/foundation/GXSingleton.h"
#include "youtube/WQUYTDocument.h"

#include <map>
#include <optional>
#include <string>

class WQUYTMediaAsset;
namespace pf {
class Notification;
}

// Posted (object: the manager) when a reload of the favourites ends or one is removed.
inline constexpr const char* WQUYTFavoritesUpdatedNotification = "WQUYTFavoritesUpdatedNotification";

// The signed-in account's favourite videos, by identifier, reloaded page by page when stale.
// Main thread.
class WQUYTFavoritesManager final : public GXSingleton<WQUYTFavoritesManager>, public WQUYTDocumentLoaderDelegate {
public:
    static constexpr uint32_t kPageSize = 20;
    using Favorites = std::map<std::string, pf::Ref<WQUYTMediaAsset>>;

    explicit WQUYTFavoritesManager(SingletonKey);
    ~WQUYTFavoritesManager() override;

    bool isDirty() const { return _isDirty; }
    // None until a reload has finished.
    const std::optional<Favorites>& favorites() const { return _favorites; }
    bool isReloading() const { return static_cast<bool>(_documentLoader); }

    // Loads the set afresh when it is stale and an account is signed in; otherwise only posts
    // the update.
    void reload();
    // During a reload: starts it again from the first page. Otherwise forgets the set.
    void markAsDirty();
    // Stops a reload and forgets the set.
    void purge();
    pf::Ref<WQUYTMediaAsset> findAssetWithID(const std::string& assetID) const;
    void removeAssetWithID(const std::string& assetID);

    void documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* document) override;

private:
    void _accountActivity(pf::Notification* notification);
    void loadPage(uint32_t startIndex);
    void post();

    bool _isDirty = true;
    std::optional<Favorites> _favorites;
    std::optional<Favorites> _loadingFavorites;
    pf::Ref<WQUYTDocumentLoader> _documentLoader;
};
