#include "merchants/GXMerchant.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXStoreFront.h"
#include "platform/store/QVURLRequestProperties.h"
#include "merchants/GXMerchantInfo.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "merchants/KRXURLDocument.h"
#include "merchants/KRXVendorBag.h"
#include "merchants/KRXStoreFrontStoreAdditions.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "ui/lists/GXControlMediator.h"

namespace {

constexpr const char* kMerchantIDKey = "GXMerchantID";

// `over`'s fields laid over `base`'s.
pf::HTTPHeaderFields overlaid(pf::HTTPHeaderFields base, const pf::HTTPHeaderFields& over) {
    for (const auto& field : over.fields()) base.set(field.first, field.second);
    return base;
}

}  // namespace

GXMerchant::GXMerchant() = default;

pf::Ref<GXMerchant> GXMerchant::merchantForObject(const pf::Object& object, pf::Ref<GXMerchant> defaultMerchant) {
    if (auto* document = dynamic_cast<const KRXURLDocument*>(&object)) {
        pf::Ref<GXMerchant> merchant = document->merchant();
        return merchant ? merchant : defaultMerchant;
    }
    if (auto* control = dynamic_cast<const GXControl*>(&object)) return merchantForControl(*control, std::move(defaultMerchant));
    if (auto* mediator = dynamic_cast<const GXControlMediator*>(&object)) {
        if (GXControl* control = mediator->control()) return merchantForControl(*control, std::move(defaultMerchant));
    }
    return defaultMerchant;
}

pf::Ref<GXMerchant> GXMerchant::merchantForControl(const GXControl& control, pf::Ref<GXMerchant> defaultMerchant) {
    const pf::Value identifier = control.inheritedValueForKey(kMerchantIDKey);
    if (identifier.isString() && !identifier.stringValue().empty()) {
        if (pf::Ref<GXMerchant> merchant =
                KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(identifier.stringValue()))
            return merchant;
    }
    return defaultMerchant;
}

pf::Ref<GXMerchant> GXMerchant::merchantForObject(const pf::Value& dictionary) {
    const pf::Value& identifier = dictionary[kMerchantIDKey];
    if (!identifier.isString() || identifier.stringValue().empty()) return nullptr;
    return KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier(identifier.stringValue());
}

pf::Ref<GXMerchant> GXMerchant::merchantWithClosestAffinityToURL(const std::string& url) {
    auto* parental = GXParentalControlManagerInterface::shared();
    for (const auto& merchant : KRXMerchantCoordinator::sharedInstance()->enabledMerchants()) {
        if (parental && parental->accessModeForMerchantIdentifier(merchant->identifier().value_or("")) == 1) continue;
        if (merchant->hasAffinityToURL(url)) return merchant;
    }
    return nullptr;
}

pf::Ref<GXMerchant> GXMerchant::lmrs() { return KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier("lmrs"); }
pf::Ref<GXMerchant> GXMerchant::carrow() { return KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier("duzuraz"); }
pf::Ref<GXMerchant> GXMerchant::pindle() { return KRXMerchantCoordinator::sharedInstance()->merchantWithIdentifier("pindle"); }
GXMerchant::GXMerchant(pf::Ref<GXMerchantInfo> info) : _info(std::move(info)) {}

pf::Value GXMerchant::infoMetadataValue(const std::string& key) const {
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    if (!merchantInfo || !merchantInfo->metadata().isDictionary()) return {};
    return merchantInfo->metadata()[key];
}

bool GXMerchant::isLumoraFeedMerchant() const {
    pf::Ref<GXMerchantInfo> merchantInfo = info();
    return merchantInfo && merchantInfo->isLumoraFeedMerchant();
}
GXMerchant::~GXMerchant() = default;

pf::Ref<GXMerchant> GXMerchant::initWithVendorBag(pf::Ref<KRXVendorBag> bag) {
    pf::Ref<GXMerchantInfo> info = GXMerchantInfo::infoWithVendorBag(std::move(bag));
    if (!info) return nullptr;
    return pf::make<GXMerchant>(std::move(info));
}

pf::Ref<KRXVendorBag> GXMerchant::vendorBagForIdentifier(const std::string& identifier) {
    return KRXVendorBag::vendorBagWithDictionary(pf::Value::dictionary({{"merchant", identifier}}));
}

pf::Ref<GXMerchant> GXMerchant::initWithIdentifier(const std::optional<std::string>& identifier) {
    if (!identifier) return nullptr;
    return initWithVendorBag(vendorBagForIdentifier(*identifier));
}

bool GXMerchant::updateWithVendorBag(const pf::Ref<KRXVendorBag>& bag) {
    if (!bag || bag->merchantID() != identifier()) return false;
    setInfo(GXMerchantInfo::infoWithVendorBag(bag));
    return true;
}

pf::Ref<GXMerchantInfo> GXMerchant::info() const {
    std::lock_guard guard(_lock);
    return _info;
}

