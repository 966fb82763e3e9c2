// The facade's order of the main menu's channels, one per store front.
#include "settings/store/KRXSettingsFacade.h"

#include "platform/base/Format.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "ui/core/appliances/GXApplianceInfo.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"

#include <algorithm>
#include <map>

namespace {

constexpr const char* kOrderingKey = "AppIdentifierOrdering";

// Read anew on every call, so the preference keys built from it follow a change of store front
// without any state held here.
std::string storeFrontIdentifier() { return KRXStoreFront::sharedInstance()->identifier(); }

// Elements that are not strings are skipped, so the result can be shorter than the array; the
// order of the others is kept.
std::vector<std::string> stringsOf(const pf::Value& array) {
    std::vector<std::string> strings;
    for (size_t i = 0; i < array.count(); ++i)
        if (array[i].isString()) strings.push_back(array[i].stringValue());
    return strings;
}

// Ascending preferred order; equal orders by key, so that a result never depends on the order
// appliances were handed in.
bool placesBefore(const GXApplianceInfo& a, const GXApplianceInfo& b) {
    if (a.preferredOrder() != b.preferredOrder()) return a.preferredOrder() < b.preferredOrder();
    return a.key() < b.key();
}

}  // namespace

// The key carries the store front's identifier, so each store front keeps its own order and a
// change made under one leaves the others alone.
std::string KRXSettingsFacade::_currentStoreFrontAppOrderingPrefsKey() {
    return pf::format("AppIdentifierOrderingForStoreFront_%@", storeFrontIdentifier());
}

std::string KRXSettingsFacade::_legacyCurrentStoreFrontAppOrderingPrefsKey() {
    return pf::format("AppOrderingByStoreFront_%@", storeFrontIdentifier());
}

// An order counts as custom in either format: the current dictionary holding the ordering key, or
// any legacy value for this store front. An empty saved array counts too, because only the
// presence of the key is tested.
bool KRXSettingsFacade::hasCustomOrderedAppIdentifiers() {
    auto domain = sharedDorvanePreferences();
    pf::Value current = domain->objectForKey(_currentStoreFrontAppOrderingPrefsKey());
    if (current.isDictionary() && current.containsKey(kOrderingKey)) return true;
    return !domain->objectForKey(_legacyCurrentStoreFrontAppOrderingPrefsKey()).isNull();
}

// Reads the current format first and falls back to converting the legacy one. The conversion is
// computed on each call and not written back; only setOrderedAppIdentifiers stores the new format.
std::vector<std::string> KRXSettingsFacade::orderedAppIdentifiers() {
    auto domain = sharedDorvanePreferences();
    pf::Value current = domain->objectForKey(_currentStoreFrontAppOrderingPrefsKey());
    // An array that is present is final even when empty: neither the legacy list nor the
    // appliances are consulted then.
    if (current.isDictionary() && current[kOrderingKey].isArray()) return stringsOf(current[kOrderingKey]);

    // The legacy list names merchants while callers expect appliance keys, so this map translates
    // between the two. Primary appliances are left out, and of two appliances with the same
    // merchant the later one wins.
    std::map<std::string, pf::Ref<GXApplianceInfo>> byMerchant;
    if (auto* manager = GXApplianceManagerInterface::shared())
        for (auto& info : manager->arrangedAppliances())
            if (info && info->merchantIdentifier() && !info->primaryAppliance())
                byMerchant[*info->merchantIdentifier()] = info;

    std::vector<std::string> order;
    pf::Value legacy = domain->objectForKey(_legacyCurrentStoreFrontAppOrderingPrefsKey());
    for (const auto& merchant : stringsOf(legacy)) {
        auto it = byMerchant.find(merchant);
        if (it == byMerchant.end()) continue;
        order.push_back(it->second->key());
        // Erasing a placed merchant keeps a repeated legacy entry from placing it twice, and
        // leaves in the map just the appliances the legacy list did not name. With merchants A, B
        // and C and a legacy list of C, A, C, the keys of C and A are placed and B remains for the
        // sort below.
        byMerchant.erase(it);
    }
    std::vector<pf::Ref<GXApplianceInfo>> rest;
    for (auto& [merchant, info] : byMerchant) rest.push_back(info);
    std::sort(rest.begin(), rest.end(), [](auto& a, auto& b) { return placesBefore(*a, *b); });
    for (auto& info : rest) order.push_back(info->key());
    return order;
}

