/*
 * Reads and writes the device name through the shared PreferenceStore; the object itself holds
 * only its connected flag. That flag is checked for writing but not for reading, so deviceName
 * also answers after disconnect. The testing switch affects new calls to connect, not connections
 * already made.
 */
#include "platform/services/LockdownService.h"

#include "platform/prefs/PreferenceStore.h"

#include <atomic>

namespace pf {

namespace {
std::atomic<bool> unreachable{false};
}

Ref<LockdownService> LockdownService::connect() {
    if (unreachable.load()) return nullptr;
    return make<LockdownService>();
}

void LockdownService::disconnect() { _connected = false; }

void LockdownService::setUnreachableForTesting(bool value) { unreachable.store(value); }

int LockdownService::setDeviceName(const std::string& name) {
    if (!_connected || name.empty()) return kInvalidValue;
    auto store = PreferenceStore::sharedInstance();
    store->setValue(kDeviceNameKey, name, kDomain, kPFPreferencesCurrentUser, kPFPreferencesAnyHost);
    // By now setValue has run and nothing here takes it back, so kWriteFailed reports only that
    // synchronizing failed.
    if (!store->synchronize(kDomain, kPFPreferencesCurrentUser, kPFPreferencesAnyHost)) return kWriteFailed;
    return kSuccess;
}

std::string LockdownService::deviceName() const {
    Value name = PreferenceStore::sharedInstance()->copyValue(kDeviceNameKey, kDomain, kPFPreferencesCurrentUser,
                                                              kPFPreferencesAnyHost);
    // A missing value or one that is not a string reads as an empty name, which setDeviceName
    // itself never stores.
    return name.isString() ? name.stringValue() : std::string();
}

}  // namespace pf
