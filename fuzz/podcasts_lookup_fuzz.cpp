// A store lookup answer, or a stored subscription list, from any bytes: the podcast favourites made
// of its items, the merge of the list with itself and a built-in station over its records never
// crash, and the merge keeps every record of theirs.
#include "platform/base/Check.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/store/QVLookupItem.h"
#include "platform/store/QVLookupResponse.h"
#include "podcasts/subscriptions/KRXPodcastFavorite.h"
#include "podcasts/subscriptions/KRXPodcastManager.h"
#include "podcasts/subscriptions/KRXPodcastStations.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto value = pf::JSONObjectWithData(text); value && value->isDictionary()) {
        auto response = pf::make<QVLookupResponse>(*value);
        for (const auto& item : response->allItems())
            if (auto favorite = KRXPodcastFavorite::initWithStoreItem(item)) (void)favorite->description();
    }
    pf::Value stored = pf::propertyListWithData(pf::Bytes(data, data + size), nullptr);
    if (stored.isNull()) return 0;
    pf::Value merged = KRXPodcastManager::_resolveSubscriptionsYoursTheirs(KRXPodcastManager::kSubscriptionsKey, stored, stored);
    if (stored.isDictionary() && stored["2"].isArray()) PF_CHECK(merged["2"].count() >= stored["2"].count());

    KRXPodcastStations::Sources sources;
    sources.pageForPodcastPID = [&](int64_t) { return stored; };
    sources.favoriteForPodcast = [](const pf::Value&) { return pf::Ref<KRXPodcastFavorite>(); };
    sources.preparedForBlueDots = [](const pf::Value& podcast) { return podcast; };
    sources.isUnwatched = [](const pf::Value&, const pf::Ref<KRXPodcastFavorite>&) { return true; };
    for (const char* uuid : {KRXPodcastStations::kMostRecent, KRXPodcastStations::kAllUnplayed})
        (void)KRXPodcastStations::episodesOfStation(pf::Value::dictionary({{"uuid", uuid}}), stored["2"], sources);
    if (stored.isDictionary()) (void)KRXPodcastStations::episodesOfStation(stored, stored["2"], sources);
    return 0;
}
