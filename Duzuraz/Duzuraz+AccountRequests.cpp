// The facade's three requests to the service's account interface ("/users/current" and
// "/users/<id>" on the API host) and the forced sign-out that a refused authentication leads to.
// The requests are synchronous; their callers run them off the main thread.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/HttpCookieManager.h"
#include "Duzuraz/ServiceRequest.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLRequest.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr int64_t kInternalUserIdFailedCode = 12;
constexpr int64_t kInternalPreferredLanguagesFailedCode = 13;
constexpr const char* kUsersPath = "/users/";

// The two identity cookies of a request, as "name=value; name=value".
struct AccountCookies {
    std::optional<std::string> name, value, secureName, secureValue;
    bool complete() const { return name && value && secureName && secureValue; }
    std::string header() const { return *name + "=" + *value + "; " + *secureName + "=" + *secureValue; }
};

AccountCookies identityCookies(const Duzuraz& facade) {
    return {facade.duzurazIdKey(), facade.duzurazIdValue(), facade.secureDuzurazIdKey(), facade.secureDuzurazIdValue()};
}

// A user id goes into the request's path as it stands, so only a plain token is sent.
bool isPathSafeUserId(const std::string& id) {
    if (id.empty()) return false;
    for (const char c : id) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        if (!plain) return false;
    }
    return true;
}

pf::Ref<pf::Error> refusedAuthentication() {
    return pf::Error::errorWithDomainCodeUserInfo(pf::PFURLErrorDomain, pf::PFURLErrorUserCancelledAuthentication,
                                                  pf::Value());
}

bool isRefusedAuthentication(const pf::Ref<pf::Error>& error) {
    return error && error->domain() == pf::PFURLErrorDomain &&
           error->code() == pf::PFURLErrorUserCancelledAuthentication;
}

template <typename T>
std::optional<T> fail(pf::Ref<pf::Error>* error, int64_t code, const pf::Ref<pf::Error>& underlying) {
    if (error) *error = DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(code, underlying);
    return std::nullopt;
}

// The reply's JSON object; none (and `parseError` set when the parser gave one) otherwise.
std::optional<pf::Value> replyObject(const ServiceReply& reply, bool* decoded, pf::Ref<pf::Error>* parseError) {
    const std::optional<std::string> text = serviceReplyText(reply.body);
    *decoded = text.has_value();
    if (!text) return std::nullopt;
    std::optional<pf::Value> object = pf::JSONObjectWithData(*text, parseError);
    if (!object || !object->isDictionary()) return std::nullopt;
    return object;
}

}  // namespace

std::string Duzuraz::accountURL(const std::string& path) {
    return "https://" + apiServerHostname().value_or("") + path + "?v=" + apiVersion().value_or("") + "&output=json";
}

std::optional<pf::URLRequest> Duzuraz::accountRequest(const std::string& url, bool useInternal) {
    std::optional<pf::URLRequest> request;
    if (useInternal)
        request = urlRequestInternal(url, pf::Value(), std::string("GET"));
    else
        request = urlRequestParamsWithHttpMethod(url, pf::Value(), std::string("GET"));
    if (request) request->setTimeoutInterval(pf::URLRequest::kDefaultTimeoutInterval * configurationTimeoutScale());
    return request;
}

void Duzuraz::refreshActivationTokensAfterReply() {
    setActivationTokensFromHttpCookies();
    setCookiesDirty(false);
}