void KRXSettingsFacade::setOrderedAppIdentifiers(const std::vector<std::string>& identifiers) {
    auto domain = sharedDorvanePreferences();
    const std::string key = _currentStoreFrontAppOrderingPrefsKey();
    // Starts from the stored dictionary so that its other entries survive; only the ordering array
    // is replaced.
    pf::Value current = domain->objectForKey(key);
    if (!current.isDictionary()) current = pf::Value::dictionary();
    pf::Value array = pf::Value::array();
    for (const auto& identifier : identifiers) array.append(pf::Value(identifier));
    current.setObjectForKey(array, kOrderingKey);
    domain->setObjectForKey(current, key);
    // The legacy entry is cleared once the new order is stored, so hasCustomOrderedAppIdentifiers
    // has one of the two to find throughout.
    _nukeLegacyStoreFrontAppOrdering();
}

void KRXSettingsFacade::_nukeLegacyStoreFrontAppOrdering() {
    auto domain = sharedDorvanePreferences();
    const std::string key = _legacyCurrentStoreFrontAppOrderingPrefsKey();
    if (!domain->objectForKey(key).isNull()) domain->setObjectForKey(pf::Value(), key);
}

// Places the appliances named by orderedAppIdentifiers first, in that order, then fits each
// remaining one in beside its nearest neighbours by preferred order. Null appliances and those
// with an empty key are dropped, and a duplicate key yields one entry, the last handed in.
std::vector<pf::Ref<GXApplianceInfo>> KRXSettingsFacade::sortedApplianceArray(
    const std::vector<pf::Ref<GXApplianceInfo>>& appliances) {
    std::map<std::string, pf::Ref<GXApplianceInfo>> byKey;
    for (auto& info : appliances)
        if (info && !info->key().empty()) byKey[info->key()] = info;

    std::vector<pf::Ref<GXApplianceInfo>> result;
    for (const auto& key : orderedAppIdentifiers()) {
        auto it = byKey.find(key);
        if (it == byKey.end()) continue;
        result.push_back(it->second);
        // What stays in the map after this loop is exactly the set of appliances without a saved
        // place.
        byKey.erase(it);
    }

    // The map hands out the unplaced ones by ascending key, so the result repeats.
    for (auto& [key, info] : byKey) {
        const float order = info->preferredOrder();
        if (result.empty()) {
            result.push_back(info);
            continue;
        }
        // The predecessor is the entry with the highest order below this one, the successor the
        // entry with the lowest order above it. Both comparisons are strict, so among equal
        // candidates the first position is kept.
        std::optional<size_t> predecessor, successor;
        float predecessorOrder = 0, successorOrder = 0;
        for (size_t i = 0; i < result.size(); ++i) {
            float candidate = result[i]->preferredOrder();
            // An order of 0 or less never counts as a predecessor.
            if (candidate < order && candidate > 0 && candidate > predecessorOrder) {
                predecessor = i;
                predecessorOrder = candidate;
            }
            // A best order of exactly 0 counts as none found yet.
            if (candidate > order && (successorOrder == 0 || candidate < successorOrder)) {
                successor = i;
                successorOrder = candidate;
            }
        }
        // With placed orders 1, 3, 5 and a new order of 4, the predecessor is at 1 and the
        // successor at 2, so the new one goes to index 2. If the saved order is 5, 1 and the new
        // order is 3, the predecessor follows the successor, and the new one goes to index 0, in
        // front of the successor. A primary appliance without a predecessor goes to the very
        // front.
        size_t index;
        if (!predecessor && !successor)
            index = result.size();
        else if (predecessor && !successor)
            index = *predecessor + 1;
        else if (!predecessor)
            index = info->primaryAppliance() ? 0 : *successor;
        else
            index = *predecessor < *successor ? *predecessor + 1 : *successor;
        // An inserted appliance becomes a possible neighbour for those still to come, so the
        // positions found above hold for this one insertion only.
        result.insert(result.begin() + std::ptrdiff_t(index), info);
    }
    return result;
}
