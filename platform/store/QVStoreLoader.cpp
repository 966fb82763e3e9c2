#include "platform/store/QVStoreLoader.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/URLLoader.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"

#include <array>

namespace {

constexpr std::array<const char*, 4> kIdentityFields = {QVHTTPHeaderStoreFront, "X-Dsid", "X-Guid",
                                                        "X-Zelto-Account-Id"};

}  // namespace

bool QVIsStoreIdentityField(std::string_view name) {
    for (const char* field : kIdentityFields)
        if (pf::HTTPHeaderFields::namesEqual(name, field)) return true;
    return false;
}

pf::Ref<pf::Error> QVStoreNotAvailableError() {
    return pf::Error::withDescription(QVErrorDomain, QVErrorCodeNotAvailable, "The store is not available.");
}

pf::URLRequest QVURLRequestForProperties(const QVURLRequestProperties& properties, pf::Ref<pf::Error>* error) {
    if (!QVStoreConfiguration::isStoreConfigured()) {
        pf::setError(error, QVStoreNotAvailableError());
        return {};
    }
    pf::URL url = properties.url();
    if (!url && !properties.urlBagKey().empty())
        url = QVURLBag::URLBagForContext()->urlForKey(properties.urlBagKey(), error);
    if (!url) {
        if (error && !*error) *error = pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "No URL.");
        return {};
    }
    if (!url.isHTTPFamilyURL()) {
        pf::setError(error, pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "Not an http URL."));
        return {};
    }

    const pf::Value& parameters = properties.requestParameters();
    const bool hasParameters = parameters.isDictionary() && parameters.count() > 0;
    const bool formBody = hasParameters && properties.httpMethod() != "GET" && properties.httpBody().empty();
    if (hasParameters && !formBody) {
        std::string query = pf::URL::queryStringFromDictionary(parameters);
        std::string text = url.absoluteString();
        text += (url.hasQuery() ? "&" : "?") + query;
        url = pf::URL::URLWithString(text);
    }

    pf::URLRequest request(url);
    request.setHTTPMethod(properties.httpMethod());
    request.setAllHTTPHeaderFields(properties.httpHeaders());
    request.setCachePolicy(properties.cachePolicy());
    request.setTimeoutInterval(properties.timeoutInterval());
    if (formBody) {
        std::string body = pf::URL::queryStringFromDictionary(parameters);
        request.setHTTPBody(pf::Bytes(body.begin(), body.end()));
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    } else if (!properties.httpBody().empty()) {
        request.setHTTPBody(properties.httpBody());
    }
    return request;
}

void QVApplyStoreIdentity(pf::URLRequest& request) {
    pf::HTTPHeaderFields fields = request.allHTTPHeaderFields();
    if (!QVURLBag::URLBagForContext()->isTrustedStoreURL(request.url())) {
        for (const char* field : kIdentityFields) fields.remove(field);
        request.setAllHTTPHeaderFields(std::move(fields));
        return;
    }
    const pf::HTTPHeaderFields storeFront = QVDevice::currentDevice()->storeFrontHeaders();
    for (const auto& field : storeFront.fields())
        if (!fields.contains(field.first)) fields.set(field.first, field.second);
    if (!fields.contains("X-Guid")) fields.set("X-Guid", QVLockdown::sharedInstance()->copyDeviceGUID());
    request.setAllHTTPHeaderFields(std::move(fields));
}

void QVStoreLoad(pf::URLRequest request, pf::Ref<pf::HTTPCookieStorage> cookies, pf::Ref<pf::DispatchQueue> queue,
                 QVStoreLoadCompletion completion) {
    QVApplyStoreIdentity(request);
    std::string anchors = QVStoreConfiguration::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    request.setHTTPShouldHandleCookies(cookies != nullptr);
    // Uncached until the media core's response cache is there to keep store answers apart.
    auto loader = pf::make<pf::URLLoader>(std::move(cookies), nullptr);
    loader->loadRequest(request, std::move(completion), queue ? std::move(queue) : pf::DispatchQueue::global());
}
