/*
 * Loads one page of videos for a spec and turns the service's videos into the channel's assets.
 * _loadRequest picks the search call from the spec's type or class, and the answer arrives through
 * the two searchRequest methods. Received videos are evaluated at once, or parked until a stale
 * favourites set has been reloaded. Either way the load ends in _requesteLoadedWithError, where
 * null means success, and the results must be stored before that call.
 */
#include "youtube/WQUYTVideosDocument.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXStoreFront.h"
#include "youtube/ErrorYTAdditions.h"
#include "youtube/WQUYTFavoritesManager.h"
#include "youtube/WQUYTMediaAsset.h"
#include "youtube/WQUYTVideosDocumentSpec.h"
#include "youtube/YTAccountManager.h"

namespace {

constexpr int32_t kFullProfile = 8;
constexpr int32_t kSmallProfile = 3;

// The service's count as the document's signed total, kept in range.
int32_t clampedTotal(int64_t total) { return int32_t(std::clamp<int64_t>(total, 0, INT32_MAX)); }

}  // namespace

pf::Ref<WQUYTMediaAsset> WQUYTMediaAssetWithVideo(const pf::Ref<YTVideo>& video, bool restricted) {
    if (!video) return nullptr;
    // The full profile is preferred and the small one is the fallback. The chosen reference
    // supplies both the media URL and the duration, so the two belong to the same rendition.
    auto reference = video->videoReferenceForProfile(kFullProfile);
    if (!reference) reference = video->videoReferenceForProfile(kSmallProfile);
    if (!reference) return nullptr;
    auto asset = pf::make<WQUYTMediaAsset>();
    asset->setObjectForKey(video->shortID(), "id");
    asset->setObjectForKey(video->title(), "title");
    asset->setObjectForKey(video->author(), "name");
    // Without a date the key is left out rather than set to an empty value.
    if (auto added = video->dateAdded()) asset->setObjectForKey(*added, "published");
    asset->setObjectForKey(reference->contentURL().absoluteString(), "mediaURL");
    asset->setObjectForKey(std::to_string(reference->duration()), "duration");
    if (video->thumbnailURL()) {
        asset->setObjectForKey(video->thumbnailURL().absoluteString(), "thumbnailURL");
        asset->setObjectForKey(video->thumbnailURL().absoluteString(), "previewURL");
    }
    asset->setObjectForKey(std::to_string(video->numberOfViews()), "viewCount");
    asset->setObjectForKey(video->videoDescription(), "description");
    asset->setObjectForKey(video->tagsString(), "keywords");
    if (!video->category().empty()) asset->setObjectForKey(video->category(), "category");
    asset->setObjectForKey(restricted, "inappropriate");
    // The service's own video travels with the asset, since a request for related videos needs it
    // and not just its ID.
    asset->setObjectForKey(pf::Value(pf::Ref<pf::Object>(video)), "ytVideo");
    return asset;
}

WQUYTVideosDocument::WQUYTVideosDocument(pf::Ref<WQUYTVideosDocumentSpec> spec)
    : _spec(std::move(spec)), _request(pf::make<YTSearchRequest>()) {}

