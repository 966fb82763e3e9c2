/*
 * Turns a raw merchant dictionary into a flat bag for the running version and checks the
 * signatures behind what that bag claims. The factory methods lead to initWithDictionary, which
 * normalizes the raw form and makes an object only if a merchant name survives. Making a bag does
 * not check its trust: isTrusted is a separate call that reads the normalized entries. The
 * accessors read the same dictionary and fall back to null values or version defaults when an
 * entry is missing or of another type.
 */
#include "merchants/KRXVendorBag.h"

#include "merchants/KRXSignatureCheck.h"
#include "merchants/KRXTrustMaterial.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace {

constexpr const char* kMusicStoreLog = "MUSIC_STORE";
constexpr const char* kFeedParserLog = "FEED_PARSER";
// Used both when a bag is tested against the running version and when its minimum is reported, so
// the two agree for a bag that states none.
constexpr const char* kDefaultMinimumVersion = "4.2";

// Entries of `from` laid over `into`.
void merge(pf::Value& into, const pf::Value& from) {
    // The merge is shallow: a nested dictionary in `from` replaces the one in `into` whole. To
    // combine metadata entry by entry, the caller must merge the inner dictionaries itself.
    for (const auto& [key, value] : from.dictionaryValue()) into.setObjectForKey(value, key);
}

// True as soon as one signature fits the message under the vendor key; an empty list, or a key
// that can't be parsed, gives false.
bool verifyMessage(const std::string& message, const std::vector<pf::Bytes>& signatures) {
    const pf::Bytes der = KRXTrustMaterial::vendorBagPublicKey();
    // d2i_PublicKey advances the pointer it is given, so it gets a separate cursor.
    const unsigned char* cursor = der.data();
    std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
        der.empty() ? nullptr : d2i_PublicKey(EVP_PKEY_RSA, nullptr, &cursor, long(der.size())), EVP_PKEY_free);
    if (!key) {
        _KRXLog(3, kMusicStoreLog, "Couldn't get sec key ref for public key.");
        return false;
    }
    for (const auto& signature : signatures) {
        if (KRXSignatureCheck::verifySHA1Signature(key.get(), message, signature)) return true;
    }
    return false;
}

// A claimed capability's signature: missing or not data fails.
bool verifyCapability(const pf::Value& bag, const char* signatureKey, const std::string& message) {
    // The signature is read from the same bag as the claim, so it has to sit at the bag's top
    // level after normalization.
    const pf::Value& signature = bag[signatureKey];
    if (!signature.isData()) return false;
    return verifyMessage(message, {signature.dataValue()});
}

// Extra metadata for internal builds, from a property list that a preference names. It is keyed by
// merchant, and each step that yields nothing ends in a null value.
pf::Value metadataAdditions() {
    if (!KRXDevice::runningAnInternalBuild()) return pf::Value();
    std::optional<std::string> name = sharedDorvanePreferences()->stringForKey("KRXVendorBagAdditionsPlist");
    if (!name || name->empty()) return pf::Value();
    std::string path = pf::boxPath(*name);
    if (path.empty()) return pf::Value();
    pf::Value additions = pf::propertyListWithContentsOfFile(path);
    return additions.isDictionary() ? additions : pf::Value();
}

}  // namespace

KRXVendorBag::KRXVendorBag(pf::Value bag, bool originatesFromStore)
    : _bag(std::move(bag)), _originatesFromStore(originatesFromStore) {}

std::vector<pf::Ref<KRXVendorBag>> KRXVendorBag::vendorBagsWithDictionaries(const pf::Value& dictionaries) {
    std::vector<pf::Ref<KRXVendorBag>> bags;
    for (const auto& dictionary : dictionaries.arrayValue()) {
        if (auto bag = vendorBagWithDictionary(dictionary)) bags.push_back(std::move(bag));
    }
    return bags;
}

pf::Ref<KRXVendorBag> KRXVendorBag::vendorBagWithDictionary(const pf::Value& dictionary) {
    return initWithDictionary(dictionary);
}

