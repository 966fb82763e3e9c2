#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXControl;
class GXMerchant;

// Makes the add-to-favourites button of the store's channel pages for a merchant and the page's
// "favorite" value. The podcast screens install it; without it no such button is made.
class KRXFavoriteButtonMakerInterface {
public:
    virtual pf::Ref<GXControl> addToFavoritesButton(const pf::Ref<GXMerchant>& merchant, const pf::Value& favorite) = 0;

    // Not owned; may be none.
    static KRXFavoriteButtonMakerInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXFavoriteButtonMakerInterface* maker) { sharedSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXFavoriteButtonMakerInterface() = default;

private:
    static std::atomic<KRXFavoriteButtonMakerInterface*>& sharedSlot() {
        static std::atomic<KRXFavoriteButtonMakerInterface*> slot{nullptr};
        return slot;
    }
};
