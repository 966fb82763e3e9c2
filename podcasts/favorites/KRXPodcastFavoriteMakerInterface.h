#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class KRXFavorite;

// Makes podcast favourites from their stored dictionaries; the podcasts feature installs it.
// While none is, such a dictionary is read as a plain store favourite that keeps its class name,
// so a podcast favourite saved by another box survives our next save.
class KRXPodcastFavoriteMakerInterface {
public:
    virtual ~KRXPodcastFavoriteMakerInterface() = default;
    virtual pf::Ref<KRXFavorite> podcastFavoriteWithDictionary(const pf::Value& dictionary) = 0;

    // Not owned.
    static KRXPodcastFavoriteMakerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXPodcastFavoriteMakerInterface* maker) {
        sharedSlot().store(maker, std::memory_order_release);
    }

private:
    static std::atomic<KRXPodcastFavoriteMakerInterface*>& sharedSlot() {
        static std::atomic<KRXPodcastFavoriteMakerInterface*> slot{nullptr};
        return slot;
    }
};
