/*
 * Runs one account action for a video and brings the local favourite state in line with the
 * outcome. A subclass starts the post, and the finish callback either ends the document at once
 * or, after a favourite was added, loads the video anew and ends when that second load returns.
 * Favourite changes also go to the shared favourites manager and out as a notification, which lets
 * caches elsewhere drop stale lists.
 */
#include "youtube/WQUYTCommunityFeaturesDocument.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXLog.h"
#include "youtube/WQUYTFavoritesManager.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocument.h"
#include "youtube/WQUYTVideosDocumentSpec.h"

WQUYTCommunityFeaturesDocument::WQUYTCommunityFeaturesDocument(pf::Ref<WQUYTMediaAsset> asset, const char* className)
    : _className(className),
      _asset(std::move(asset)),
      _request(pf::make<YTAuthenticatedAccountPost>(this)),
      _documentLoader(pf::make<WQUYTDocumentLoader>(this)) {}

WQUYTCommunityFeaturesDocument::~WQUYTCommunityFeaturesDocument() {
    _documentLoader->cancelAllDocuments();
    // Detached before the cancel, so the request cannot call into a document being destroyed.
    _request->setDelegate(nullptr);
    _request->cancel();
}

pf::Ref<YTVideo> WQUYTCommunityFeaturesDocument::video() const { return _asset ? _asset->ytVideo() : nullptr; }

// Takes the service's short ID when the asset has its video, otherwise the asset's own ID.
void WQUYTMarkFavoriteDocument::_loadRequest() {
    auto shown = video();
    request()->addVideoToFavorites(shown ? shown->shortID() : asset()->assetID().value_or(""));
}

void WQUYTCommunityFeaturesDocument::YTAuthenticatedAccountPostDidFinishWithTypeError(YTAuthenticatedAccountPost*,
                                                                                       int32_t type,
                                                                                       const pf::Ref<pf::Error>& error) {
    // Observers and listeners called below may drop the last outside reference; this one keeps the
    // document alive until the method returns.
    pf::Ref<WQUYTCommunityFeaturesDocument> keep(this);
    bool favorite = type == kYTAccountPostTypeFavoriteAdded || type == kYTAccountPostTypeFavoriteRemoved;
    auto favorites = WQUYTFavoritesManager::sharedInstance();
    if (error) {
        _KRXLog(3, "YOUTUBE", "error on load in %@: %@", _className, error);
        // The service kept its set as it was, so the local one stays too; the next list reloads it.
        if (favorite) favorites->markAsDirty();
        return _requesteLoadedWithError(error);
    }
    // Ratings and complaints change no local state and are done here.
    if (!favorite) return _requesteLoadedWithError(nullptr);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(YTFavoriteWasChangedNotification, this);
    if (type == kYTAccountPostTypeFavoriteAdded) {
        // The new favourite is not put into the local set directly: the set is marked dirty, and
        // the fetch below gets the video from the service. Returning without ending keeps the
        // document loading until then.
        favorites->markAsDirty();
        auto id = _asset->assetID();
        auto fetch = WQUYTVideosDocumentSpec::fetchDocumentSpecWithAssetIDs({id.value_or("")})->videosDocument();
        _documentLoader->loadDocument(fetch);
        return;
    }
    // A removal needs no fetch, as dropping the ID and clearing the flag cover it.
    if (auto id = _asset->assetID()) favorites->removeAssetWithID(*id);
    _asset->setIsFavorite(false);
    _requesteLoadedWithError(nullptr);
}

void WQUYTCommunityFeaturesDocument::documentLoaderDidLoadDocument(WQUYTDocumentLoader*, WQUYTDocument* loaded) {
    auto* fetched = dynamic_cast<WQUYTVideosDocument*>(loaded);
    if (!fetched) return;
    if (!fetched->error()) {
        const auto& videos = fetched->videos();
        pf::Ref<WQUYTMediaAsset> first = videos.empty() ? nullptr : videos.front();
        // An empty reply clears the flag; otherwise the first fetched video decides it.
        _asset->setIsFavorite(first && first->isFavorite());
        if (first) _asset->setObjectForKey(first->objectForKey("ytVideo"), "ytVideo");
    } else {
        _KRXLog(3, "YOUTUBE", "error while updating asset in %@: %@", _className, fetched->error());
    }
    // A failed refresh still ends without an error, because the favourite itself was already
    // added.
    _requesteLoadedWithError(nullptr);
}
