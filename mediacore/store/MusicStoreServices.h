#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

class MusicStore;
struct AppContext;

// The preference (of the media core's application id) that keeps the store front identifier.
inline constexpr const char* kMusicStoreFrontPreference = "storefront";

// What the media core runtime asks of the store client. The store client installs its own
// services when it starts; until then the built-in ones answer from the platform.
class MusicStoreServices {
public:
    virtual ~MusicStoreServices() = default;
    // The device's unique identifier as a string, or null when it is not known. The built-in
    // answer is derived from the box's machine id (made once under the box root).
    virtual pf::Value copyUniqueDeviceID();
    // Stores the identifier in the "storefront" preference and announces the change.
    virtual void setStoreFront(const pf::Value& storeFrontID, int32_t flag);
    // The name of the store's session cookie, which cached responses remember.
    virtual std::string sessionCookieName();
    // The store client singleton (MusicStore::sharedStore); none until a client starts.
    // Left empty on the box: the runtime reaches the client through MusicStore::sharedStore().
    virtual MusicStore* sharedStore();
    // Whether a store client may be made now; false makes MusicStoreCreate fail as it does
    // without memory.
    // Left empty on the box: the box's store client needs nothing that could be missing.
    virtual bool storeClientAvailable();
    // The store's site mode: 100 normal, 101 and 102 the two education settings. Built-in: 100.
    virtual int32_t siteMode(AppContext* context);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void MusicStoreSetServices(MusicStoreServices* services);
MusicStoreServices& MusicStoreCurrentServices();

pf::Value MusicStoreCopyUniqueDeviceID();
std::string MusicStoreCopySessionCookieName();