WQUYTVideosDocument::~WQUYTVideosDocument() {
    // The delegate is cleared before cancelling, so that the request cannot call back into an
    // object that is being destroyed.
    _request->setDelegate(nullptr);
    _request->cancel();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void WQUYTVideosDocument::_loadRequest() {
    YTSearchRequest::Delegate self(this);
    YTSearchRequest& r = *_request;
    // The feeds listed here need nothing but their type. Without a spec, neither the switch nor
    // the casts below match and the load ends in the error, so the methods that handle received
    // videos can use _spec unchecked.
    switch (_spec ? _spec->type() : -1) {
    case WQUYTFeedTypeFeatured:
        return r.searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
            kStandardFeedTypeRecentlyFeatured, _startIndex, _count, _timeFilter, self);
    case WQUYTFeedTypeMostViewed:
        return r.searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
            kStandardFeedTypeMostViewed, _startIndex, _count, _timeFilter, self);
    case WQUYTFeedTypeMostRecent:
        return r.searchForRecentVideosStartingAtIndexMaxResultsWithDelegate(_startIndex, _count, self);
    case WQUYTFeedTypeTopRated:
        return r.searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
            kStandardFeedTypeTopRated, _startIndex, _count, _timeFilter, self);
    case WQUYTFeedTypeFavorites:
        return r.searchForFavoriteVideosStartingAtIndexMaxResultsWithDelegate(_startIndex, _count, self);
    case WQUYTFeedTypeMyVideos:
        return r.searchForMyVideosStartingAtIndexMaxResultsWithDelegate(_startIndex, _count, self);
    case WQUYTFeedTypeWatchLater:
        return r.searchForVideosFromWatchLaterPlaylistStartingAtIndexMaxResultsWithDelegate(_startIndex, _count, self);
    }
    // The typed feeds read the field of their own spec class.
    if (auto* collection = dynamic_cast<WQUYTVideoCollectionDocumentSpec*>(_spec.get())) {
        if (collection->type() == WQUYTFeedTypePlaylist)
            return r.searchForVideosWithFeedURLBaseStartingAtIndexMaxResultsWithTimeQualifierWithFormatFilterAuthenticationRequiredWithDelegate(
                collection->feedURL(), _startIndex, 0, _timeFilter, 1, collection->requiresAccessToken(), self);
        if (collection->type() == WQUYTFeedTypeSubscription)
            return r.searchForVideosByAuthorStartingAtIndexMaxResultsWithDelegate(collection->feedURL(), _startIndex, 0, self);
    } else if (auto* search = dynamic_cast<WQUYTVideoSearchDocumentSpec*>(_spec.get())) {
        return r.searchForVideosMatchingStringStartingAtIndexMaxResultsWithDelegate(search->searchTerm(), _startIndex,
                                                                                    _count, self);
    } else if (auto* author = dynamic_cast<WQUYTByAuthorDocumentSpec*>(_spec.get())) {
        return r.searchForVideosByAuthorStartingAtIndexMaxResultsWithDelegate(author->authorName(), _startIndex, 0, self);
    } else if (auto* related = dynamic_cast<WQUYTRelatedDocumentSpec*>(_spec.get())) {
        // A related spec without an asset, or whose asset carries no service video, sends no
        // request and falls through to the error.
        if (related->asset() && related->asset()->ytVideo())
            return r.searchForVideosRelatedToVideoStartingAtIndexMaxResultsWithDelegate(related->asset()->ytVideo(),
                                                                                        _startIndex, 0, self);
    } else if (auto* fetch = dynamic_cast<WQUYTVideoFetchDocumentSpec*>(_spec.get())) {
        // Fetching by ID ignores paging: neither the start index nor the count is passed on.
        return r.searchForVideosWithIDsWithDelegate(fetch->assetIDs(), self);
    }
    // A document no request fits would otherwise never end.
    _requesteLoadedWithError(ytErrorWithCodeLocalizedDescription(kYTErrorCodeRefused, std::nullopt));
}

// Ends both kinds of waiting, for the service and for the favourites; otherwise a later favourites
// update would still complete the cancelled load.
void WQUYTVideosDocument::_cancelLoad() {
    _request->cancel();
    stopWaitingForFavorites();
}

// Also drops the parked videos, so a caller that still wants them must move them out first.
void WQUYTVideosDocument::stopWaitingForFavorites() {
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(
        this, WQUYTFavoritesUpdatedNotification, WQUYTFavoritesManager::sharedInstance().get());
    _videosPendingEvaluation.reset();
}

