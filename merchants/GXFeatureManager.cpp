#include "merchants/GXFeatureManager.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr const char* kAppliancePrefix = "com.zelto.dorvane.appliance";

// The built-in switches and the codes that toggle them. A code's key is codeKeyForCode(code).
struct BuiltInSwitch {
    const char* code;
    const char* feature;
};
constexpr BuiltInSwitch kBuiltInSwitches[] = {
    {"slideshows", "com.zelto.dorvane.display_new_slideshow_themes"},
    {"hidecursor", "com.zelto.dorvane.pagedview_hidecursor"},
    {"lockcursor", "com.zelto.dorvane.pagedview_lockcursor"},
    {"radiodebug", "com.zelto.dorvane.quenby.debug"},
    {"ondrel", "ondrel"},
    {"netstats", "settings.net.stats"},
};

std::mutex& managerLock() {
    static std::mutex lock;
    return lock;
}
pf::Ref<GXFeatureManager>& managerSlot() {
    static pf::Ref<GXFeatureManager>& slot = pf::neverDestroyed<GXFeatureManager>();
    return slot;
}
std::mutex& sourceLock() {
    static std::mutex lock;
    return lock;
}
GXFeatureManager::MerchantFeatureNames& sourceSlot() {
    static GXFeatureManager::MerchantFeatureNames source;
    return source;
}

}  // namespace

pf::Ref<GXFeatureManager> GXFeatureManager::sharedInstance() {
    std::lock_guard guard(managerLock());
    if (!managerSlot()) {
        managerSlot() = pf::make<GXFeatureManager>();
        GXFeatureManagerInterface::setShared(managerSlot().get());
    }
    return managerSlot();
}

void GXFeatureManager::setSingleton(pf::Ref<GXFeatureManager> manager) {
    std::lock_guard guard(managerLock());
    managerSlot() = std::move(manager);
    GXFeatureManagerInterface::setShared(managerSlot().get());
}

void GXFeatureManager::setMerchantFeatureNamesSource(MerchantFeatureNames source) {
    std::lock_guard guard(sourceLock());
    sourceSlot() = std::move(source);
}

GXFeatureManager::GXFeatureManager() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        if (auto* history = GXTextEntryHistoryInterface::shared()) {
            history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
                kGXFeatureManagerHistoryClient, {kGXFeatureCodeHistoryBehavior}, 10);
        }
    });
    for (const auto& entry : kBuiltInSwitches) {
        _featureCodeLookupTable.setObjectForKey(entry.feature, codeKeyForCode(entry.code));
    }
    _loadSavedCodes();
}

GXFeatureManager::~GXFeatureManager() = default;

std::string GXFeatureManager::codeKeyForCode(const std::string& code) {
    // 64-bit FNV-1a: stable across runs and builds, unlike std::hash.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : code) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return std::to_string(hash);
}

bool GXFeatureManager::isApplianceBundleIdentifier(const std::string& name) {
    return name.starts_with(kAppliancePrefix);
}

void GXFeatureManager::enableFeatureNamed(const std::string& name) {
    _markFeatureNamedEnabledInTable(name, true, _featureDatabase);
}

void GXFeatureManager::disableFeatureNamed(const std::string& name) {
    _markFeatureNamedEnabledInTable(name, false, _featureDatabase);
}

bool GXFeatureManager::isFeatureEnabled(const std::optional<std::string>& name) {
    return name && isFeatureEnabled(*name);
}

bool GXFeatureManager::isFeatureEnabled(const std::string& name) {
    std::lock_guard guard(_tablesLock);
    if (_featureDatabaseOverrides.containsKey(name)) return _featureDatabaseOverrides[name].boolValue();
    if (_featureDatabase.containsKey(name)) return _featureDatabase[name].boolValue();
    return isApplianceBundleIdentifier(name);
}

std::optional<std::string> GXFeatureManager::_featureNameForCode(const std::string& code) {
    {
        std::lock_guard guard(_tablesLock);
        const pf::Value& name = _featureCodeLookupTable[codeKeyForCode(code)];
        if (name.isString()) return name.stringValue();
    }
    MerchantFeatureNames source;
    {
        std::lock_guard guard(sourceLock());
        source = sourceSlot();
    }
    if (!source) return std::nullopt;
    const std::string digest = pf::md5HexString(code);
    for (const auto& featureName : source()) {
        if (featureName == digest) return featureName;
    }
    return std::nullopt;
}

