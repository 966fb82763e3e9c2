#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/controls/GXControl.h"

#include <atomic>

class GXMerchant;

// Makes the add-to-favourites controls of channel pages: the store's pages' button, for a merchant
// and the page's "favorite" value, and the row that toggles a feed item's store favourite. The
// podcast screens install it; without it neither is made. The factory offers both on the store's
// own channel only.
class KRXFavoriteButtonMakerInterface {
public:
    virtual pf::Ref<GXControl> addToFavoritesButton(const pf::Ref<GXMerchant>& merchant, const pf::Value& favorite) = 0;
    // The row for a store item's "favorite" dictionary (its "item-id" names the favourite); none
    // by default.
    virtual pf::Ref<GXControl> addToFavoritesMenuItem(const pf::Value& favorite) {
        (void)favorite;
        return nullptr;
    }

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
