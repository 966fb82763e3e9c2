/*
 * Serves the list pages' watched marks by turning their numeric episode rows into the string ids
 * and the TV-show type that the store's show records use. States come from KRXBlueDotUtilities,
 * while marks and fetches go to KRXMusicStoreShowInfo. Pages reach the object through the
 * interface's shared slot, so install() has to run before them.
 */
#include "store/catalog/KRXListWatchedMarks.h"

#include "media/model/GXMediaType.h"
#include "merchants/GXMerchant.h"
#include "store/catalog/KRXBlueDotUtilities.h"
#include "store/catalog/KRXEpisodeBlueDotParameters.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "store/catalog/KRXMusicStoreShowInfo.h"

#include <string>

namespace {

// A bought TV episode, both its lengths the row's duration.
pf::Ref<KRXEpisodeBlueDotParameters> parametersOf(const KRXListWatchedMarksInterface::Episode& episode) {
    auto parameters = pf::make<KRXEpisodeBlueDotParameters>();
    parameters->setMediaType(GXMediaType::TVShow());
    parameters->setItemID(std::to_string(episode.itemID));
    parameters->setDurationHD(episode.duration);
    parameters->setDurationSD(episode.duration);
    // With this set and no favourite passed, no episode is new by its date: state 1 needs a
    // part-played bookmark and state 2 an explicit unwatched mark.
    parameters->setHasBeenPurchased(true);
    return parameters;
}

}  // namespace

void KRXListWatchedMarks::install() {
    static KRXListWatchedMarks marks;
    KRXListWatchedMarksInterface::setShared(&marks);
}

bool KRXListWatchedMarks::isStoreMerchant(const GXMerchant* merchant) {
    // Without the null test, a null merchant would match whenever lmrs() gave null.
    return merchant && merchant == GXMerchant::lmrs().get();
}

int KRXListWatchedMarks::watchedStateForEpisode(const Episode& episode) {
    return int(KRXBlueDotUtilities::watchedStateForEpisodeWithSeasonIDWithStoreFavorite(parametersOf(episode),
                                                                                       std::nullopt, nullptr));
}

void KRXListWatchedMarks::fetchShowInfo(const std::vector<int64_t>& itemIDs, double timeout) {
    std::vector<std::string> ids;
    for (int64_t id : itemIDs) ids.push_back(std::to_string(id));
    KRXMusicStoreShowInfo::fetchRemoteShowInfoForIDsOfTypeTimeoutHandler(ids, GXMediaType::TVShow(), timeout, nullptr);
}

void KRXListWatchedMarks::markEpisodes(const std::vector<Episode>& episodes, bool watched,
                                       std::function<void()> completion) {
    // Has to be paired with the commit below, so the loop skips an episode rather than returning;
    // an empty list still hands over its completion.
    KRXMusicStoreShowInfo::beginBulkUpdate();
    for (const Episode& episode : episodes) {
        // The true lets a missing record be made, since a mark needs one to be kept in.
        pf::Ref<KRXMusicStoreShowInfo> info = KRXMusicStoreShowInfo::lookupShowInfoForItemIDMediaTypeInitIfNotFound(
            std::to_string(episode.itemID), GXMediaType::TVShow(), true);
        if (!info) continue;
        if (watched) info->markAsWatched();
        else info->markAsUnwatched();
    }
    KRXMusicStoreShowInfo::commitBulkUpdate(std::move(completion));
}

std::string KRXListWatchedMarks::showDataChangedNotificationName() { return KRXMusicStoreShowDataChanged; }
