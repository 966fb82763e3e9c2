/*
 * Gathers the favourites page by page into a working set and swaps it in when the last page has
 * come, so readers see the former set or none during a reload, not a half-filled one. The loader
 * exists only while a reload runs and so marks one as in progress. The dirty flag decides whether
 * reload fetches or merely posts the update. Activity on the channel's account marks the set
 * dirty.
 */
#include "youtube/WQUYTFavoritesManager.h"

#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/YTAccountManager.h"

WQUYTFavoritesManager::WQUYTFavoritesManager(SingletonKey) {
    // Any sender: the channel's manager may be registered after the set is first used.
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &WQUYTFavoritesManager::_accountActivity, kGXAuthenticationManagerAccountActivityNotification, nullptr);
}

WQUYTFavoritesManager::~WQUYTFavoritesManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_documentLoader) _documentLoader->cancelAllDocuments();
}

void WQUYTFavoritesManager::_accountActivity(pf::Notification* notification) {
    auto channel = GXAuthenticationManager::managerForAccountType(GXAccountType::youTube().get());
    if (!channel || notification->object() != channel.get()) return;
    // A missing key reads as -1, so only an activity value that is present and 0 makes the set
    // stale.
    if (notification->userInfo()[kGXAuthenticationManagerAccountActivityKey].intValue(-1) == 0) markAsDirty();
}

void WQUYTFavoritesManager::post() {
    // Observers run during the post and may drop the last reference to the manager.
    pf::Ref<WQUYTFavoritesManager> keep(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(WQUYTFavoritesUpdatedNotification, this);
}

void WQUYTFavoritesManager::reload() {
    // Callers get the notification even when there is nothing to fetch, so they can wait for it in
    // either case.
    if (!YTAccountManager::loggedIn() || !_isDirty) return post();
    // A running reload will post when it ends; a second one would mix its pages into the same
    // working set.
    if (_documentLoader) return;
    _documentLoader = pf::make<WQUYTDocumentLoader>(this);
    _loadingFavorites = Favorites();
    loadPage(1);
}

void WQUYTFavoritesManager::loadPage(uint32_t startIndex) {
    auto document = WQUYTVideosDocumentSpec::videosDocumentSpecForType(WQUYTFeedTypeFavorites)->videosDocument();
    document->setStartIndex(startIndex);
    document->setCount(kPageSize);
    _documentLoader->loadDocument(document);
}

void WQUYTFavoritesManager::documentLoaderDidLoadDocument(WQUYTDocumentLoader* loader, WQUYTDocument* loaded) {
    auto* document = dynamic_cast<WQUYTVideosDocument*>(loaded);
    // Answers from a loader that has since been replaced or dropped must not touch the current
    // working set.
    if (loader != _documentLoader.get() || !document || !_loadingFavorites) return;
    if (!document->error()) {
        // Keyed by identifier, so a video that turns up on two pages is held once, in its later
        // form.
        for (const auto& asset : document->videos())
            if (auto id = asset->assetID()) (*_loadingFavorites)[*id] = asset;
        // Start indexes count from 1. With a count of 20 and 45 videos in total, the pages start
        // at 1, 21 and 41: 20 and 40 are below 45, while 41 + 20 - 1 = 60 ends the reload. The sum
        // is taken in 64 bits so it cannot wrap.
        if (int64_t(document->startIndex()) + document->count() - 1 < document->totalVideos())
            return loadPage(document->startIndex() + document->count());
    } else {
        _KRXLog(3, "YOUTUBE", "error while fetching favorites: %@", document->error());
    }
    _favorites = std::move(_loadingFavorites);
    _loadingFavorites.reset();
    _isDirty = false;
    // The loader is in the middle of handing this document over; it goes once that is done.
    pf::Ref<WQUYTDocumentLoader> finished = std::move(_documentLoader);
    _documentLoader = nullptr;
    post();
}

void WQUYTFavoritesManager::markAsDirty() {
    if (_documentLoader) {
        _documentLoader->cancelAllDocuments();
        // The loader has to be gone and the flag set before reload is called, or it would return
        // early without starting again.
        _documentLoader = nullptr;
        _loadingFavorites.reset();
        _isDirty = true;
        reload();
        return;
    }
    if (_isDirty) return;
    _favorites.reset();
    _isDirty = true;
}

// Unlike markAsDirty, this neither restarts a running reload nor posts an update.
void WQUYTFavoritesManager::purge() {
    if (_documentLoader) _documentLoader->cancelAllDocuments();
    _documentLoader = nullptr;
    _loadingFavorites.reset();
    _favorites.reset();
    _isDirty = true;
}

pf::Ref<WQUYTMediaAsset> WQUYTFavoritesManager::findAssetWithID(const std::string& assetID) const {
    if (!_favorites) return nullptr;
    auto found = _favorites->find(assetID);
    return found == _favorites->end() ? nullptr : found->second;
}

void WQUYTFavoritesManager::removeAssetWithID(const std::string& assetID) {
    // An unknown identifier changes nothing and posts nothing.
    if (!_favorites || !_favorites->count(assetID)) return;
    Favorites copy = *_favorites;
    copy.erase(assetID);
    _favorites = std::move(copy);
    post();
}
