#include "mediacore/store/MusicStoreServices.h"

#include "mediacore/runtime/LMPreferences.h"

#include <atomic>

namespace {
std::atomic<MusicStoreServices*> installed{nullptr};

MusicStoreServices& builtIn() {
    static MusicStoreServices* services = new MusicStoreServices();
    return *services;
}
}  // namespace

// The box reports no device-information service of its own yet.
pf::Value MusicStoreServices::copyUniqueDeviceID() { return {}; }

void MusicStoreServices::setStoreFront(const pf::Value& storeFrontID, int32_t) {
    if (storeFrontID.isString()) (void)LMPrefSetValue("storefront", storeFrontID, nullptr);
}

// Until the store client says otherwise, the name its sign-in answers use.
std::string MusicStoreServices::sessionCookieName() { return "zt-session"; }

void MusicStoreSetServices(MusicStoreServices* services) { installed.store(services); }

MusicStoreServices& MusicStoreCurrentServices() {
    MusicStoreServices* services = installed.load();
    return services ? *services : builtIn();
}

pf::Value MusicStoreCopyUniqueDeviceID() { return MusicStoreCurrentServices().copyUniqueDeviceID(); }

std::string MusicStoreCopySessionCookieName() { return MusicStoreCurrentServices().sessionCookieName(); }