void GXFeatureManager::toggleSettingForCode(const std::string& code) {
    std::optional<std::string> name = _featureNameForCode(code);
    if (!name || name->empty()) return;
    pf::Value snapshot;
    {
        std::lock_guard guard(_tablesLock);
        if (_featureDatabaseOverrides.containsKey(*name)) {
            _featureDatabaseOverrides.removeObjectForKey(*name);
            _notifyEnabledStateChangedForFeatureNamed(*name);
        } else {
            _markFeatureNamedEnabledInTable(*name, !isFeatureEnabled(*name), _featureDatabaseOverrides);
        }
        snapshot = _featureDatabaseOverrides;
    }
    saveOverrides(snapshot);
}

void GXFeatureManager::saveOverrides(const pf::Value& snapshot) {
    std::lock_guard guard(_saveLock);
    auto store = pf::PreferenceStore::sharedInstance();
    store->setAppValue(kGXFeatureCodesKey, snapshot, kGXFeatureCodesDomain);
    pf::Ref<pf::Error> error;
    if (!store->appSynchronize(kGXFeatureCodesDomain, &error)) {
        _KRXLog(2, kKRXSystemLog, "Couldn't save feature codes: %@", error);
    }
}

std::vector<std::string> GXFeatureManager::allFeatures() {
    std::lock_guard guard(_tablesLock);
    std::vector<std::string> names = _featureDatabase.allKeys();
    for (const auto& key : _featureCodeLookupTable.allKeys()) {
        names.push_back(_featureCodeLookupTable[key].stringValue());
    }
    return names;
}

std::vector<std::string> GXFeatureManager::availableFeatures() {
    std::lock_guard guard(_tablesLock);
    std::vector<std::string> names;
    for (const auto& [name, enabled] : _featureDatabase.dictionaryValue()) {
        if (enabled.boolValue()) names.push_back(name);
    }
    return names;
}

void GXFeatureManager::resetFeatures() {
    std::lock_guard guard(_tablesLock);
    for (const auto& name : _featureDatabase.allKeys()) disableFeatureNamed(name);
}

void GXFeatureManager::_markFeatureNamedEnabledInTable(const std::string& name, bool enabled,
                                                       pf::Value& table) {
    {
        std::lock_guard guard(_tablesLock);
        table.setObjectForKey(enabled, name);
    }
    _notifyEnabledStateChangedForFeatureNamed(name);
}

void GXFeatureManager::_notifyEnabledStateChangedForFeatureNamed(const std::string& name) {
    const char* notification =
        isFeatureEnabled(name) ? GXFeatureEnabledNotification : GXFeatureDisabledNotification;
    KRXPostNotificationOnMainThread(notification, featureNameObject(name), pf::Value::dictionary({{kGXFeatureNameKey, name}}));
}

pf::Ref<GXFeatureNameObject> GXFeatureManager::featureNameObject(const std::string& name) {
    std::lock_guard guard(_tablesLock);
    pf::Ref<GXFeatureNameObject>& object = _nameObjects[name];
    if (!object) object = pf::make<GXFeatureNameObject>(name);
    return object;
}

void GXFeatureManager::_loadSavedCodes() {
    pf::Value saved = pf::PreferenceStore::sharedInstance()->copyAppValue(kGXFeatureCodesKey,
                                                                          kGXFeatureCodesDomain);
    std::lock_guard guard(_tablesLock);
    if (saved.isDictionary()) {
        _featureDatabaseOverrides = saved;
        return;
    }
    _featureDatabaseOverrides = pf::Value::dictionary();
    if (!saved.isArray()) return;
    // The older form: the keys of the codes that were typed, each meaning "on".
    for (const auto& key : saved.arrayValue()) {
        std::string lookupKey = key.isString() ? key.stringValue() : std::to_string(key.intValue());
        const pf::Value& name = _featureCodeLookupTable[lookupKey];
        if (name.isString() && !name.stringValue().empty()) {
            _featureDatabaseOverrides.setObjectForKey(true, name.stringValue());
        }
    }
}
