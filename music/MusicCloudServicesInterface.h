#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>
#include <vector>

class GXAuthenticatorInterface;
class GXImageProxy;

// What the cloud library's screens take from the layers above the music library: the store
// account's sign-in (the accounts layer) and the store's cover art of a catalog item (the store
// catalog). The program installs it with setShared() at start-up; while none is installed no
// sign-in is asked for and store pages' album links show no artwork.
class MusicCloudServicesInterface {
public:
    virtual ~MusicCloudServicesInterface() = default;
    // The authenticator that signs the user in to the store account; null when none can.
    virtual pf::IRef<GXAuthenticatorInterface> storeAccountAuthenticator() = 0;
    // Proxies of the item's artwork in the store's order; empty when it has none.
    virtual std::vector<pf::IRef<GXImageProxy>> coverArtForCatalogItem(const pf::Value& item) = 0;

    // Not owned.
    static MusicCloudServicesInterface* shared() { return sharedSlot().load(std::memory_order_acquire); }
    static void setShared(MusicCloudServicesInterface* services) {
        sharedSlot().store(services, std::memory_order_release);
    }

private:
    static std::atomic<MusicCloudServicesInterface*>& sharedSlot() {
        static std::atomic<MusicCloudServicesInterface*> slot{nullptr};
        return slot;
    }
};
