#include "mediacore/runtime/LMHTTPMessageWrappers.h"

#include "platform/foundation/HTTPMessage.h"

pf::Ref<pf::HTTPMessage> LMCFHTTPMessageCreateRequest(const pf::Value& method, const pf::Value& url,
                                                      const pf::Value& version) {
    if (!method.isString() || !url.isString() || !version.isString()) return nullptr;
    return pf::HTTPMessage::createRequest(method.stringValue(), url.stringValue(), version.stringValue());
}

pf::Ref<pf::HTTPMessage> LMCFHTTPMessageCreateEmpty(bool isRequest) { return pf::HTTPMessage::createEmpty(isRequest); }

pf::Value LMCFHTTPMessageCopyVersion(const pf::HTTPMessage* message) {
    return message ? pf::Value(message->version()) : pf::Value();
}

pf::Value LMCFHTTPMessageCopyBody(const pf::HTTPMessage* message) {
    return message ? pf::Value(message->body()) : pf::Value();
}

void LMCFHTTPMessageSetBody(pf::HTTPMessage* message, const pf::Value& body) {
    if (message && body.isData()) message->setBody(body.dataValue());
}

pf::Value LMCFHTTPMessageCopyHeaderFieldValue(const pf::HTTPMessage* message, const pf::Value& name) {
    if (!message || !name.isString()) return {};
    std::optional<std::string> value = message->headerFieldValue(name.stringValue());
    return value ? pf::Value(*value) : pf::Value();
}

pf::Value LMCFHTTPMessageCopyAllHeaderFields(const pf::HTTPMessage* message) {
    return message ? message->allHeaderFields() : pf::Value();
}

void LMCFHTTPMessageSetHeaderFieldValue(pf::HTTPMessage* message, const pf::Value& name, const pf::Value& value) {
    if (!message || !name.isString()) return;
    if (value.isNull())
        message->setHeaderFieldValue(name.stringValue(), std::nullopt);
    else if (value.isString())
        message->setHeaderFieldValue(name.stringValue(), value.stringValue());
}

bool LMCFHTTPMessageAppendBytes(pf::HTTPMessage* message, const uint8_t* bytes, int64_t length) {
    if (!message || length < 0 || (!bytes && length > 0)) return false;
    return message->appendBytes(bytes, size_t(length));
}

bool LMCFHTTPMessageIsHeaderComplete(const pf::HTTPMessage* message) { return message && message->isHeaderComplete(); }

pf::Value LMCFHTTPMessageCopySerializedMessage(const pf::HTTPMessage* message) {
    return message ? pf::Value(message->serializedMessage()) : pf::Value();
}

pf::Value LMCFHTTPMessageCopyRequestURL(const pf::HTTPMessage* message) {
    if (!message || !message->isRequest() || !message->isHeaderComplete()) return {};
    return pf::Value(message->requestURL());
}

pf::Value LMCFHTTPMessageCopyRequestMethod(const pf::HTTPMessage* message) {
    if (!message || !message->isRequest() || !message->isHeaderComplete()) return {};
    return pf::Value(message->requestMethod());
}

int64_t LMCFHTTPMessageGetResponseStatusCode(const pf::HTTPMessage* message) {
    return message ? message->responseStatusCode() : 404;
}
