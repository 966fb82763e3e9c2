#pragma once

#include "platform/foundation/URL.h"

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class GXMerchant;
class KRXURLDocument;

// The metadata key under which a catalog screen's request token travels with its URL document.
inline constexpr const char* kKRXCatalogLoadedMetadataKey = "music.store.control.loaded.metadata";
// Posted on the main thread with the request token as object: the built control and the page data
// are in the user information (either may be absent).
inline constexpr const char* GXAsyncControlCreationNotification = "GXAsyncControlCreationNotification";
inline constexpr const char* GXAsyncControlRequiresAuthentication = "GXAsyncControlRequiresAuthentication";
inline constexpr const char* GXAsyncControlCreationResultKey = "GXAsyncControlCreationResultKey";
inline constexpr const char* KRXMusicStoreControlData = "KRXMusicStoreControlData";

// What loads and builds a catalog screen's page for a merchant: the store's agent for the media
// store, the channel agent for channels. A screen starts a load with controlForObjectMerchant and
// waits for the notifications above. The store registers its agent (the store links channels,
// never the reverse); until it does, store pages load nothing.
class KRXCatalogAgent {
public:
    virtual ~KRXCatalogAgent() = default;

    // Starts loading the page of a store object; answers the load's handle (cancel it to drop the
    // load), or null when nothing loads.
    virtual pf::Ref<pf::Object> controlForObjectMerchant(const pf::Value& object, const pf::Ref<GXMerchant>& merchant) = 0;
    // Builds the page of a loaded document and posts the outcome.
    virtual void processResponseDocument(const pf::Ref<KRXURLDocument>& document) = 0;
    virtual void playStoreItem(const pf::Value& item) = 0;
    virtual void playItem(const pf::Value& item) = 0;
    // Whether the store can show a page dictionary of its version; when not, a page to load instead
    // may come back in `redirect`. Agents without versions take every page.
    virtual bool storeVersionIsCompatibleForPageDictionary(const pf::Value& page, pf::URL* redirect) {
        (void)page;
        (void)redirect;
        return true;
    }
    // Reports that the page was shown, where the agent's service counts that.
    virtual void sendPingForItem(const pf::Value& page) { (void)page; }

    // The store's agent for the media store, the channel agent for a channel runtime, null for any
    // other merchant.
    static KRXCatalogAgent* agentForMerchant(const pf::Ref<GXMerchant>& merchant);

    // Not owned; null until the store installs it.
    static KRXCatalogAgent* storeAgent() { return storeSlot().load(std::memory_order_acquire); }
    static void setStoreAgent(KRXCatalogAgent* agent) { storeSlot().store(agent, std::memory_order_release); }

private:
    static std::atomic<KRXCatalogAgent*>& storeSlot() {
        static std::atomic<KRXCatalogAgent*> slot{nullptr};
        return slot;
    }
};