void WQUYTVideosDocument::searchRequestReceivedVideosStartIndexVideosRemaining(
    YTSearchRequest*, const std::vector<pf::Ref<YTVideo>>& videos, uint32_t, uint32_t videosRemaining) {
    // The total is what lies before this page, plus the page, plus what remains. While more
    // remain, the page counts as full: start 1, count 20 and 30 remaining give 30 + 1 + 20 - 1 =
    // 50. On the last page the videos received are counted: start 41 with 10 videos gives 0 + 41 +
    // 10 - 1 = 50.
    int64_t received = videosRemaining != 0 ? int64_t(_count) : int64_t(videos.size());
    _totalVideos = clampedTotal(int64_t(videosRemaining) + _startIndex + received - 1);
    auto favorites = WQUYTFavoritesManager::sharedInstance();
    // Evaluation looks each video up in the favourites set, so a stale set is reloaded first. The
    // favourites feed does not wait, because it marks its videos as favourites by itself.
    if (favorites->isDirty() && _spec->type() != WQUYTFeedTypeFavorites) {
        _videosPendingEvaluation = videos;
        // Videos are parked and the observer added before the reload starts, so that an update
        // posted during the reload itself is not missed.
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &WQUYTVideosDocument::_favoritesUpdated, WQUYTFavoritesUpdatedNotification, favorites.get());
        favorites->reload();
        return;
    }
    _videos = _evaluateVideos(videos);
    _requesteLoadedWithError(nullptr);
}

void WQUYTVideosDocument::_favoritesUpdated(pf::Notification*) {
    if (!_videosPendingEvaluation) return;
    // Taken out before stopWaitingForFavorites resets the optional that holds them.
    auto pending = std::move(*_videosPendingEvaluation);
    stopWaitingForFavorites();
    _videos = _evaluateVideos(pending);
    _requesteLoadedWithError(nullptr);
}

// Leaves _videos and _totalVideos as they were.
void WQUYTVideosDocument::searchRequestDidFailWithError(YTSearchRequest*, const pf::Ref<pf::Error>& error) {
    _requesteLoadedWithError(error);
}

bool WQUYTVideosDocument::_isYTVideoRestricted(const YTVideo& video) {
    const auto& restricted = video.restrictedCountries();
    if (!restricted) return false;
    if (*restricted == "all") return true;
    std::string country = KRXStoreFront::sharedInstance()->countryCode();
    // The country code may stand anywhere in the text: "DE FR" restricts a box in FR. An empty
    // code would be found in every text, so it is ruled out first and an unknown country counts as
    // unrestricted.
    return !country.empty() && restricted->find(country) != std::string::npos;
}

// Keeps the service's order but may return fewer assets than videos. _totalVideos is worked out
// before this filtering, so it still counts the videos dropped here.
std::vector<pf::Ref<WQUYTMediaAsset>> WQUYTVideosDocument::_evaluateVideos(const std::vector<pf::Ref<YTVideo>>& videos) const {
    std::vector<pf::Ref<WQUYTMediaAsset>> assets;
    auto favorites = WQUYTFavoritesManager::sharedInstance();
    bool favoritesFeed = _spec->type() == WQUYTFeedTypeFavorites;
    for (const auto& video : videos) {
        bool restricted = _isYTVideoRestricted(*video);
        if (restricted && !YTAccountManager::currentAccountAllowsInappropriate()) continue;
        // Tests the same two profiles as WQUYTMediaAssetWithVideo, which therefore cannot return
        // null below, where its result is used unchecked. Change both together.
        if (!video->videoReferenceForProfile(kFullProfile) && !video->videoReferenceForProfile(kSmallProfile)) continue;
        auto favorite = favorites->findAssetWithID(video->shortID());
        if (favoritesFeed) {
            // A video in the favourites feed that an up-to-date set does not know shows that the
            // set has fallen behind. Marking it dirty makes the next document of another feed
            // reload it.
            if (!favorites->isDirty() && !favorite) favorites->markAsDirty();
        } else if (favorite) {
            // Other feeds reuse the asset from the favourites set instead of making a second one
            // for the same video.
            assets.push_back(favorite);
            continue;
        }
        auto asset = WQUYTMediaAssetWithVideo(video, restricted);
        // Outside the favourites feed this line is reached only by videos not found in the set, so
        // false is right there.
        asset->setIsFavorite(favoritesFeed);
        assets.push_back(asset);
    }
    return assets;
}
