/*
 * Gathers the photo sources that channels offer the screen saver. One list comes from the enabled
 * merchants' own information and one from a property list in the bundle; both drop channels hidden
 * by parental controls. The merge lets a merchant's entry replace the bundled entry for the same
 * source, then sorts by preferred order. The coordinator's provider and the local-collection test
 * both read this merged list, built anew at each call.
 */
#include "system/screensaver/KRXMerchantCoordinatorScreenSaverAdditions.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <algorithm>
#include <climits>

namespace {

constexpr const char* kMerchantIDKey = "KRXScreenSaverMerchantID";
constexpr const char* kCanonicalNameKey = "canonical-name";
constexpr const char* kCollectionIdentifierKey = "photo-collection-identifier";
constexpr const char* kPreferredOrderKey = "preferred-order";
constexpr const char* kReadFromLocalKey = "KRXScreensaverIsReadFromLocal";

// Hidden channels offer nothing; without a parental-control manager nothing is allowed.
bool hiddenByParentalControls(const std::string& merchantID) {
    auto* parental = GXParentalControlManagerInterface::shared();
    return !parental || parental->accessModeForMerchantIdentifier(merchantID) == 1;
}

int64_t preferredOrder(const pf::Value& entry) {
    const pf::Value& order = entry[kPreferredOrderKey];
    // An order that is missing or not a number becomes INT32_MAX, which puts the entry behind
    // those with smaller orders.
    return order.isNumber() ? order.intValue() : INT32_MAX;
}

// Stable, so entries of the same order keep the order they came in.
void sortByPreferredOrder(pf::Value::Array& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const pf::Value& a, const pf::Value& b) { return preferredOrder(a) < preferredOrder(b); });
}

bool sameSource(const pf::Value& a, const pf::Value& b) {
    // Merchant, name and collection together identify a source; entries that differ only in other
    // keys, such as the order, still count as the same.
    return a[kMerchantIDKey] == b[kMerchantIDKey] && a[kCanonicalNameKey] == b[kCanonicalNameKey] &&
           a[kCollectionIdentifierKey] == b[kCollectionIdentifierKey];
}

}  // namespace

pf::Ref<KRXMerchant> screensaverMerchantWithIdentifier(const KRXMerchantCoordinator& coordinator,
                                                       const std::string& identifier) {
    if (auto merchant = coordinator.merchantWithIdentifier(identifier)) return merchant;
    // The direct lookup can miss a channel that only the full list holds. A merchant without an
    // identifier matches nothing here.
    for (const auto& merchant : coordinator.allMerchants())
        if (merchant->identifier() == std::optional<std::string>(identifier)) return merchant;
    return nullptr;
}

pf::Value _screensaverDictionariesFromVendorBags(const KRXMerchantCoordinator& coordinator) {
    pf::Value::Array entries;
    for (const auto& merchant : coordinator.enabledMerchants()) {
        auto identifier = merchant->identifier();
        auto info = merchant->info();
        if (!identifier || !info || hiddenByParentalControls(*identifier)) continue;
        pf::Value offered = info->screensaverDictionaries();
        for (const pf::Value& dictionary : offered.arrayValue()) {
            if (!dictionary.isDictionary()) continue;
            pf::Value entry = dictionary;
            // Records which channel made the offer; the merge and the local-collection test depend
            // on this key.
            entry.setObjectForKey(pf::Value(*identifier), kMerchantIDKey);
            entries.push_back(std::move(entry));
        }
    }
    sortByPreferredOrder(entries);
    return pf::Value(std::move(entries));
}

pf::Value _screensaverDictionariesFromResource(const KRXMerchantCoordinator& coordinator) {
    pf::Value::Array entries;
    std::string path = pf::Bundle::mainBundle()->pathForResourceOfType("ScreensaverDictionaries", "plist");
    // Without the resource the list is empty, and the merchants' own offers still stand.
    if (path.empty()) return pf::Value(std::move(entries));
    pf::Value listed = pf::propertyListWithContentsOfFile(path);
    for (const pf::Value& entry : listed.arrayValue()) {
        const pf::Value& merchantID = entry[kMerchantIDKey];
        if (!entry.isDictionary() || !merchantID.isString()) continue;
        auto merchant = screensaverMerchantWithIdentifier(coordinator, merchantID.stringValue());
        if (!merchant || !merchant->enabled()) continue;
        auto info = merchant->info();
        // A Flickr entry is dropped only when the merchant is known to be a feed merchant; missing
        // information keeps it.
        if (merchantID.stringValue() == "flickr" && info && info->isFeedMerchant()) continue;
        if (hiddenByParentalControls(merchantID.stringValue())) continue;
        entries.push_back(entry);
    }
    return pf::Value(std::move(entries));
}

pf::Value screensaverDictionaries(const KRXMerchantCoordinator& coordinator) {
    pf::Value fromBags = _screensaverDictionariesFromVendorBags(coordinator);
    pf::Value::Array merged = fromBags.arrayValue();
    pf::Value shipped = _screensaverDictionariesFromResource(coordinator);
    for (const pf::Value& entry : shipped.arrayValue()) {
        // For example, merchants offer A with order 5 and B with none, and the bundle lists A with
        // order 1 and C with order 3. The bundled A is dropped and the result is C, A, B.
        bool offered = std::any_of(fromBags.arrayValue().begin(), fromBags.arrayValue().end(),
                                   [&](const pf::Value& bagEntry) { return sameSource(bagEntry, entry); });
        if (!offered) merged.push_back(entry);
    }
    // The bundled entries were appended at the end, so the whole list is sorted again; on equal
    // orders the merchants' entries stay ahead.
    sortByPreferredOrder(merged);
    return pf::Value(std::move(merged));
}

void installScreenSaverDescriptions() {
    KRXMerchantCoordinator::setScreenSaverDescriptionsProvider(
        [](const KRXMerchantCoordinator& coordinator) { return screensaverDictionaries(coordinator); });
}

bool isLMRSFeedCollectionReadFromLocal(const KRXMerchantCoordinator& coordinator, const std::string& collectionID) {
    // The first match decides. As the merge has dropped bundled duplicates, a merchant's entry for
    // the collection settles the answer even when the bundle lists it too.
    pf::Value sources = screensaverDictionaries(coordinator);
    for (const pf::Value& entry : sources.arrayValue()) {
        if (entry[kMerchantIDKey] == pf::Value("lmrs") && entry[kCanonicalNameKey] == pf::Value("KRXFeedScreensaverPhotos") &&
            entry[kCollectionIdentifierKey] == pf::Value(collectionID))
            return entry[kReadFromLocalKey].boolValue();
    }
    return false;
}
