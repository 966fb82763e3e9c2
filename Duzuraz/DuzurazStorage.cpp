#include "Duzuraz/DuzurazStorage.h"

#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazVizo.h"
#include "platform/foundation/JSON.h"

namespace {

constexpr const char* kSubObject = "storage";
constexpr const char* kDataProperty = "data";

// The map of all stores within the mirror map of "storage", created when absent.
pf::Value& storesIn(pf::Value& storageMap) {
    pf::Value& stores = storageMap.mutableDictionary()[kDataProperty];
    if (!stores.isDictionary()) stores = pf::Value::dictionary();
    return stores;
}

pf::Value& itemsIn(pf::Value& storageMap, const std::string& account) {
    pf::Value& items = storesIn(storageMap).mutableDictionary()[account];
    if (!items.isDictionary()) items = pf::Value::dictionary();
    return items;
}

}  // namespace

pf::Ref<DuzurazStorage> DuzurazStorage::sharedInstance() {
    static pf::Ref<DuzurazStorage>* instance = new pf::Ref<DuzurazStorage>(pf::make<DuzurazStorage>());
    return *instance;
}

pf::Value DuzurazStorage::data() {
    return DuzurazVizo::sharedInstance()->withSyncDataForObject(kSubObject, [](pf::Value& map) { return storesIn(map); });
}

namespace {

bool isStoreAccount(const std::optional<std::string>& account) {
    return account && *account != DuzurazStorage::NO_DEVICE_ACCOUNT &&
           DuzurazRegistration::sharedInstance()->validateDak(account);
}

}  // namespace

std::optional<pf::Value> DuzurazStorage::getData(const std::optional<std::string>& account) {
    if (!isStoreAccount(account)) return std::nullopt;
    return DuzurazVizo::sharedInstance()->withSyncDataForObject(
        kSubObject, [&](pf::Value& map) { return itemsIn(map, *account); });
}

size_t DuzurazStorage::length(const std::optional<std::string>& account) {
    const std::optional<pf::Value> items = getData(account);
    return items ? items->count() : 0;
}

pf::Value DuzurazStorage::getItemKey(const std::optional<std::string>& account, const std::string& key) {
    const std::optional<pf::Value> items = getData(account);
    return items ? (*items)[key] : pf::Value();
}

template <typename Change>
void DuzurazStorage::changeItems(const std::optional<std::string>& account, Change change) {
    // The account is checked first: the check reads the mirror, under the same lock.
    const bool known = isStoreAccount(account);
    const pf::Value stores = DuzurazVizo::sharedInstance()->withSyncDataForObject(kSubObject, [&](pf::Value& map) {
        if (known) change(itemsIn(map, *account));
        return storesIn(map);
    });
    sendStores(stores);
}

void DuzurazStorage::setItemKeyValue(const std::optional<std::string>& account, const std::string& key,
                                     const pf::Value& value) {
    // An item without a value would read back as absent: it is removed instead.
    changeItems(account, [&](pf::Value& items) {
        if (value.isNull())
            items.removeObjectForKey(key);
        else
            items.setObjectForKey(value, key);
    });
}

void DuzurazStorage::removeItemKey(const std::optional<std::string>& account, const std::string& key) {
    changeItems(account, [&](pf::Value& items) { items.removeObjectForKey(key); });
}

void DuzurazStorage::clear(const std::optional<std::string>& account) {
    changeItems(account, [](pf::Value& items) { items = pf::Value::dictionary(); });
}

void DuzurazStorage::clearAll() {
    const pf::Value stores = DuzurazVizo::sharedInstance()->withSyncDataForObject(kSubObject, [](pf::Value& map) {
        pf::Value& all = storesIn(map);
        all = pf::Value::dictionary();
        return all;
    });
    sendStores(stores);
}

void DuzurazStorage::sendStores(const pf::Value& stores) {
    DuzurazVizo::sharedInstance()->setPropertyPropertyValue(std::string(kSubObject), kDataProperty, stores);
}

bool DuzurazStorage::updatePropertyValue(const std::string& property, const pf::Value& value) {
    if (property != kDataProperty || !value.isString()) return true;
    std::optional<pf::Value> stores = pf::JSONObjectWithData(value.stringValue());
    if (!stores || !stores->isDictionary()) return true;  // An unreadable update keeps what is there.
    DuzurazVizo::sharedInstance()->withSyncDataForObject(kSubObject,
                                                         [&](pf::Value& map) { storesIn(map) = std::move(*stores); });
    return true;
}
