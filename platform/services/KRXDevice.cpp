/*
 * Answers questions about the box from a property list under the box root. Most accessors reopen
 * that file through deviceProperty, and the typed helpers turn a missing or mistyped value into an
 * empty string or a fallback. Two pieces of state outlive a call: a map of version and build per
 * root, guarded by a mutex, and an atomic override for the internal-build answer. The channel
 * identifier takes another path, through a keychain secret that is created on first use and then
 * keys a hash of the namespace.
 */
#include "platform/services/KRXDevice.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/base/Value.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXPreferences.h"

#include <openssl/rand.h>
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"

#include <atomic>
#include <map>
#include <mutex>
#include <utility>

#ifndef VIMMERA_INTERNAL_BUILD
// Applies only when the build has not defined the macro itself; the value must be numeric because
// runningAnInternalBuild compares it with 0.
#define VIMMERA_INTERNAL_BUILD 0
#endif

namespace KRXDevice {
namespace {

// An empty path, an absent file and a list whose root is not a dictionary all come back as a null
// value, so callers cannot tell them apart.
pf::Value deviceProperty(const char* key) {
    std::string path = pf::boxPath(kKRXDevicePath);
    if (path.empty() || !pf::fileExists(path)) return {};
    pf::Value properties = pf::propertyListWithContentsOfFile(path);
    return properties.isDictionary() ? properties[key] : pf::Value();
}

std::string stringProperty(const char* key) {
    pf::Value value = deviceProperty(key);
    return value.isString() ? value.stringValue() : std::string();
}

// Only a number counts: the string "1" yields the fallback, while a stored 0 gives false even
// where the fallback is true.
bool boolProperty(const char* key, bool fallback) {
    pf::Value value = deviceProperty(key);
    return value.isNumber() ? value.boolValue() : fallback;
}

std::mutex runningSystemMutex;
// Allocated on first use and never deleted, so threads still running while static objects are
// destroyed can go on using it.
std::map<std::string, std::pair<std::string, std::string>>* runningSystems = nullptr;

// Version and build of the system this process started with, under the current root.
std::pair<std::string, std::string> runningSystem() {
    std::lock_guard lock(runningSystemMutex);
    if (!runningSystems) runningSystems = new std::map<std::string, std::pair<std::string, std::string>>;
    std::string root = pf::boxRoot();
    auto found = runningSystems->find(root);
    // The lock stays held across both file reads, so concurrent first callers share one pair.
    // Empty strings are kept too: a file that appears later changes nothing for this root until
    // reloadForTesting.
    if (found == runningSystems->end())
        found = runningSystems->emplace(root, std::make_pair(stringProperty(kKRXDeviceSystemVersionKey),
                                                             stringProperty(kKRXDeviceSystemBuildVersionKey))).first;
    // Returned as a copy, because reloadForTesting may clear the map once the lock is released.
    return found->second;
}

// -1 none, else 0 or 1.
std::atomic<int> internalOverride{-1};

}  // namespace

namespace {

constexpr const char* kChannelIdentifierService = "com.zelto.vimmera.channel-identifier";
constexpr const char* kChannelIdentifierAccount = "device";
constexpr size_t kChannelSecretLength = 32;

// Reports through `missing` whether the keychain said there is no such item. An item of the wrong
// length gives nullopt with `missing` false, so channelSecret gives up rather than adding a second
// secret.
std::optional<pf::Bytes> storedChannelSecret(pf::Keychain& keychain, bool* missing) {
    pf::KeychainQuery query;
    query.service = kChannelIdentifierService;
    query.account = kChannelIdentifierAccount;
    pf::Ref<pf::Error> error;
    std::optional<pf::KeychainItem> item = keychain.findItem(query, &error);
    *missing = !item && error && error->domain() == pf::PFKeychainErrorDomain &&
               error->code() == pf::kPFKeychainItemNotFoundError;
    if (!item || item->secret.size() != kChannelSecretLength) return std::nullopt;
    return item->secret;
}

std::optional<pf::Bytes> channelSecret() {
    pf::Ref<pf::Keychain> keychain = pf::Keychain::sharedInstance();
    if (!keychain) return std::nullopt;
    bool missing = false;
    if (auto secret = storedChannelSecret(*keychain, &missing)) return secret;
    if (!missing) return std::nullopt;
    pf::KeychainItem item;
    item.service = kChannelIdentifierService;
    item.account = kChannelIdentifierAccount;
    item.secret.resize(kChannelSecretLength);
    // RAND_bytes signals success with 1 only; on any other result the buffer must not become the
    // secret.
    if (RAND_bytes(item.secret.data(), int(item.secret.size())) != 1) return std::nullopt;
    if (keychain->addItem(item)) return item.secret;
    // Another first use stored its secret in between: both must agree on that one.
    return storedChannelSecret(*keychain, &missing);
}

}  // namespace

std::string channelIdentifierForNamespace(const std::string& nameSpace) {
    std::optional<pf::Bytes> secret = channelSecret();
    if (!secret) return "";
    pf::Bytes digest = pf::hmacSHA256(*secret, std::span<const uint8_t>(
                                                   reinterpret_cast<const uint8_t*>(nameSpace.data()), nameSpace.size()));
    // The hash is 32 bytes long; keeping the first 20 gives the 40 hex digits. Another length
    // would change every identifier already handed out.
    digest.resize(20);
    return pf::hexString(digest);
}

std::string serialNumber() { return stringProperty(kKRXDeviceSerialNumberKey); }
std::string hardwareModel() { return stringProperty(kKRXDeviceHardwareModelKey); }
// This and the build below come from the per-root cache, unlike their neighbours, which read the
// file anew.
std::string systemVersion() { return runningSystem().first; }
std::string systemBuildVersion() { return runningSystem().second; }
std::string lintroID() { return stringProperty("LintroID"); }
std::string productType() { return stringProperty(kKRXDeviceProductTypeKey); }
std::string systemReleaseType() { return stringProperty(kKRXDeviceSystemReleaseTypeKey); }
std::string firmwareVersion() { return stringProperty(kKRXDeviceFirmwareVersionKey); }
std::string uniqueIdentifier() { return stringProperty(kKRXDeviceUniqueIdentifierKey); }
std::string modelNumber() { return stringProperty(kKRXDeviceModelNumberKey); }
std::string marketingPartNumber() { return stringProperty(kKRXDeviceMarketingPartNumberKey); }
std::string regionInfo() { return stringProperty(kKRXDeviceRegionInfoKey); }
std::string inverseUniqueID() { return stringProperty(kKRXDeviceInverseUniqueIdentifierKey); }
namespace {

// A dashed UUID of 36 characters loses its 4 dashes and leaves 32 digits, which make 16 bytes.
// Newlines are dropped because a text file such as the machine id usually ends in one.
std::optional<pf::Bytes> sixteenBytesFromText(std::string text) {
    std::erase_if(text, [](char c) { return c == '-' || c == '\n' || c == ' '; });
    std::optional<pf::Bytes> bytes = pf::bytesFromHexString(text);
    if (!bytes || bytes->size() != 16) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<std::string> hostUUID() {
    pf::Value value = deviceProperty(kKRXDeviceHostUUIDKey);
    std::optional<pf::Bytes> bytes;
    if (value.isData() && value.dataValue().size() == 16) bytes = value.dataValue();
    else if (value.isString()) bytes = sixteenBytesFromText(value.stringValue());
    // Only a null value leads to the machine id. A HostUUID that is present but has the wrong type
    // or length ends in nullopt.
    if (!bytes && value.isNull()) {
        if (std::optional<std::string> text = pf::readTextFile("/etc/machine-id")) bytes = sixteenBytesFromText(*text);
    }
    if (!bytes) return std::nullopt;
    return pf::hexString(*bytes);
}

bool supports1080pOutput() { return boolProperty(kKRXDeviceSupports1080pKey, true); }
bool supportsHighDefinition() { return boolProperty(kKRXDeviceSupportsHighDefinitionKey, true); }
bool supportsBluetoothLE() { return boolProperty(kKRXDeviceSupportsBluetoothLEKey, false); }
bool isStoreDemoMode() {
    pf::Ref<KRXPreferences> demo = KRXPreferences::preferencesForDomain(kKRXDemoSettingsDomain);
    bool stored = false;
    int64_t value = demo->integerForKeyKeyExists(kKRXDeviceStoreDemoModeKey, &stored);
    // A stored 0 counts as an answer, so the setting can switch demo mode off even when the device
    // file switches it on.
    if (stored) return value != 0;
    return boolProperty(kKRXDeviceStoreDemoModeKey, false);
}

std::optional<std::vector<int64_t>> storeDemoAccessSequence() {
    pf::Value value = deviceProperty(kKRXDeviceStoreDemoAccessSequenceKey);
    if (value.isNull()) return std::nullopt;
    std::vector<int64_t> codes;
    if (value.isArray())
        for (const pf::Value& entry : value.arrayValue()) codes.push_back(entry.isNumber() ? entry.intValue() : 0);
    return codes;
}

bool runningAnInternalBuild() {
    // Relaxed order is enough here because the integer stands alone: no other data is published
    // through it.
    int forced = internalOverride.load(std::memory_order_relaxed);
    if (forced >= 0) return forced == 1;
    return VIMMERA_INTERNAL_BUILD != 0;
}

void setInternalBuildOverrideForTesting(std::optional<bool> internal) {
    internalOverride.store(internal ? int(*internal) : -1, std::memory_order_relaxed);
}

void reloadForTesting() {
    std::lock_guard lock(runningSystemMutex);
    if (runningSystems) runningSystems->clear();
}

}  // namespace KRXDevice