pf::Ref<KRXVendorBag> KRXVendorBag::initWithDictionary(const pf::Value& raw) {
    // Judged on the raw dictionary, because normalization drops these wrapper keys. A
    // "vendor-gk-3" that is already a dictionary does not count as coming from the store; only its
    // string form does.
    const bool fromStore = raw.containsKey("vendor-gk-8") || raw["vendor-gk-3"].isString();
    pf::Value bag = _normalizeBag(raw);
    if (!bag["merchant"].isString()) return nullptr;
    return pf::make<KRXVendorBag>(std::move(bag), fromStore);
}

// An entry may be a dictionary or a string holding a serialized property list. Whatever does not
// end up as a dictionary becomes null, which callers can test before they store it.
pf::Value KRXVendorBag::_rehydrateDictionaryFromBag(const std::string& key, const pf::Value& raw) {
    pf::Value value = raw[key];
    if (value.isString()) value = pf::propertyListWithData(std::string_view(value.stringValue()));
    return value.isDictionary() ? value : pf::Value();
}

// Works in three stages: unwrap the raw form, pick the variant for the running version, then lay
// internal additions over the metadata. The order matters, since a chosen variant replaces
// everything unwrapped before it.
pf::Value KRXVendorBag::_normalizeBag(const pf::Value& raw) {
    pf::Value result = pf::Value::dictionary();
    if (raw.containsKey("vendor-gk-8")) {
        merge(result, _rehydrateDictionaryFromBag("vendor-gk-8", raw));
    } else if (raw.containsKey("merchant")) {
        const pf::Value& main = raw["vendor-gk-3"];
        if (main.isNull()) {
            result = raw;
        } else {
            result = raw;
            result.removeObjectForKey("vendor-gk-3");
            result.removeObjectForKey("vendor-gk-1");
            if (main.isDictionary() || main.isString()) {
                if (main.isString()) {
                    pf::Value metadata = _rehydrateDictionaryFromBag("metadata", raw);
                    if (!metadata.isNull()) result.setObjectForKey(metadata, "metadata");
                }
                pf::Value feedResources = _rehydrateDictionaryFromBag("vendor-gk-1", raw);
                if (!feedResources.isNull()) result.setObjectForKey(feedResources, "feed-resources");
                // Merged last, so on a shared key the inner bag wins over the outer dictionary,
                // including the "metadata" and "feed-resources" set just above.
                merge(result, _rehydrateDictionaryFromBag("vendor-gk-3", raw));
            }
        }
    }

    if (_bagValidForCurrentVersion(result)) {
        result.removeObjectForKey("vendor-bag-versions");
    } else {
        // Taken out before the result is emptied. The first variant that fits becomes the whole
        // bag and inherits nothing from the outer one, so it must carry its own "merchant".
        pf::Value variants = result["vendor-bag-versions"];
        result = pf::Value::dictionary();
        for (const auto& variant : variants.arrayValue()) {
            if (variant.isDictionary() && _bagValidForCurrentVersion(variant)) {
                merge(result, variant);
                break;
            }
        }
    }

    // Also catches a raw dictionary of neither form and a bag with no fitting variant, since both
    // leave the result without a merchant.
    if (!result["merchant"].isString()) {
        _KRXLog(4, kMusicStoreLog, "Invalid vendor bag: %@", raw);
        return pf::Value::dictionary();
    }

    pf::Value additions = metadataAdditions();
    const pf::Value& entry = additions[result["merchant"].stringValue()];
    if (entry.isDictionary()) {
        // Merged into the existing metadata, so entries the additions don't mention stay and those
        // they do mention are replaced.
        pf::Value metadata = result["metadata"].isDictionary() ? result["metadata"] : pf::Value::dictionary();
        merge(metadata, entry["metadata"]);
        result.setObjectForKey(metadata, "metadata");
    }
    return result;
}

