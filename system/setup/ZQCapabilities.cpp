/*
 * Keeps one shared answer to whether the box follows the WAPI rules, read from the device file at
 * the first request. One lock guards the shared slot against the test override.
 */
#include "system/setup/ZQCapabilities.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"

#include <mutex>

namespace {

// The device file holds a few dozen keys; anything bigger is not the box's own.
constexpr size_t kMaximumDeviceFileSize = 1 << 20;

// A function's static is built at first use, so start-up code elsewhere can call in early.
std::mutex& capabilitiesLock() {
    static std::mutex lock;
    return lock;
}

pf::Ref<ZQCapabilities>& sharedSlot() {
    static pf::Ref<ZQCapabilities> shared;
    return shared;
}

bool deviceFileSaysWAPI() {
    std::string path = pf::boxPath(KRXDevice::kKRXDevicePath);
    if (path.empty()) return false;
    auto bytes = pf::readRegularFileNoFollow(path, kMaximumDeviceFileSize);
    // A missing, oversized or unreadable file counts as not WAPI.
    if (!bytes) return false;
    pf::Value device = pf::propertyListWithData(*bytes);
    const pf::Value& wapi = device["wapi"];
    return wapi.isNumber() && wapi.boolValue();
}

}  // namespace

pf::Ref<ZQCapabilities> ZQCapabilities::sharedCapabilities() {
    std::lock_guard lock(capabilitiesLock());
    pf::Ref<ZQCapabilities>& shared = sharedSlot();
    if (!shared) shared = pf::make<ZQCapabilities>(deviceFileSaysWAPI());
    return shared;
}

void ZQCapabilities::setWAPIForTesting(std::optional<bool> wapi) {
    std::lock_guard lock(capabilitiesLock());
    // An empty slot makes the next request read the file again; references already handed out keep
    // the old object.
    sharedSlot() = wapi ? pf::make<ZQCapabilities>(*wapi) : nullptr;
}