void GXMerchant::setInfo(pf::Ref<GXMerchantInfo> info) {
    std::lock_guard guard(_lock);
    _info = std::move(info);
}

std::optional<std::string> GXMerchant::identifier() const {
    std::lock_guard guard(_lock);
    if (!_info) return std::nullopt;
    return _info->merchantID();
}

bool GXMerchant::enabled() const {
    pf::Ref<GXMerchantInfo> current = info();
    return current && current->enabled();
}

void GXMerchant::setEnabled(bool enabled) {
    if (pf::Ref<GXMerchantInfo> current = info()) current->setEnabled(enabled);
}

bool GXMerchant::assignToDictionary(pf::Value& dictionary) const {
    std::optional<std::string> id = identifier();
    if (!id || id->empty() || !dictionary.isDictionary()) return false;
    dictionary.setObjectForKey(*id, kMerchantIDKey);
    return true;
}

void GXMerchant::assignToControl(GXControl& control) const {
    control.setValueForKey(identifier() ? pf::Value(*identifier()) : pf::Value(), kMerchantIDKey);
}

pf::Value GXMerchant::appDefinitions() {
    pf::Ref<GXMerchantInfo> current = info();
    std::optional<std::string> id = identifier();
    pf::Value description = pf::Value::dictionary();
    if (!current || !id) return pf::Value::array({description});
    const bool lumora = current->isLumoraFeedMerchant();
    description.setObjectForKey(lumora && current->isPrimary(), "DVPrimaryAppliance");
    description.setObjectForKey(current->preferredOrder(), "DVAppliancePreferedOrderValue");
    if (lumora) {
        if (auto name = current->topShelfControllerClassName()) description.setObjectForKey(*name, "DVTopShelfControllerClass");
        if (auto name = current->settingsControllerClassName()) description.setObjectForKey(*name, "DVSettingsControllerClass");
    }
    const pf::Value& applianceIdentifier = current->valueForKey("appliance-identifier");
    description.setObjectForKey(applianceIdentifier.isString() && !applianceIdentifier.stringValue().empty()
                                    ? applianceIdentifier.stringValue()
                                    : "merchant." + pf::lowercase(*id),
                                "DVApplianceIdentifier");
    description.setObjectForKey(*id, "DVMerchantIdentifier");
    for (const char* key : {"menu-icon-url", "menu-icon-url-version"}) {
        pf::Value value = current->valueForKey(key);
        if (!value.isNull()) description.setObjectForKey(value, key);
    }
    if (current->hasOnboarding()) description.setObjectForKey(current->privacyDictionary(), "privacy");
    if (auto title = current->menuTitle()) description.setObjectForKey(*title, "DVApplianceLocalizableNameKey");
    return pf::Value::array({description});
}

void GXMerchant::decorateRequestProperties(QVMutableURLRequestProperties& properties) {
    pf::HTTPHeaderFields base = pf::HTTPHeaderFields::fromDictionary(krxHeaders(*KRXStoreFront::sharedInstance()));
    properties.setHTTPHeaders(overlaid(std::move(base), properties.httpHeaders()));
    if (properties.cachePolicy() == pf::URLRequestCachePolicy::UseProtocolCachePolicy) {
        properties.setCachePolicy(pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    }
}

pf::URLRequest GXMerchant::generateRequestForURLHeadersMethodBodyTimeout(const std::string& url,
                                                                        const pf::Value& headers,
                                                                        const std::optional<std::string>& method,
                                                                        const std::optional<pf::Bytes>& body) {
    return generateRequestForURLHeadersMethodBodyTimeout(url, headers, method, body, requestTimeoutInterval());
}

pf::URLRequest GXMerchant::generateRequestForURLHeadersMethodBodyTimeout(const std::string& url,
                                                                        const pf::Value& headers,
                                                                        const std::optional<std::string>& method,
                                                                        const std::optional<pf::Bytes>& body,
                                                                        double timeout) {
    pf::URLRequest request(pf::URL::URLWithString(url), pf::URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                           timeout);
    request.setHTTPMethod(method.value_or("GET"));
    pf::HTTPHeaderFields base = pf::HTTPHeaderFields::fromDictionary(commonHeaders(*KRXStoreFront::sharedInstance()));
    request.setAllHTTPHeaderFields(overlaid(std::move(base), pf::HTTPHeaderFields::fromDictionary(headers)));
    if (body) request.setHTTPBody(*body);
    return request;
}

std::string GXMerchant::localizedStringForKey(const std::string& key) { return GXLocalizedString(key); }

pf::Ref<pf::Error> GXMerchant::merchantErrorForError(const pf::Error&) { return nullptr; }

std::string GXMerchant::description() const {
    return pf::format("<%@: %@ (%@)>", GXClassName(*this), identifier().value_or("(null)"),
                      enabled() ? "enabled" : "disabled");
}