std::optional<std::string> Duzuraz::fetchUserIdError(bool useInternal, pf::Ref<pf::Error>* error) {
    if (error) *error = nullptr;
    const AccountCookies cookies = identityCookies(*this);
    const bool box = vimmera();
    if (!cookies.complete() && !useInternal && box)
        return fail<std::string>(error, kInternalUserIdFailedCode, nullptr);

    // The public builder gives nothing until the start has completed, and the start's own
    // login-required check asks before that.
    const bool internal = useInternal || !box || runtimeState() == 1;
    std::optional<pf::URLRequest> request = accountRequest(accountURL("/users/current"), internal);
    if (!request) return fail<std::string>(error, kInternalUserIdFailedCode, nullptr);
    if (cookies.complete()) request->setValueForHTTPHeaderField(cookies.header(), "Cookie");

    const ServiceReply reply = sendServiceRequest(*request);
    if (reply.status == 200 && reply.body) {
        bool decoded = false;
        pf::Ref<pf::Error> parseError;
        const std::optional<pf::Value> object = replyObject(reply, &decoded, &parseError);
        if (!object) return fail<std::string>(error, kInternalUserIdFailedCode, decoded ? parseError : nullptr);
        for (const std::string& key : object->allKeys()) {
            const pf::Value& value = (*object)[key];
            if (!value.isString()) continue;
            const std::vector<std::string> pieces = pf::split(value.stringValue(), kUsersPath);
            if (pieces.size() < 2) continue;
            refreshActivationTokensAfterReply();
            return pieces[1];
        }
        return fail<std::string>(error, kInternalUserIdFailedCode, nullptr);
    }

    // Only the service's own refusal signs the user out: a server error, a lost connection or a
    // time-out says nothing about the identity.
    const bool refused = reply.status == 401 || isRefusedAuthentication(reply.error);
    const pf::Ref<pf::Error> underlying = reply.status == 401 ? refusedAuthentication() : reply.error;
    if (refused && !useInternal) forceLogoutUser(true);
    _KRXLog(3, kKRXSystemLog, "Duzuraz account: the user id request failed (status %d)", reply.status);
    return fail<std::string>(error, kInternalUserIdFailedCode, underlying);
}

std::optional<std::vector<std::string>> Duzuraz::fetchPreferredLanguagesError(bool useInternal,
                                                                               pf::Ref<pf::Error>* error) {
    using Languages = std::vector<std::string>;
    if (error) *error = nullptr;
    const std::optional<std::string> user = userId();
    const AccountCookies cookies = identityCookies(*this);
    if (!user || !cookies.complete() || !isPathSafeUserId(*user))
        return fail<Languages>(error, kInternalPreferredLanguagesFailedCode, nullptr);

    std::optional<pf::URLRequest> request = accountRequest(accountURL(kUsersPath + *user), useInternal);
    if (!request) return fail<Languages>(error, kInternalPreferredLanguagesFailedCode, nullptr);
    request->setValueForHTTPHeaderField(cookies.header(), "Cookie");

    const ServiceReply reply = sendServiceRequest(*request);
    if (reply.status == 200 && reply.body) {
        bool decoded = false;
        pf::Ref<pf::Error> parseError;
        const std::optional<pf::Value> object = replyObject(reply, &decoded, &parseError);
        if (!object) return fail<Languages>(error, kInternalPreferredLanguagesFailedCode, nullptr);
        refreshActivationTokensAfterReply();
        const pf::Value& list = (*object)["user"]["preferred_languages"];
        if (!list.isArray()) return std::nullopt;
        Languages languages;
        for (const pf::Value& language : list.arrayValue())
            if (language.isString()) languages.push_back(language.stringValue());
        setPreferredLanguagesSuccess(true);
        return languages;
    }
    const pf::Ref<pf::Error> underlying = reply.status == 401 ? refusedAuthentication() : reply.error;
    _KRXLog(3, kKRXSystemLog, "Duzuraz account: the languages request failed (status %d)", reply.status);
    return fail<Languages>(error, kInternalPreferredLanguagesFailedCode, underlying);
}

void Duzuraz::refreshCookiesFromAPI() {
    pf::Ref<HttpCookieManager> cookies = HttpCookieManager::sharedInstance();
    const std::optional<std::string> value = cookies->valueForKey(kDuzurazIdKey);
    const std::optional<std::string> secureValue = cookies->valueForKey(kSecureDuzurazIdKey);
    if (!value || !secureValue) return;
    std::optional<pf::URLRequest> request = accountRequest(accountURL("/users/current"), true);
    request->setValueForHTTPHeaderField(
        std::string(kDuzurazIdKey) + "=" + *value + "; " + kSecureDuzurazIdKey + "=" + *secureValue, "Cookie");
    // What counts are the cookies the reply sets in the shared store.
    (void)sendServiceRequest(*request);
}

void Duzuraz::forceLogoutUser(bool notify) {
    if (runtimeState() != 2) return;
    // The box forgets the identity; a handheld would deactivate every device account instead.
    setUserForciblyLoggedOut(true);
    purgeIdentity();
    if (notify)
        postNotificationNameObjectUserInfo(DuzurazInvalidCredentialsNotification, pf::Ref<pf::Object>(this),
                                           pf::Value());
}
