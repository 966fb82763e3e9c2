/*
 * Reads a merchant's settings out of its vendor bag and turns loosely typed entries into strings,
 * flags, numbers and containers. Most getters go through stringForKey() or boolForKey(), which
 * look the key up again on each call, so they follow whatever the bag then holds. The enabled
 * flag, metadata and feed resources are instead taken from the bag at construction and can be
 * replaced by their setters without touching it. Enablement combines three sources: the bag's
 * removal mark, the flag, and a feature switch whose name is derived from the merchant's
 * identifier.
 */
#include "merchants/GXMerchantInfo.h"

#include "merchants/GXFeatureManager.h"
#include "merchants/KRXVendorBag.h"
#include "platform/base/Digest.h"
#include "platform/services/KRXDevice.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cstdlib>

namespace {

// Used when "preferred-order" is absent or is not a number.
constexpr float kDefaultMerchantOrder = 200.0f;

// A number, or text that is wholly one ("12.5").
std::optional<double> numberFrom(const pf::Value& value) {
    if (value.isInteger() || value.isReal()) return value.doubleValue();
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    // The pointer refers into the value's own string, so it is good only while that value is
    // unchanged.
    const char* text = value.stringValue().c_str();
    char* end = nullptr;
    double number = std::strtod(text, &end);
    // strtod leaves end at the start when it read no number at all, as for "abc".
    if (end == text) return std::nullopt;
    while (*end == ' ') ++end;
    // Trailing blanks are tolerated, anything else is not: "12.5 " gives 12.5, while "12.5px"
    // stops at "p" and gives none.
    if (*end != '\0') return std::nullopt;
    return number;
}

}  // namespace

pf::Ref<GXMerchantInfo> GXMerchantInfo::infoWithVendorBag(pf::Ref<KRXVendorBag> bag) {
    if (!bag) return nullptr;
    return pf::make<GXMerchantInfo>(std::move(bag));
}

// The parameter is moved from before the body runs, so the body must use _vendorBag. Unlike
// infoWithVendorBag(), which answers null, a null bag here trips the check.
GXMerchantInfo::GXMerchantInfo(pf::Ref<KRXVendorBag> bag) : _vendorBag(std::move(bag)) {
    PF_CHECK(_vendorBag);
    _metadata = _vendorBag->bag()["metadata"];
    _feedResources = _vendorBag->bag()["feed-resources"];
    useDefaultEnablement();
}

// Defined here because the header only forward-declares KRXVendorBag, and releasing the reference
// needs the complete type.
GXMerchantInfo::~GXMerchantInfo() = default;

void GXMerchantInfo::useDefaultEnablement() { _enabled.store(_vendorBag->isEnabled()); }

// Removal is tested first, so it overrides both the flag and the switch. A false flag does not
// settle the matter: after setEnabled(false) the merchant is still enabled if its feature switch
// is on.
bool GXMerchantInfo::enabled() {
    if (hasBeenRemoved()) return false;
    if (_enabled.load()) return true;
    return GXFeatureManager::sharedInstance()->isFeatureEnabled(featureName());
}

// For the identifier "abc", whose MD5 begins 900150, the code is "a9001".
std::string GXMerchantInfo::_featureCode() const {
    const std::string identifier = merchantID();
    if (identifier.empty()) return "";
    return identifier.substr(0, 1) + pf::md5HexString(identifier).substr(0, 4);
}

std::string GXMerchantInfo::featureName() {
    std::lock_guard guard(_featureNameLock);
    // Computed on first use and then kept. A name given to setFeatureName() beforehand is never
    // overwritten, and one given later replaces the computed name. The lock covers test and
    // assignment together, and the name is returned as a copy.
    if (!_featureName) _featureName = pf::md5HexString(_featureCode());
    return *_featureName;
}

void GXMerchantInfo::setFeatureName(std::string name) {
    std::lock_guard guard(_featureNameLock);
    _featureName = std::move(name);
}

pf::Value GXMerchantInfo::valueForKey(const std::string& key) const { return _vendorBag->valueForKey(key); }

