/*
 * Loads a favourite's latest-content page and hands the page's first item to the favourite as its
 * latest season. perform() starts the load, _catalogControlRequestProcessed() sorts the answer and
 * may add a round of purchase checks, and _finalizePageRefresh() updates the favourite and reports
 * the task finished. The held document tells the current answer from a late one, and _stopped does
 * the same for the purchase checks. The static update works without a task and compares episodes
 * and artwork with what the favourite holds before replacing them.
 */
#include "store/catalog/KRXStoreFavoriteRefreshTask.h"

#include "merchants/GXMerchant.h"
#include "merchants/KRXURLDocument.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "podcasts/favorites/KRXFavoritesManager.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

#include <tuple>

namespace {

// The query is left out because it may carry identity that has no place in a log.
std::string loggedURL(const pf::URL& url) { return url.scheme() + "://" + url.host() + url.path(); }

// Compares place by place, so the same episodes in another order count as a change. Podcast URL
// and media type are not part of the key: a page that differs only in those keeps the old list.
bool sameEpisodes(const std::vector<pf::Ref<pf::Object>>& kept,
                  const std::vector<pf::Ref<KRXEpisodeBlueDotParameters>>& found) {
    if (kept.size() != found.size()) return false;
    for (size_t i = 0; i < kept.size(); ++i) {
        auto old = pf::dynamicCast<KRXEpisodeBlueDotParameters>(kept[i]);
        const auto& now = found[i];
        // A kept object of another type cannot be compared, so the whole list counts as changed
        // and gets replaced.
        if (!old) return false;
        auto key = [](const KRXEpisodeBlueDotParameters& p) {
            return std::make_tuple(p.itemID(), p.releaseDate().timeIntervalSinceReferenceDate(), p.durationHD(),
                                   p.durationSD(), p.hasBeenPurchased(), p.podcastGUID());
        };
        if (key(*old) != key(*now)) return false;
    }
    return true;
}

// The newer-style link wins when it is a dictionary; otherwise the plain one is used, whatever its
// type. The result refers into `item` and must not outlive it.
const pf::Value& favoriteLinkOf(const pf::Value& item) {
    if (item["krx-favorite-link-20"].isDictionary()) return item["krx-favorite-link-20"];
    return item["krx-favorite-link"];
}

}  // namespace

std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> KRXEpisodeBlueDotParametersFromPage(const pf::Value& page) {
    std::vector<pf::Ref<KRXEpisodeBlueDotParameters>> params;
    for (const pf::Value& item : page["items"].arrayValue())
        if (auto episode = KRXEpisodeBlueDotParameters::episodeBlueDotParametersFromItemDictionary(item))
            params.push_back(std::move(episode));
    return params;
}

std::optional<pf::Date> KRXLatestReleaseDateOfItems(const std::vector<pf::Ref<KRXEpisodeBlueDotParameters>>& items) {
    std::optional<pf::Date> latest;
    for (const auto& item : items) {
        // An episode without a date carries the reference date itself.
        const pf::Date date = item->releaseDate();
        // Zero means "no date" here, so it must not win over a real one. Dates of 0, -50 and 100
        // give 100; 0 and -50 give -50, since a release before the reference date still counts.
        if (date.timeIntervalSinceReferenceDate() == 0) continue;
        if (!latest || date.timeIntervalSinceReferenceDate() > latest->timeIntervalSinceReferenceDate()) latest = date;
    }
    return latest;
}

KRXStoreFavoriteRefreshTask::KRXStoreFavoriteRefreshTask(pf::Ref<KRXStoreFavorite> favorite)
    : KRXBackgroundTask(0, 0, 0, true), _favorite(std::move(favorite)) {}

KRXStoreFavoriteRefreshTask::~KRXStoreFavoriteRefreshTask() = default;

