#pragma once

#include "platform/base/Date.h"
#include "platform/base/Value.h"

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
