/*
 * Turns an authentication page, given as an element or as a dictionary, into a sign-in screen.
 * Both entry points gather a merchant, optional page texts and an optional URL and pass them to
 * make, which looks up the authenticator and builds the screen. When there is a URL, make also
 * attaches a SwapOnPushController whose creator builds the catalog page for it. The result is null
 * when no authenticator fits, so callers must check it.
 */
#include "channels/screens/KRXFeedAuthenticationController.h"

#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXUserPasswordAuthenticator.h"
#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXInstallableResourceManager.h"
#include "channels/screens/KRXFeedAuthenticationResourcesMakers.h"
#include "channels/screens/SwapOnPushController.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "merchants/GXMerchant.h"
#include "platform/store/QVURLRequestProperties.h"

KRXFeedAuthenticationController::KRXFeedAuthenticationController(pf::Ref<GXUserPasswordAuthenticator> authenticator,
                                                                 pf::IRef<GXAuthenticationResources> resources)
    : GXUserPasswordAuthenticationController(std::move(authenticator), std::move(resources)) {}

pf::Ref<GXUserPasswordAuthenticator> KRXFeedAuthenticationController::authenticatorForMerchant(
    const pf::Ref<GXMerchant>& merchant) {
    if (!merchant) return nullptr;
    pf::Ref<GXAuthenticationManager> manager = GXAuthenticationManager::managerForAccountType(merchant->accountType());
    if (!manager) return nullptr;
    // No account is named here. The cast below gives null for an authenticator of another kind,
    // which make treats just like a missing manager.
    pf::IRef<GXAuthenticatorInterface> authenticator = manager->authenticatorWithAccount(nullptr);
    return pf::Ref<GXUserPasswordAuthenticator>(dynamic_cast<GXUserPasswordAuthenticator*>(authenticator.get()));
}

pf::Ref<KRXFeedAuthenticationController> KRXFeedAuthenticationController::make(
    const pf::Ref<GXMerchant>& merchant, pf::IRef<GXAuthenticationResources> pageResources,
    const std::optional<std::string>& urlAfterAuth) {
    pf::Ref<GXUserPasswordAuthenticator> authenticator = authenticatorForMerchant(merchant);
    if (!authenticator) {
        _KRXLog(3, kKRXFeedParserLog, "No sign-in for the account type of %@", merchant ? merchant->identifier().value_or("") : std::string());
        return nullptr;
    }
    // Page texts replace the account type's as a whole; nothing is merged. This must follow the
    // null check above, since the fallback reads the authenticator.
    if (!pageResources) pageResources = authenticator->resources();
    auto screen = pf::make<KRXFeedAuthenticationController>(authenticator, std::move(pageResources));
    if (urlAfterAuth && !urlAfterAuth->empty()) {
        auto next = pf::make<SwapOnPushController>();
        // The creator outlives this call, while urlAfterAuth is just a reference, so the lambda
        // captures a copy of the string and its own reference to the merchant.
        const std::string url = *urlAfterAuth;
        next->setControllerCreator([url, merchant]() -> pf::Ref<GXController> {
            KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
            pf::Ref<GXController> catalog = maker ? maker() : nullptr;
            // page is a borrowed view of catalog, which holds the reference. A missing maker, a
            // null catalog and a catalog without this interface end alike in a null controller.
            auto* page = dynamic_cast<KRXCatalogApplianceControllerInterface*>(catalog.get());
            if (!page) return nullptr;
            page->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(pf::URL::URLWithString(url)), merchant);
            return catalog;
        });
        screen->setAuthenticatingController(next);
    }
    return screen;
}

pf::Ref<KRXFeedAuthenticationController> KRXFeedAuthenticationController::initWithFeedElement(
    KRXFeedAuthenticationElement& element) {
    const auto& makers = KRXFeedAuthenticationResourcesMakers::installed();
    pf::IRef<GXAuthenticationResources> resources = makers.forElement ? makers.forElement(element) : nullptr;
    pf::Ref<GXMerchant> merchant = element.merchant();
    return make(merchant, std::move(resources), element.urlToLoadAfterAuth());
}

pf::Ref<KRXFeedAuthenticationController> KRXFeedAuthenticationController::initWithDictionary(
    const pf::Value& dictionary) {
    pf::Ref<GXMerchant> merchant = GXMerchant::merchantForObject(dictionary);
    const auto& makers = KRXFeedAuthenticationResourcesMakers::installed();
    pf::IRef<GXAuthenticationResources> resources =
        makers.forDictionary ? makers.forDictionary(dictionary["authentication-resources"], merchant) : nullptr;
    // A missing or non-string value becomes nullopt, and make treats an empty string the same way,
    // so none of them attaches a next page.
    const pf::Value& url = dictionary["load-url-after-auth"];
    return make(merchant, std::move(resources),
                url.isString() ? std::optional<std::string>(url.stringValue()) : std::nullopt);
}