bool KRXStoreFavoriteRefreshTask::perform() {
    // A call while a page is being handled, or after stop() or the end of the refresh, starts
    // nothing.
    if (_curDocumentBeingFetched || !_favorite) return true;
    const pf::URL url = pf::URL::URLWithString(_favorite->latestContentURLString().value_or(""));
    // The page is the store's and may carry identity and purchases, so it comes over https only.
    if (url.scheme() != "https") {
        _KRXForceLog(3, "GXLog", "Favorite refresh URL refused: %@", loggedURL(url));
        // Finishing can drop the last outside reference to the task while perform() is still
        // running. A favourite without a content URL also comes through here, as an empty string
        // has no https scheme.
        pf::Ref<KRXStoreFavoriteRefreshTask> protectedThis(this);
        _finalizePageRefresh(pf::Value());
        return true;
    }
    auto document = KRXURLDocument::documentWithRequestPropertiesForMerchant(pf::make<QVURLRequestProperties>(url),
                                                                            GXMerchant::lmrs());
    document->setShouldCompleteOnMainThread(true);
    // Held before the load starts, because the completion block accepts only the document stored
    // here.
    _curDocumentBeingFetched = document;
    pf::Weak<KRXStoreFavoriteRefreshTask> weakThis(this);
    pf::Weak<KRXURLDocument> weakDocument(document.get());
    document->loadWithReponseBlock([weakThis, weakDocument] {
        auto self = weakThis.strongRef();
        auto loaded = weakDocument.strongRef();
        if (self && loaded && loaded == self->_curDocumentBeingFetched) self->_catalogControlRequestProcessed(loaded);
    });
    return true;
}

void KRXStoreFavoriteRefreshTask::stop() {
    // The purchase checks are not cancelled, so this flag is what keeps their completion from
    // finishing the task. The page document is cleared before its cancel() call, so a completion
    // set off by cancelling no longer matches, and with the favourite dropped nothing more is
    // reported to it.
    _stopped = true;
    if (auto document = std::exchange(_curDocumentBeingFetched, nullptr)) document->cancel();
    _favorite = nullptr;
    KRXBackgroundTask::stop();
}

void KRXStoreFavoriteRefreshTask::_catalogControlRequestProcessed(const pf::Ref<KRXURLDocument>& document) {
    pf::Value plist = document->propertyList();
    const pf::URL requested = document->URLRequest().url();
    if (!plist.isDictionary()) {
        _KRXLog(3, kKRXSystemLog, "MusicStoreCatalogAgent: unable to serialize plist from feed: Received %d bytes. URL Requested: %@",
                static_cast<int>(document->content().size()), loggedURL(requested));
        _finalizePageRefresh(pf::Value());
        return;
    }
    pf::Value page = plist;
    // The request's URL travels inside the page, so the catalog agent's calls below receive it
    // together with the content.
    if (!requested.absoluteString().empty()) page.setObjectForKey(requested.absoluteString(), "music.store.request.url");
    pf::URL redirect;
    if (!KRXMusicStoreCatalogAgent::storeVersionIsCompatibileForPageDictionaryRedirectURL(page, &redirect)) {
        if (!redirect.absoluteString().empty()) _KRXLog(3, "GXLog", "statusCode == 2000");
        // An incompatible page still goes to the end step whole, so a season it carries under
        // "items" is used. The same holds for a page with a non-zero status code below.
        _finalizePageRefresh(page);
        return;
    }
    (void)KRXMusicStoreCatalogAgent::sendPingForItem(page);
    if (page["status-code"].intValue() != 0) {
        _finalizePageRefresh(page);
        return;
    }
    std::vector<pf::Ref<KRXURLDocument>> checks;
    for (auto& request : KRXMusicStoreCatalogAgent::checkForPurchasesRequestsForPageDictionary(page)) {
        auto check = KRXURLDocument::documentWithRequestPropertiesForMerchant(request, GXMerchant::lmrs());
        check->setShouldCompleteOnMainThread(true);
        checks.push_back(check);
    }
    if (checks.empty()) {
        _finalizePageRefresh(page);
        return;
    }
    // Both blocks work on this one page and outlive the function. Each check adds its purchases to
    // it, and the last block passes on the sum. _curDocumentBeingFetched stays set meanwhile, so
    // perform() starts no second load.
    auto shared = std::make_shared<pf::Value>(page);
    pf::Weak<KRXStoreFavoriteRefreshTask> weakThis(this);
    KRXURLDocument::loadDocumentsForEachResponseCompletionHandler(
        checks,
        [shared](KRXURLDocument& check) {
            KRXMusicStoreCatalogAgent::augmentPageDictionaryWithPurchasesPurchaseCheckResponseAddAllOffers(
                *shared, check.propertyList(), false);
        },
        [weakThis, shared] {
            if (auto self = weakThis.strongRef(); self && !self->_stopped) self->_finalizePageRefresh(*shared);
        });
}

