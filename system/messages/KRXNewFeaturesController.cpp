/*
 * Collects the store locale and the enabled merchants' identifiers, appends them as flags to a
 * page address and launches the what's-new application with the result. wasPushed() tries at once;
 * if something is lacking, a repeating timer runs the same collecting steps until _canLaunch()
 * agrees or the retries run out. Collected values stay in optional members, so a retry asks only
 * for what is still unset. Both outcomes end in _removeFromStack(), by a delayed timer after a
 * launch and directly after giving up.
 */
#include "system/messages/KRXNewFeaturesController.h"

#include "merchants/GXMerchant.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXProcessManager.h"
#include "platform/services/KRXStoreFront.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXWaitSpinnerControl.h"

namespace {

constexpr double kRetryInterval = 5.0;
constexpr int32_t kLastRetry = 4;  // the fifth expiry, 25 s after the push
constexpr double kRemovalDelay = 3.0;
// The two limits count different things: this one counts enabled merchants, the next the
// identifiers collected from them. Eight merchants of which one has no identifier give 7, which is
// enough to launch; with two lacking it, 6 is not.
constexpr size_t kMerchantsNeeded = 8;
constexpr size_t kMerchantsToLaunch = 6;  // more than this many
// What may stand in the launch URL as it is: the URL's own delimiters and the flags' ",".
constexpr std::string_view kLaunchURLAllowed = "!#$&'()*+,-./:;=?@_~";

std::optional<std::string> metadataString(const pf::Ref<GXMerchant>& merchant, const char* key) {
    if (!merchant) return std::nullopt;
    pf::Value value = merchant->infoMetadataValue(key);
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

// Tells whether the store's metadata has arrived, not whether it names a page; _launchApp() deals
// with a missing page.
bool storeHasMetadata() {
    pf::Ref<GXMerchant> store = GXMerchant::lmrs();
    pf::Ref<GXMerchantInfo> info = store ? store->info() : nullptr;
    return info && info->metadata().isDictionary();
}

}  // namespace

KRXNewFeaturesController::KRXNewFeaturesController(std::optional<std::string> urlString)
    : _urlString(std::move(urlString)) {}

KRXNewFeaturesController::~KRXNewFeaturesController() {
    if (_storeWaitTimer) _storeWaitTimer->invalidate();
    if (_removalTimer) _removalTimer->invalidate();
}

std::string KRXNewFeaturesController::whatsNewPageURLForBase(const std::string& base) {
    std::string language = pf::systemLanguage();
    if (language == "nb") language = "no";
    // Nothing is put between base and language, so the base must bring its own trailing slash.
    return base + language + ".lproj/WhatsNew.html";
}

void KRXNewFeaturesController::wasPushed() {
    _getStoreID();
    _getMerchantIDs();
    // When everything is there already, neither the prompt nor the retry timer is created.
    if (_canLaunch()) return _launchApp();
    _KRXLog(4, kKRXSystemLog, "What's New: invoked but needed info currently unavailable (store response ?)");
    _prompt = pf::make<GXWaitPromptControl>();
    _prompt->setAutoresizingMask(18);
    addSubview(_prompt);
    // The controller owns the timer and the timer owns the block, so a strong reference here would
    // keep both alive for good. The strong reference taken inside the block holds the controller
    // while the handler may remove it from the stack.
    pf::Weak<KRXNewFeaturesController> weakThis(this);
    _storeWaitTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kRetryInterval, true, [weakThis](pf::Timer* timer) {
            if (auto self = weakThis.strongRef()) self->_retryTimerExpired(timer);
        });
}

void KRXNewFeaturesController::_getStoreID() {
    // A locale found earlier or set from outside is kept.
    if (_storeLocaleID) return;
    if (pf::Ref<KRXStoreFrontLocale> locale = KRXStoreFront::sharedInstance()->locale()) {
        _storeLocaleID = locale->uniqueIdentifier();
        return;
    }
    _KRXLog(3, kKRXSystemLog, "What's New: store response failed to set locale (so no What's New) - will retry in %g seconds",
            kRetryInterval);
}

void KRXNewFeaturesController::_getMerchantIDs() {
    if (_enabledMerchantIDs) return;
    std::vector<pf::Ref<KRXMerchant>> merchants = KRXMerchantCoordinator::sharedInstance()->enabledMerchants();
    // A shorter list counts as not yet loaded: the member stays unset, so the next expiry asks
    // again.
    if (merchants.size() >= kMerchantsNeeded) {
        std::vector<std::string> identifiers;
        for (const auto& merchant : merchants)
            if (auto identifier = merchant->identifier()) identifiers.push_back(*identifier);
        _enabledMerchantIDs = std::move(identifiers);
        return;
    }
    _KRXLog(3, kKRXSystemLog,
            "What's New: store response failed to set merchants (so no What's New) - will retry in %g seconds",
            kRetryInterval);
}

