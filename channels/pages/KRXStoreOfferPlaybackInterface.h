#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXMediaAsset;

// What channel buttons ask of the store catalog about a store offer: the preview it plays and
// the store's own play action. The store catalog installs itself at start-up; while none is,
// no offer plays from a channel button.
class KRXStoreOfferPlaybackInterface {
public:
    // The offer's preview as the player plays it; null when it has none.
    virtual pf::IRef<GXMediaAsset> mediaAssetForStoreOffer(const pf::Value& offer) = 0;
    // Answers whether the offer was played.
    virtual bool handleStoreOfferItemPlay(const pf::Value& offer) = 0;

    // Not owned; the catalog lives until exit.
    static KRXStoreOfferPlaybackInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXStoreOfferPlaybackInterface* playback) {
        sharedSlot().store(playback, std::memory_order_release);
    }

protected:
    ~KRXStoreOfferPlaybackInterface() = default;

private:
    static std::atomic<KRXStoreOfferPlaybackInterface*>& sharedSlot() {
        static std::atomic<KRXStoreOfferPlaybackInterface*> slot{nullptr};
        return slot;
    }
};
