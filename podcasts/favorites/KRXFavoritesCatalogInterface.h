#pragma once

#include "platform/base/Date.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class KRXBackgroundTask;
class KRXStoreFavorite;

// What the favourite records need of the store catalog, which sits above them. The store installs
// it at start-up; while none is, a catalog item has no known type (0) and is never favoured.
class KRXFavoritesCatalogInterface {
public:
    virtual ~KRXFavoritesCatalogInterface() = default;
    // The store's integer type of a catalog or feed item ("movie" 3, "tv-season" 4, "podcast" 6 …).
    virtual int64_t itemType(const pf::Value& item) = 0;
    // The release date of the newest episode of the favourite's latest season that the user has
    // not fully watched; none when it has no such episode or no store data yet.
    virtual std::optional<pf::Date> dateOfMostRecentEpisodeWithBlueDot(const KRXStoreFavorite&) { return std::nullopt; }
    // A one-shot task that loads the favourite's latest page and ends with its
    // didCompleteRefreshStoreDataAttempt(); null when the store cannot refresh.
    virtual pf::Ref<KRXBackgroundTask> refreshTaskForFavorite(const pf::Ref<KRXStoreFavorite>&) { return nullptr; }
    // Takes what the favourite keeps of its latest season's page.
    virtual void updateFavoriteWithLatestSeason(KRXStoreFavorite&, const pf::Value&) {}

    // One episode as the new-episode marks read it.
    struct Episode {
        pf::Date releaseDate;
        double duration = 0;
        std::string itemID;
        std::string podcastGUID;
        pf::URL podcastURL;
        // The catalog's own reading of the episode; null for one put together from a bookmark key,
        // which the catalog then reads as a podcast episode that was not bought.
        pf::Ref<pf::Object> parameters;
    };
    // The item with its episodes prepared for new-episode marks (a podcast's carry their podcast).
    virtual pf::Value itemDictionaryPreparedForBlueDots(const pf::Value& item) { return item; }
    // None unless the dictionary is an episode.
    virtual std::optional<Episode> episodeFromItemDictionary(const pf::Value&) { return std::nullopt; }
    // 0 watched (also when nothing can tell), 1 partly played, 2 unwatched: the episode's state for
    // the favourite, season left aside.
    virtual int64_t watchedStateOfEpisode(const Episode&, const KRXStoreFavorite&) { return 0; }

    // Not owned.
    static KRXFavoritesCatalogInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFavoritesCatalogInterface* catalog) {
        sharedSlot().store(catalog, std::memory_order_release);
    }
    static int64_t itemTypeOf(const pf::Value& item) {
        auto* catalog = shared();
        return catalog ? catalog->itemType(item) : 0;
    }

private:
    static std::atomic<KRXFavoritesCatalogInterface*>& sharedSlot() {
        static std::atomic<KRXFavoritesCatalogInterface*> slot{nullptr};
        return slot;
    }
};