bool KRXNewFeaturesController::_canLaunch() const {
    // A page address given at construction makes the store's metadata unnecessary, but the locale
    // and the merchants are needed either way.
    const bool hasPageSource = _urlString || storeHasMetadata();
    return hasPageSource && _storeLocaleID && _enabledMerchantIDs && _enabledMerchantIDs->size() > kMerchantsToLaunch;
}

void KRXNewFeaturesController::_retryTimerExpired(pf::Timer*) {
    _getStoreID();
    _getMerchantIDs();
    if (_canLaunch()) {
        // Stopped before the launch, since a further expiry would launch the application again.
        if (_storeWaitTimer) _storeWaitTimer->invalidate();
        _storeWaitTimer = nullptr;
        return _launchApp();
    }
    // The old count is compared, so the five expiries test 0, 1, 2, 3 and 4, and the fifth gives
    // up. The logged time is 5 * (4 + 1) = 25 seconds.
    if (_retryCount++ == kLastRetry) {
        _KRXLog(3, kKRXSystemLog, "What's New: store response timed out (%g seconds)", kRetryInterval * (kLastRetry + 1));
        _cancel();
    }
}

std::optional<std::string> KRXNewFeaturesController::_whatsNewURL() {
    // An address from the constructor wins, then the preference, then the store's metadata. The
    // preference is taken as a complete address, while the store's value is a base that still
    // needs language and page name. The choice is stored, so later calls return the same address.
    if (!_urlString) {
        if (auto custom = sharedDorvanePreferences()->stringForKey("WhatsNewCustomURLString"))
            _urlString = *custom;
        else if (auto base = metadataString(GXMerchant::lmrs(), "WhatsNewURL"))
            _urlString = whatsNewPageURLForBase(*base);
    }
    return _urlString;
}

std::vector<std::string> KRXNewFeaturesController::_whatsNewConfiguration() const {
    std::vector<std::string> flags;
    // The order is fixed: merchant identifiers, then the store front, then the features.
    if (_enabledMerchantIDs) flags = *_enabledMerchantIDs;
    if (_storeLocaleID) flags.push_back("STOREFRONT_" + *_storeLocaleID);
    for (const char* feature : {"WNF1", "WNF2", "WNF3", "WNF4", "WNF5", "WNF6"}) flags.push_back(feature);
    return flags;
}

void KRXNewFeaturesController::_launchApp() {
    std::optional<std::string> page = _whatsNewURL();
    if (!page) {
        _KRXLog(4, kKRXSystemLog, "What's New: No What's New URL in the store bag, so we can't launch");
        return _cancel();
    }
    // A page URL that has a query already gets the flags as one more part of it.
    std::string withFlags = *page;
    bool first = true;
    for (const std::string& flag : _whatsNewConfiguration()) {
        // The original page is searched, not the growing string. Flags A and B turn "page.html"
        // into "page.html?A,B" and "page.html?x=1" into "page.html?x=1&A,B".
        if (first)
            withFlags += page->find('?') == std::string::npos ? "?" : "&";
        else
            withFlags += ",";
        withFlags += flag;
        first = false;
    }
    // The whole page address, flags included, travels as the query of the launch URL, so
    // characters outside the allowed set are escaped.
    const std::string launchURL = "whatsnew:///?" + pf::percentEncode(withFlags, kLaunchURLAllowed);
    KRXProcessManager::sharedInstance().activateApplication(kKRXWhatsNewBundleIdentifier, launchURL, false, nullptr);
    pf::Weak<KRXNewFeaturesController> weakThis(this);
    // One shot: the controller stays on the stack for 3 s after requesting the launch. The weak
    // reference lets it go earlier if something else removes it.
    _removalTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kRemovalDelay, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) self->_removeFromStack();
    });
}

void KRXNewFeaturesController::_cancel() {
    // There is no timer when the first attempt in wasPushed() finds no page, hence the test.
    if (_storeWaitTimer) _storeWaitTimer->invalidate();
    _storeWaitTimer = nullptr;
    _removeFromStack();
}

void KRXNewFeaturesController::_removeFromStack() {
    // The stack may hold the last reference; this one keeps the object alive until the call has
    // returned.
    pf::Ref<KRXNewFeaturesController> protectedThis(this);
    if (GXControllerStack* stack = this->stack()) stack->removeController(protectedThis);
}