void KRXStoreFavoriteRefreshTask::_finalizePageRefresh(const pf::Value& page) {
    pf::Ref<KRXStoreFavoriteRefreshTask> protectedThis(this);
    // The local reference keeps the favourite alive through the calls below after the member is
    // cleared. A second call finds no favourite and returns, so the end is reported once.
    pf::Ref<KRXStoreFavorite> favorite = _favorite;
    _curDocumentBeingFetched = nullptr;
    if (!favorite) return;
    // The update comes before the end of the attempt is announced, so whoever reacts to the end
    // already finds the new season.
    if (page.isDictionary() && page["items"].count() > 0) favorite->updateWithPageDictionaryFromLatestSeason(page["items"][0]);
    favorite->didCompleteRefreshStoreDataAttempt();
    _favorite = nullptr;
    KRXBackgroundTask::performFinishedForTask(this);
}

void KRXStoreFavoriteRefreshTask::updateFavoriteWithLatestSeason(KRXStoreFavorite& favorite, const pf::Value& season) {
    // Observers of the notification below may let go of the favourite while it is still in use
    // here.
    pf::Ref<KRXStoreFavorite> protectedFavorite(&favorite);
    const pf::Value prepared = KRXEpisodeBlueDotParameters::itemDictionaryPreparedForBlueDots(season);
    const auto params = KRXEpisodeBlueDotParametersFromPage(prepared);
    bool changed = false;
    // The two flags differ on purpose: `changed` tells observers, `save` asks for the favourites
    // to be written. A new episode list alone sets only `changed`, and a new latest-season ID
    // alone sets neither.
    bool save = false;
    if (!sameEpisodes(favorite.episodeBlueDotParametersForLatestSeason(), params)) {
        favorite.setEpisodeBlueDotParametersForLatestSeason(std::vector<pf::Ref<pf::Object>>(params.begin(), params.end()));
        changed = true;
    }
    if (!favorite.autoBlueDotStartDate()) {
        // Episodes already out when the user added the show get no automatic marks.
        favorite.setAutoBlueDotStartDate(KRXLatestReleaseDateOfItems(params));
        changed = save = true;
    }
    if (season["type"].stringValue() == "tv-season") {
        if (season["item-id"].isNumber()) favorite.setLatestSeasonID(season["item-id"].intValue());
        // A season that carries "track-count" does not begin the followed set, but it can join one
        // that has entries. With {7} followed, season 9 marked as latest gives {7, 9}; seeing 9
        // again changes nothing.
        const bool skip = season.containsKey("track-count") && favorite.autoBlueDotSeasons().empty();
        if (season["latest-season"].boolValue() && !skip && season["item-id"].isNumber()) {
            std::set<int64_t> seasons = favorite.autoBlueDotSeasons();
            // Only a season not yet followed is news.
            if (seasons.insert(season["item-id"].intValue()).second) {
                favorite.setAutoBlueDotSeasons(std::move(seasons));
                changed = save = true;
            }
        }
    }
    const pf::Value& link = favoriteLinkOf(season);
    const pf::Value& artwork = link["artwork-urls"];
    // Only the first entry of the artwork list is compared and kept. Its "url" may be missing
    // while the dictionary is still stored.
    if (artwork.isArray() && artwork.count() > 0 && artwork[0].isDictionary() &&
        artwork[0] != favorite.multiResolutionArtworkURLs()) {
        favorite.setArtwork(artwork[0]["url"].isString() ? std::optional<std::string>(artwork[0]["url"].stringValue()) : std::nullopt,
                            artwork[0]);
        changed = save = true;
    }
    const pf::Value& thumbnail = link["thumbnail-artwork"];
    if (thumbnail.isDictionary() && thumbnail != favorite.multiResolutionThumbnailArtworkURLs()) {
        favorite.setThumbnailArtwork(thumbnail["url"].isString() ? std::optional<std::string>(thumbnail["url"].stringValue()) : std::nullopt,
                                     thumbnail);
        changed = save = true;
    }
    if (changed)
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXStoreFavoriteItemsChangedNotification, &favorite);
    if (save)
        if (auto manager = KRXFavoritesManager::sharedInstance()) manager->setNeedsSave();
}
