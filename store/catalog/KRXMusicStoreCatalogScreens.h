#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXController;
class GXMerchant;
class KRXURLDocument;

// The store catalog's screens as the catalog agent's callers reach them: store pages, extras
// pages and the playback of store items. The store screens install them; until they do, the
// agent makes no page and plays nothing.
class KRXMusicStoreCatalogScreens {
public:
    virtual ~KRXMusicStoreCatalogScreens() = default;
    // Starts loading the page of a store object (a URL, request properties or an item
    // dictionary) and answers the load's handle, or null. The outcome is posted as
    // "GXAsyncControlCreationNotification" or "GXAsyncControlRequiresAuthentication" with the
    // store object as the notification's object.
    virtual pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) = 0;
    // Builds the page of a loaded store property-list document and announces it with
    // "GXAsyncControlCreationNotification".
    virtual void processResponseDocument(const pf::Ref<KRXURLDocument>& document) = 0;
    virtual void playStoreItem(const pf::Value& item) = 0;
    virtual void playItem(const pf::Value& item) = 0;
    // Null when the item has no extras.
    virtual pf::Ref<GXController> extrasPageForStoreItemIgnoreParentalControls(const pf::Value& item,
                                                                               bool ignoreParentalControls) = 0;

    // Not owned.
    static KRXMusicStoreCatalogScreens* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(KRXMusicStoreCatalogScreens* screens) { sharedSlot().store(screens, std::memory_order_release); }

private:
    static std::atomic<KRXMusicStoreCatalogScreens*>& sharedSlot() {
        static std::atomic<KRXMusicStoreCatalogScreens*> slot{nullptr};
        return slot;
    }
};