// Wrongly typed entries count as absent: a number under the key gives none and is not converted to
// text. An empty string is still a value.
std::optional<std::string> GXMerchantInfo::stringForKey(const char* key) const {
    const pf::Value& value = _vendorBag->bag()[key];
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

bool GXMerchantInfo::boolForKey(const char* key) const {
    const pf::Value& value = _vendorBag->bag()[key];
    if (value.isNumber()) return value.boolValue();
    if (value.isString()) {
        const std::string& text = value.stringValue();
        // Only these exact spellings are true, so "Yes" and "TRUE" are false, as is a missing key.
        return text == "YES" || text == "yes" || text == "true" || text == "1";
    }
    return false;
}

std::string GXMerchantInfo::merchantID() const { return _vendorBag->merchantID(); }

std::optional<std::string> GXMerchantInfo::menuTitle() const {
    std::optional<std::string> title = stringForKey("menu-title");
    if (!title) return std::nullopt;
    return localizedStoreString(*title);
}

// The entry is either one URL for all displays or a dictionary of URLs keyed by display height. A
// dictionary without a string for the current height gives none, with no fallback to another
// height.
std::optional<std::string> GXMerchantInfo::menuIconURL() const {
    const pf::Value& icon = _vendorBag->bag()["menu-icon-url"];
    if (icon.isString()) return icon.stringValue();
    if (!icon.isDictionary()) return std::nullopt;
    const pf::Value& entry = icon[KRXSettingsFacade::sharedInstance()->resourceDisplayHeight()];
    if (!entry.isString()) return std::nullopt;
    return entry.stringValue();
}

std::optional<std::string> GXMerchantInfo::menuIconURLVersion() const { return stringForKey("menu-icon-url-version"); }
std::optional<std::string> GXMerchantInfo::rootURL() const { return stringForKey("root-url"); }
std::optional<std::string> GXMerchantInfo::topShelfControllerClassName() const {
    return stringForKey("DVTopShelfControllerClassName");
}
std::optional<std::string> GXMerchantInfo::settingsControllerClassName() const {
    return stringForKey("DVSettingsControllerClassName");
}
std::optional<std::string> GXMerchantInfo::authType() const { return stringForKey("auth-type"); }
std::optional<std::string> GXMerchantInfo::bootstrapResourceURL() const { return stringForKey("bootstrap-url"); }
std::optional<std::string> GXMerchantInfo::bootstrapResourceVersion() const { return stringForKey("bootstrap-version"); }
std::optional<std::string> GXMerchantInfo::bootstrapResourceSHA256() const { return stringForKey("bootstrap-sha256"); }
std::optional<std::string> GXMerchantInfo::javascriptURL() const { return stringForKey("javascript-url"); }
std::optional<std::string> GXMerchantInfo::javascript() const { return stringForKey("javascript"); }

float GXMerchantInfo::preferredOrder() const {
    return float(numberFrom(_vendorBag->bag()["preferred-order"]).value_or(kDefaultMerchantOrder));
}

bool GXMerchantInfo::usesParentalControls() const { return boolForKey("use-parental-controls"); }

int32_t GXMerchantInfo::defaultParentalControlsAccessMode() const {
    std::optional<std::string> level = stringForKey("default-parental-controls-access-level");
    // An absent level compares unequal to both words and so ends at 0, like any unknown word.
    if (level == "hide") return 1;
    if (level == "ask") return 2;
    return 0;
}

std::optional<std::string> GXMerchantInfo::supportURL() const { return stringForKey("support-url"); }

pf::Value GXMerchantInfo::appDictionary() const {
    const pf::Value& value = _vendorBag->bag()["app-dictionary"];
    return value.isDictionary() ? value : pf::Value();
}

pf::Value GXMerchantInfo::screensaverDictionaries() const {
    const pf::Value& value = _vendorBag->bag()["screensaver"];
    // A lone dictionary is wrapped in an array of one, so callers handle a single shape; anything
    // but a dictionary or an array becomes null.
    if (value.isDictionary()) return pf::Value::array({value});
    return value.isArray() ? value : pf::Value();
}

bool GXMerchantInfo::pinToMerchant() const { return boolForKey("pin-merchant"); }

pf::Value GXMerchantInfo::excludedMerchantIDs() const {
    const pf::Value& value = _vendorBag->bag()["excluded-merchants"];
    return value.isArray() ? value : pf::Value();
}

bool GXMerchantInfo::useShortNowPlayingIdlePresentationTime() const {
    return boolForKey("use-short-now-playing-idle-presentation-time");
}
bool GXMerchantInfo::allowsPlaybackOnExit() const { return boolForKey("allow-audio-playback-on-exit"); }
bool GXMerchantInfo::allowsAskToBuy() const { return boolForKey("allow-ask-to-buy"); }

pf::Value GXMerchantInfo::privacyDictionary() const {
    const pf::Value& value = _vendorBag->bag()["privacy"];
    return value.isDictionary() ? value : pf::Value();
}

bool GXMerchantInfo::hasOnboarding() const {
    // Kept in a local because the identifier below may refer into it.
    const pf::Value privacy = privacyDictionary();
    const pf::Value& identifier = privacy["bundle-identifier"];
    return identifier.isString() && !identifier.stringValue().empty();
}

bool GXMerchantInfo::isPrimary() const { return boolForKey("DVPrimaryAppliance"); }
bool GXMerchantInfo::isReadFromLocalBag() const { return boolForKey("isReadFromLocal"); }
bool GXMerchantInfo::isLoadedByAddSite() const { return boolForKey("vendorBagLoadedByAddSite"); }
bool GXMerchantInfo::hasBeenRemoved() const { return boolForKey("has-been-removed"); }
// A merchant with the Lumora key counts as a feed merchant even without "is-feed-merchant".
bool GXMerchantInfo::isFeedMerchant() const { return boolForKey("is-feed-merchant") || isLumoraFeedMerchant(); }
bool GXMerchantInfo::isLumoraFeedMerchant() const { return boolForKey("lumora-client-enabled"); }
bool GXMerchantInfo::isSDKMerchant() const { return boolForKey("is-sdk-merchant"); }

bool GXMerchantInfo::shouldAllowRemoteInspectionOfJSContext() const {
    // An internal build answers before the bag is consulted; otherwise all three conditions below
    // must hold.
    if (KRXDevice::runningAnInternalBuild()) return true;
    // A user-added site's scripts may be inspected only while the user develops sites.
    return isLoadedByAddSite() && KRXSettingsFacade::sharedInstance()->addSiteIsEnabled() && _vendorBag->isTrusted();
}
