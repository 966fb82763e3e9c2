/*
 * Turns store request properties into a URL request and sends it, following redirects itself.
 * QVURLRequestForProperties picks the URL and places the parameters. QVStoreLoad sets the trust
 * anchor, cookie and redirect options, then loadHop sends one request and calls itself for each
 * redirect. QVApplyStoreIdentity runs before every hop, so each hop's URL decides whether identity
 * fields go out. It does not load the bag: until one is loaded, no host counts as a store host.
 */
#include "platform/store/QVStoreLoader.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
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

// Without a store, requests named by a bag key fail (the bag is not available); those with a URL
// of their own (artwork, partner pages) still go out, with no store identity, since no host is
// trusted without a verified bag.
pf::URLRequest QVURLRequestForProperties(const QVURLRequestProperties& properties, pf::Ref<pf::Error>* error) {
    pf::URL url = properties.url();
    // A URL of the request's own wins over the key. Otherwise urlForKey may fetch the bag and
    // block until that ends.
    if (!url && !properties.urlBagKey().empty())
        url = QVURLBag::URLBagForContext()->urlForKey(properties.urlBagKey(), error);
    if (!url) {
        // Keeps the more exact error that urlForKey may have set.
        if (error && !*error) *error = pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "No URL.");
        return {};
    }
    if (!url.isHTTPFamilyURL()) {
        pf::setError(error, pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "Not an http URL."));
        return {};
    }

    const pf::Value& parameters = properties.requestParameters();
    const bool hasParameters = parameters.isDictionary() && parameters.count() > 0;
    // Parameters become a form body only if the method is not GET and no body is set; a POST that
    // already carries a body gets them in its URL.
    const bool formBody = hasParameters && properties.httpMethod() != "GET" && properties.httpBody().empty();
    if (hasParameters && !formBody) {
        std::string query = pf::URL::queryStringFromDictionary(parameters);
        std::string text = url.absoluteString();
        // The parameter id=5 turns a URL ending in "?x=1" into "?x=1&id=5", and one without a
        // query gets "?id=5".
        text += (url.hasQuery() ? "&" : "?") + query;
        url = pf::URL::URLWithString(text);
    }

    pf::URLRequest request(url);
    request.setHTTPMethod(properties.httpMethod());
    request.setAllHTTPHeaderFields(properties.httpHeaders());
    request.setCachePolicy(properties.cachePolicy());
    request.setTimeoutInterval(properties.timeoutInterval());
    request.setMaximumBodyLength(properties.maximumBodyLength());
    if (formBody) {
        std::string body = pf::URL::queryStringFromDictionary(parameters);
        request.setHTTPBody(pf::Bytes(body.begin(), body.end()));
        // Set after the caller's headers are copied, so that the type matches the form body.
        request.setValueForHTTPHeaderField("application/x-www-form-urlencoded", "Content-Type");
    } else if (!properties.httpBody().empty()) {
        request.setHTTPBody(properties.httpBody());
    }
    return request;
}

void QVApplyStoreIdentity(pf::URLRequest& request) {
    pf::HTTPHeaderFields fields = request.allHTTPHeaderFields();
    // Fails for plain http too, so a redirect from https to http on the same host loses the
    // identity.
    if (!QVURLBag::URLBagForContext()->isTrustedStoreURL(request.url())) {
        for (const char* field : kIdentityFields) fields.remove(field);
        request.setAllHTTPHeaderFields(std::move(fields));
        return;
    }
    const pf::HTTPHeaderFields storeFront = QVDevice::currentDevice()->storeFrontHeaders();
    // Fields already present win, such as an X-Dsid the caller set or those carried over from an
    // earlier hop.
    for (const auto& field : storeFront.fields())
        if (!fields.contains(field.first)) fields.set(field.first, field.second);
    if (!fields.contains("X-Guid")) fields.set("X-Guid", QVLockdown::sharedInstance()->copyDeviceGUID());
    request.setAllHTTPHeaderFields(std::move(fields));
}

namespace {

constexpr int kMaximumStoreRedirects = 16;


// Redirects are followed here rather than by the loader, so that each hop is judged on its own:
// identity sent to a store host never follows a redirect to another host.
void loadHop(pf::URLRequest request, pf::Ref<pf::URLLoader> loader, pf::Ref<pf::DispatchQueue> queue,
             QVStoreLoadCompletion completion, int redirects) {
    QVApplyStoreIdentity(request);
    pf::URLRequest sent = request;
    loader->loadRequest(
        request,
        [sent, loader, queue, completion, redirects](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
            auto location = response ? response->valueForHTTPHeaderField("Location") : std::nullopt;
            // A redirect status without a Location is handed to the caller as an ordinary answer.
            if (error || !response || !pf::HTTPURLResponse::isRedirectStatus(response->statusCode()) || !location)
                return completion(std::move(data), std::move(response), std::move(error));
            // Location may be relative, so it is resolved against the URL of this hop.
            pf::URL target = pf::URL::URLWithStringRelativeToURL(*location, sent.url());
            // The first request has redirects at 0, so 16 redirects are followed and the 17th is
            // an error.
            if (!target || !target.isHTTPFamilyURL() || redirects >= kMaximumStoreRedirects)
                return completion({}, nullptr,
                                  pf::Error::withDescription(JWErrorDomain, JWErrorCodeURLError, "The store redirected too often or nowhere."));
            pf::URLRequest next = sent;
            next.setURL(target);
            // A 303 turns any method into GET, a 301 or 302 only a POST; other redirects repeat
            // method and body.
            if (response->statusCode() == 303 || ((response->statusCode() == 301 || response->statusCode() == 302) && sent.httpMethod() == "POST")) {
                next.setHTTPMethod("GET");
                next.setHTTPBody({});
            }
            loadHop(std::move(next), loader, queue, completion, redirects + 1);
        },
        queue);
}

}  // namespace

void QVStoreLoad(pf::URLRequest request, pf::Ref<pf::HTTPCookieStorage> cookies, pf::Ref<pf::DispatchQueue> queue,
                 QVStoreLoadCompletion completion) {
    std::string anchors = QVStoreConfiguration::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(anchors);
    // A null cookie store turns cookies off for the whole exchange, since later hops copy this
    // request.
    request.setHTTPShouldHandleCookies(cookies != nullptr);
    request.setHTTPShouldFollowRedirects(false);
    // Uncached until the media core's response cache is there to keep store answers apart.
    auto loader = pf::make<pf::URLLoader>(std::move(cookies), nullptr);
    loadHop(std::move(request), loader, queue ? std::move(queue) : pf::DispatchQueue::global(), std::move(completion), 0);
}