// Both bounds are inclusive. With 5.1 running, a minimum of 5.1 passes and one of 5.2 fails. A
// missing maximum defaults to the running version itself and so sets no upper limit.
bool KRXVendorBag::_bagValidForCurrentVersion(const pf::Value& bag) {
    const std::string running = KRXVersionInfo::versionSoftware();
    const std::string minimum = bag["minimum-required-version"].stringValue(kDefaultMinimumVersion);
    const std::string maximum = bag["maximum-version"].stringValue(running);
    return KRXVersionInfo::compareNumerically(minimum, running) <= 0 &&
           KRXVersionInfo::compareNumerically(maximum, running) >= 0;
}

// A capability that is not claimed, or whose signature fits, falls through to the next check; the
// first failure ends the chain and is the one logged. A bag that claims nothing passes. Each
// signed message starts with the merchant's id, which ties a signature to that merchant.
bool KRXVendorBag::isTrusted() const {
    const std::string merchant = merchantID();
    const char* failure = nullptr;
    if (_bag["lumora-client-enabled"].boolValue() &&
        !verifyCapability(_bag, "lumora-client-signature", merchant + KRXTrustMaterial::storeClientCapabilityTag())) {
        failure = "Lumora Client not verified";
    } else if (_bag["parvel-auth-enabled"].boolValue() &&
               !verifyCapability(_bag, "parvel-auth-signature",
                                 merchant + KRXTrustMaterial::cloudAccountCapabilityTag())) {
        failure = "Parvel Auth not verified";
    } else if (_bag["vendorBagLoadedByAddSite"].boolValue()) {
        std::vector<pf::Bytes> authorizations;
        if (auto stored = KRXSettingsFacade::sharedInstance()->addSiteDeviceAuthorizations()) {
            for (const auto& authorization : stored->arrayValue()) {
                if (authorization.isData()) authorizations.push_back(authorization.dataValue());
            }
        }
        const std::string device = KRXDevice::uniqueIdentifier();
        // One matching authorization is enough. An empty device id fails outright, as the message
        // would otherwise shrink to the merchant's id alone.
        if (authorizations.empty() || device.empty() || !verifyMessage(merchant + device, authorizations)) {
            failure = "Invalid Site";
        }
    }
    if (!failure) return true;
    _KRXLog(3, kFeedParserLog, "Trust failure for merchant %@: %@", merchant, failure);
    return false;
}

pf::Value KRXVendorBag::dictionaryForKey(const char* key) const {
    const pf::Value& value = _bag[key];
    return value.isDictionary() ? value : pf::Value();
}

bool KRXVendorBag::isEnabled() const { return _bag["enabled"].boolValue(); }
std::string KRXVendorBag::minimumRequiredVersion() const {
    return _bag["minimum-required-version"].stringValue(kDefaultMinimumVersion);
}
std::string KRXVendorBag::maximumVersion() const {
    return _bag["maximum-version"].stringValue(KRXVersionInfo::versionSoftware());
}
std::string KRXVendorBag::merchantID() const { return _bag["merchant"].stringValue(); }
pf::Value KRXVendorBag::metadata() const { return dictionaryForKey("metadata"); }
pf::Value KRXVendorBag::feedResources() const { return dictionaryForKey("feed-resources"); }
pf::Value KRXVendorBag::appConfiguration() const { return dictionaryForKey("app-dictionary"); }
// An absent or non-string entry gives nullopt, which keeps "no profile required" distinct from an
// empty string.
std::optional<std::string> KRXVendorBag::requiresProfileId() const {
    const pf::Value& value = _bag["requires-profile-with-id"];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}
pf::Value KRXVendorBag::feedResourceForKey(const std::string& key) const { return feedResources()[key]; }
pf::Value KRXVendorBag::metadatumForKey(const std::string& key) const { return metadata()[key]; }
pf::Value KRXVendorBag::appConfigurationForKey(const std::string& key) const { return appConfiguration()[key]; }

std::string KRXVendorBag::description() const {
    return pf::format("<%@: %@ (%@)>", GXClassName(*this), merchantID(), _originatesFromStore ? "store" : "ad hoc");
}
