#include "mediacore/runtime/LMHTTPMessageWrappers.h"

#include "platform/base/Strings.h"
#include "platform/foundation/HTTPAuthentication.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/URL.h"

pf::Ref<pf::HTTPMessage> LMPFHTTPMessageCreateRequest(const pf::Value& method, const pf::URL& url,
                                                      const pf::Value& version) {
    if (!method.isString() || !url || !version.isString()) return nullptr;
    return pf::HTTPMessage::createRequest(method.stringValue(), url.absoluteString(), version.stringValue());
}

pf::Ref<pf::HTTPMessage> LMPFHTTPMessageCreateEmpty(bool isRequest) { return pf::HTTPMessage::createEmpty(isRequest); }

pf::Value LMPFHTTPMessageCopyVersion(const pf::HTTPMessage* message) {
    return message ? pf::Value(message->version()) : pf::Value();
}

pf::Value LMPFHTTPMessageCopyBody(const pf::HTTPMessage* message) {
    return message ? pf::Value(message->body()) : pf::Value();
}

void LMPFHTTPMessageSetBody(pf::HTTPMessage* message, const pf::Value& body) {
    if (message && body.isData()) message->setBody(body.dataValue());
}

pf::Value LMPFHTTPMessageCopyHeaderFieldValue(const pf::HTTPMessage* message, const pf::Value& name) {
    if (!message || !name.isString()) return {};
    std::optional<std::string> value = message->headerFieldValue(name.stringValue());
    return value ? pf::Value(*value) : pf::Value();
}

pf::Value LMPFHTTPMessageCopyAllHeaderFields(const pf::HTTPMessage* message) {
    return message ? message->allHeaderFields() : pf::Value();
}

void LMPFHTTPMessageSetHeaderFieldValue(pf::HTTPMessage* message, const pf::Value& name, const pf::Value& value) {
    if (!message || !name.isString()) return;
    if (value.isNull())
        message->setHeaderFieldValue(name.stringValue(), std::nullopt);
    else if (value.isString())
        message->setHeaderFieldValue(name.stringValue(), value.stringValue());
}

bool LMPFHTTPMessageAppendBytes(pf::HTTPMessage* message, const uint8_t* bytes, int64_t length) {
    if (!message || length < 0 || (!bytes && length > 0)) return false;
    return message->appendBytes(bytes, size_t(length));
}

bool LMPFHTTPMessageIsHeaderComplete(const pf::HTTPMessage* message) { return message && message->isHeaderComplete(); }

pf::Value LMPFHTTPMessageCopySerializedMessage(const pf::HTTPMessage* message) {
    return message ? pf::Value(message->serializedMessage()) : pf::Value();
}

pf::URL LMPFHTTPMessageCopyRequestURL(const pf::HTTPMessage* message) {
    if (!message || !message->isRequest() || !message->isHeaderComplete()) return {};
    const std::string& target = message->requestURL();
    // A received request names a path; its URL is made from the "Host" it was sent to.
    if (!target.empty() && target[0] == '/') {
        std::optional<std::string> host = message->headerFieldValue("Host");
        if (!host || host->empty()) return {};
        return pf::URL::URLWithString("http://" + *host + target);
    }
    return pf::URL::URLWithString(target);
}

pf::Value LMPFHTTPMessageCopyRequestMethod(const pf::HTTPMessage* message) {
    if (!message || !message->isRequest() || !message->isHeaderComplete()) return {};
    return pf::Value(message->requestMethod());
}

int64_t LMPFHTTPMessageGetResponseStatusCode(const pf::HTTPMessage* message) {
    return message ? message->responseStatusCode() : 404;
}

pf::Ref<pf::HTTPAuthentication> LMPFHTTPAuthenticationCreateFromResponse(const pf::HTTPMessage* response) {
    return response ? pf::HTTPAuthentication::createFromResponse(*response) : nullptr;
}

bool LMPFHTTPAuthenticationIsValid(const pf::HTTPAuthentication* authentication) {
    return authentication && authentication->isValid();
}

pf::Value LMPFHTTPAuthenticationCopyRealm(const pf::HTTPAuthentication* authentication) {
    return authentication ? pf::Value(authentication->realm()) : pf::Value();
}

bool LMPFHTTPAuthenticationRequiresUserNameAndPassword(const pf::HTTPAuthentication* authentication) {
    return authentication && authentication->requiresUserNameAndPassword();
}

bool LMPFHTTPMessageApplyCredentials(pf::HTTPMessage* request, pf::HTTPAuthentication* authentication,
                                     const pf::Value& user, const pf::Value& password) {
    if (!request || !authentication || !user.isString() || !password.isString()) return false;
    return authentication->applyCredentials(*request, user.stringValue(), password.stringValue());
}

bool LMPFHTTPMessageAddAuthentication(pf::HTTPMessage* request, const pf::HTTPMessage* failedResponse,
                                      const pf::Value& user, const pf::Value& password, const pf::Value& scheme,
                                      bool forProxy) {
    if (!request || !request->isRequest() || !user.isString() || !password.isString()) return false;
    if (failedResponse) {
        pf::Ref<pf::HTTPAuthentication> authentication = pf::HTTPAuthentication::createFromResponse(*failedResponse);
        return authentication && authentication->applyCredentials(*request, user.stringValue(), password.stringValue());
    }
    if (!scheme.isString() || !pf::equalsCaseInsensitive(scheme.stringValue(), "Basic")) return false;
    request->setHeaderFieldValue(forProxy ? "Proxy-Authorization" : "Authorization",
                                 "Basic " + pf::base64Encode(user.stringValue() + ":" + password.stringValue()));
    return true;
}
