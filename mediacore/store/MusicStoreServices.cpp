#include "mediacore/store/MusicStoreServices.h"

#include "mediacore/store/MusicStore.h"

#include "mediacore/runtime/LMPreferences.h"
#include "platform/base/Digest.h"
#include "platform/base/UUID.h"
#include "platform/foundation/FileSystem.h"

#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <unistd.h>

namespace {
std::atomic<MusicStoreServices*> installed{nullptr};

MusicStoreServices& builtIn() {
    static MusicStoreServices* services = new MusicStoreServices();
    return *services;
}
}  // namespace

namespace {

// The box's machine id (32 hex digits), made once under the box root and kept from then on. A
// second process that makes one at the same moment finds the first one's in place and reads it.
std::optional<std::string> boxMachineID() {
    std::string path = pf::boxPath("/etc/machine-id");
    if (path.empty()) return std::nullopt;
    auto read = [&]() -> std::optional<std::string> {
        auto text = pf::readTextFile(path);
        if (!text) return std::nullopt;
        std::string id = text->substr(0, text->find('\n'));
        if (id.size() != 32 || !pf::bytesFromHexString(id)) return std::nullopt;
        return id;
    };
    if (auto id = read()) return id;
    if (!pf::createDirectory(pf::boxPath("/etc"), true)) return std::nullopt;
    pf::UUID uuid = pf::UUID::random();
    std::string made = pf::hexString(uuid.bytes()) + "\n";
    std::string temporary = path + "." + std::to_string(getpid()) + ".new";
    if (!pf::writeFileAtomically(temporary, made, nullptr, 0644)) return std::nullopt;
    // link() never replaces: a machine id already there stays the box's.
    if (::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        (void)pf::removeItem(temporary);  // nothing to keep: the id could not be made
        return std::nullopt;
    }
    (void)pf::removeItem(temporary);  // the name at `path` holds the id now
    return read();
}

}  // namespace

// The box has no device-information service of its own: its identity is its machine id, turned
// into the forty hex digits a device identifier has (its SHA-1), so that the id itself never
// leaves the box.
pf::Value MusicStoreServices::copyUniqueDeviceID() {
    auto id = boxMachineID();
    if (!id) return {};
    return pf::Value(pf::hexString(pf::sha1(*id)));
}

void MusicStoreServices::setStoreFront(const pf::Value& storeFrontID, int32_t) {
    if (storeFrontID.isString()) (void)LMPrefSetValue(kMusicStoreFrontPreference, storeFrontID, nullptr);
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

MusicStore* MusicStoreServices::sharedStore() { return nullptr; }


bool MusicStoreServices::storeClientAvailable() { return true; }

int32_t MusicStoreServices::siteMode(AppContext*) { return 100; }
