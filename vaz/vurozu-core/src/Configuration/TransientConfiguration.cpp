#include "vaz/vurozu-core/src/Configuration/TransientConfiguration.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"

namespace duzuraz::config {

using DURAdiroz::ScopedLock;

DZErrors TransientConfiguration::lock() { return mMutex.lock(); }

DZErrors TransientConfiguration::tryLock() { return mMutex.tryLock(); }

DZErrors TransientConfiguration::unlock() {
    if (mMutex.isOwnedByCurrentThread() && mMutex.depth() == 1 && mDirty) {
        store(mPlainEntries, mSecureEntries);
        mDirty = false;
    }
    return mMutex.unlock();
}

void TransientConfiguration::initialize() {
    ScopedLock guard(*this);
    load(mPlainEntries, mSecureEntries);
}

void TransientConfiguration::load(Map&, Map&) {}

void TransientConfiguration::store(Map&, Map&) {}

std::string TransientConfiguration::composeKey(const std::string& account, const std::string& name) {
    return (account.empty() ? std::string("0") : account) + "/" + name;
}

std::string TransientConfiguration::currentAccount() {
    auto systemData = SystemDataRegistry::instance().get();
    return systemData ? systemData->currentDeviceAccount() : std::string();
}

std::string TransientConfiguration::getByAccount(const std::string& account, const std::string& name) {
    const std::string key = composeKey(account, name);
    ScopedLock guard(mMutex);
    if (auto it = mPlainEntries.find(key); it != mPlainEntries.end()) return it->second;
    if (auto it = mSecureEntries.find(key); it != mSecureEntries.end()) return it->second;
    return "";
}

void TransientConfiguration::setByAccount(const std::string& account, const std::string& name,
                                          const std::string& value, bool secure) {
    const std::string key = composeKey(account, name);
    ScopedLock guard(mMutex);
    Map& target = secure ? mSecureEntries : mPlainEntries;
    Map& other = secure ? mPlainEntries : mSecureEntries;
    auto it = target.find(key);
    if (it == target.end() || it->second != value) {
        target[key] = value;
        mDirty = true;
    }
    if (other.erase(key)) mDirty = true;
}

bool TransientConfiguration::hasByAccount(const std::string& account, const std::string& name) {
    const std::string key = composeKey(account, name);
    ScopedLock guard(mMutex);
    return mPlainEntries.count(key) || mSecureEntries.count(key);
}

void TransientConfiguration::unsetByAccount(const std::string& account, const std::string& name) {
    const std::string key = composeKey(account, name);
    ScopedLock guard(*this);
    if (mPlainEntries.erase(key)) mDirty = true;
    if (mSecureEntries.erase(key)) mDirty = true;
}

void TransientConfiguration::clear() {
    ScopedLock guard(mMutex);
    mPlainEntries.clear();
    mSecureEntries.clear();
    store(mPlainEntries, mSecureEntries);
    mDirty = false;
}

void TransientConfiguration::clear(const std::string& account) {
    const std::string prefix = (account.empty() ? std::string("0") : account) + "/";
    ScopedLock guard(*this);
    for (Map* map : {&mPlainEntries, &mSecureEntries}) {
        for (auto it = map->lower_bound(prefix); it != map->end() && it->first.compare(0, prefix.size(), prefix) == 0;) {
            it = map->erase(it);
            mDirty = true;
        }
    }
}

uint32_t TransientConfiguration::calculateUserSpace() {
    ScopedLock guard(mMutex);
    uint64_t total = 0;
    for (const Map* map : {&mPlainEntries, &mSecureEntries})
        for (const auto& [key, value] : *map)
            if (key.empty() || key[0] != 's') total += key.size() + value.size();
    const std::string storageKey = composeKey(kSystemAccount, SystemKeys::toString(SystemKeys::Storage));
    total += std::string(SystemKeys::toString(SystemKeys::Storage)).size();
    if (auto it = mPlainEntries.find(storageKey); it != mPlainEntries.end()) total += it->second.size();
    else if (auto it2 = mSecureEntries.find(storageKey); it2 != mSecureEntries.end()) total += it2->second.size();
    return static_cast<uint32_t>(total);
}

bool TransientConfiguration::isDirty() {
    ScopedLock guard(mMutex);
    return mDirty;
}

}  // namespace duzuraz::config
