#include "platform/services/KRXDevice.h"

#include "platform/base/Value.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <atomic>

#ifndef VIMMERA_INTERNAL_BUILD
#define VIMMERA_INTERNAL_BUILD 0
#endif

namespace KRXDevice {
namespace {

pf::Value deviceProperty(const char* key) {
    std::string path = pf::boxPath("/etc/vimmera/device.plist");
    if (path.empty() || !pf::fileExists(path)) return {};
    pf::Value properties = pf::propertyListWithContentsOfFile(path);
    return properties.isDictionary() ? properties[key] : pf::Value();
}

std::string stringProperty(const char* key) {
    pf::Value value = deviceProperty(key);
    return value.isString() ? value.stringValue() : std::string();
}

bool boolProperty(const char* key, bool fallback) {
    pf::Value value = deviceProperty(key);
    return value.isNumber() ? value.boolValue() : fallback;
}

// -1 none, else 0 or 1.
std::atomic<int> internalOverride{-1};

}  // namespace

std::string serialNumber() { return stringProperty(kKRXDeviceSerialNumberKey); }
std::string hardwareModel() { return stringProperty(kKRXDeviceHardwareModelKey); }
std::string systemVersion() { return stringProperty(kKRXDeviceSystemVersionKey); }
std::string systemBuildVersion() { return stringProperty(kKRXDeviceSystemBuildVersionKey); }
std::string firmwareVersion() { return stringProperty(kKRXDeviceFirmwareVersionKey); }
std::string uniqueIdentifier() { return stringProperty(kKRXDeviceUniqueIdentifierKey); }
bool supports1080pOutput() { return boolProperty(kKRXDeviceSupports1080pKey, true); }
bool isStoreDemoMode() { return boolProperty(kKRXDeviceStoreDemoModeKey, false); }

bool runningAnInternalBuild() {
    int forced = internalOverride.load(std::memory_order_relaxed);
    if (forced >= 0) return forced == 1;
    return VIMMERA_INTERNAL_BUILD != 0;
}

void setInternalBuildOverrideForTesting(std::optional<bool> internal) {
    internalOverride.store(internal ? int(*internal) : -1, std::memory_order_relaxed);
}

}  // namespace KRXDevice
