#include "channels/script/KRXJSXMLHttpRequest.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSDocument.h"
#include "channels/script/KRXJSURLRequest.h"
#include "channels/script/KRXJSURLRequestInterface.h"
#include "channels/script/KRXJSURLRequestProperties.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDocumentLoader.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLSchema.h"
#include "platform/store/QVDevice.h"
#include "platform/store/QVURLBag.h"
#include "platform/store/QVURLRequestProperties.h"

#include <mutex>

// readyState, as the script sees it:
//
//   0 UNSENT --open--> 1 OPENED --send (ordinary)--> [response] 2 HEADERS --[data]--> 3 LOADING
//                          |                                                              |
//                          +--send (store)--> 3 --[answer]--> 2 --> 4 DONE <--[finish]----+
//                          +--send (synchronous)-------------------> 4
//
// Any state may be opened again. A failure, or abort during a load, ends in 4 with status 0; abort
// outside a load goes back to 0 without a notification.

namespace {

constexpr const char* kClassName = "XMLHttpRequest";

struct ProcessState {
    std::mutex lock;
    std::function<pf::Value()> storeHeadersProvider;
};

ProcessState& processState() {
    static auto* state = new ProcessState();
    return *state;
}

// The one queue every connection of every request reports on, so callbacks come one at a time.
const pf::Ref<pf::DispatchQueue>& delegateQueue() {
    static const pf::Ref<pf::DispatchQueue>& queue =
        pf::neverDestroyed(pf::DispatchQueue::serial("com.zelto.xmlhttprequest.delegate"));
    return queue;
}

pf::Value storeHeaders() {
    std::function<pf::Value()> provider;
    {
        ProcessState& state = processState();
        std::lock_guard guard(state.lock);
        provider = state.storeHeadersProvider;
    }
    return provider ? provider() : pf::Value();
}

// Scheme, host and path: the query and the port stay out of the log, the query may carry tokens.
std::string loggableURL(const pf::URL& url) { return url.scheme() + "://" + url.host() + url.path(); }

// Every URL inside the text cut down to what loggableURL keeps.
std::string loggableText(const std::string& text) {
    std::string out;
    size_t position = 0;
    while (position < text.size()) {
        size_t mark = text.find("://", position);
        if (mark == std::string::npos) break;
        size_t start = mark;
        while (start > position && (std::isalnum(static_cast<unsigned char>(text[start - 1])) || text[start - 1] == '+' ||
                                    text[start - 1] == '-' || text[start - 1] == '.'))
            --start;
        size_t end = mark + 3;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '"' &&
               text[end] != '\'' && text[end] != '>' && text[end] != ')')
            ++end;
        out += text.substr(position, start - position);
        const std::string token = text.substr(start, end - start);
        pf::URL url = pf::URL::URLWithString(token);
        if (url) {
            out += loggableURL(url);
        } else {
            out += token.substr(0, token.find_first_of("?#"));
        }
        position = end;
    }
    out += text.substr(position);
    return out;
}

JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

// Throws the text as it stands and logs a copy without the parts of URLs that may be private.
JSValueRef refuse(JSContextRef js, JSValueRef* exception, const std::string& text) {
    _KRXLog(3, kKRXJSLogComponent, "%@", loggableText(text));
    return raise(exception, KRXJSExceptionFromString(js, text));
}

JSClassRef requestClass();

KRXJSXMLHttpRequest* requestOf(JSContextRef js, JSValueRef object) {
    return KRXJSObjectGetPrivate<KRXJSXMLHttpRequest>(js, object, requestClass());
}

std::string uppercased(std::string text) {
    for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

JSValueRef open(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                JSValueRef* exception) {
    KRXJSXMLHttpRequest* request = requestOf(js, self);
    if (count < 2 || count > 5)
        return refuse(js, exception, pf::format("XMLHttpRequest.open set with incorrect number of arguments %zu", count));
    std::optional<std::string> method = KRXYXStringFromJSValue(js, arguments[0]);
    if (!method) return refuse(js, exception, "XMLHttpRequest.open set with nil method");
    const std::string upper = uppercased(*method);
    if (upper == "CONNECT" || upper == "TRACE" || upper == "TRACK")
        return refuse(js, exception, pf::format("XMLHttpRequest.open security exception, invalid method %@", upper));
    std::optional<std::string> text = KRXYXStringFromJSValue(js, arguments[1]);
    if (!text) return refuse(js, exception, "XMLHttpRequest.open set with nil url");
    pf::URL url = pf::URL::URLWithString(*text);
    if (!url || (url.scheme() != "http" && url.scheme() != "https") || url.host().empty())
        return refuse(js, exception, pf::format("XMLHttpRequest.open set with invalid url %@", *text));
    const bool async = count < 3 || JSValueToBoolean(js, arguments[2]);
    if (count > 3) return refuse(js, exception, "XMLHttpRequest.open does not currently support user parameter");
    if (request) request->openWithMethodUrlAsyncUserPasswordJsContext(upper, url, async, js);
    if (!request || request->readyState() != KRXJSXMLHttpRequest::kOpened)
        return refuse(js, exception, "XMLHttpRequest.open failed");
    return JSValueMakeUndefined(js);
}

JSValueRef setRequestHeader(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    KRXJSXMLHttpRequest* request = requestOf(js, self);
    if (count != 2) return refuse(js, exception, "XMLHttpRequest.setRequestHeader did not receive 2 arguments");
    std::optional<std::string> name = KRXYXStringFromJSValue(js, arguments[0]);
    std::optional<std::string> value = KRXYXStringFromJSValue(js, arguments[1]);
    if (!name || !value)
        return refuse(js, exception, pf::format("XMLHttpRequest.setRequestHeader contained nil header name or value (%@ = %@)",
                                                name.value_or("(null)"), value.value_or("(null)")));
    if (!request || request->readyState() != KRXJSXMLHttpRequest::kOpened)
        return refuse(js, exception, "XMLHttpRequest.setRequestHeader must be called in OPEN readyState");
    request->setRequestHeaderValue(*name, *value);
    return JSValueMakeUndefined(js);
}

JSValueRef send(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                JSValueRef* exception) {
    pf::Ref<KRXJSXMLHttpRequest> request(requestOf(js, self));
    if (!request || request->readyState() != KRXJSXMLHttpRequest::kOpened)
        return refuse(js, exception, "XMLHttpRequest.send called on request that is not in state OPENED");
    if (count > 1) return refuse(js, exception, "XMLHttpRequest.send called with more than one argument");
    std::optional<std::string> body = count == 1 ? KRXYXStringFromJSValue(js, arguments[0]) : std::nullopt;
    request->sendWithDataJsContext(body, js);
    return JSValueMakeUndefined(js);
}

JSValueRef abort(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0) return refuse(js, exception, "XMLHttpRequest.abort called with arguments, expected none");
    pf::Ref<KRXJSXMLHttpRequest> request(requestOf(js, self));
    if (request) request->abortWithContext(js);
    return JSValueMakeUndefined(js);
}

JSValueRef getResponseHeader(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                             JSValueRef* exception) {
    if (count != 1) return refuse(js, exception, "XMLHttpRequest.getResponseHeader did not receive 1 argument");
    std::optional<std::string> name = KRXYXStringFromJSValue(js, arguments[0]);
    if (!name) return refuse(js, exception, "XMLHttpRequest.getResponseHeader requested nil header name");
    KRXJSXMLHttpRequest* request = requestOf(js, self);
    if (!request || !request->urlResponse()) return JSValueMakeNull(js);
    std::optional<std::string> value = request->urlResponse()->valueForHTTPHeaderField(*name);
    return value ? KRXJSValueMakeString(js, *value) : JSValueMakeNull(js);
}

JSValueRef getAllResponseHeaders(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef[],
                                 JSValueRef* exception) {
    if (count != 0)
        return refuse(js, exception, "XMLHttpRequest.getAllResponseHeaders called with arguments, expected none");
    KRXJSXMLHttpRequest* request = requestOf(js, self);
    std::string text;
    if (request && request->urlResponse())
        for (const auto& [name, value] : request->urlResponse()->allHeaderFields().fields())
            text += pf::format("%@: %@\r\n", name, value);
    return KRXJSValueMakeString(js, text);
}

// The received bytes once the body has begun, else none.
const pf::Bytes* bodyOf(KRXJSXMLHttpRequest* request) {
    if (!request || request->readyState() <= KRXJSXMLHttpRequest::kHeadersReceived || request->receivedData().empty())
        return nullptr;
    return &request->receivedData();
}

JSValueRef responseText(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    const pf::Bytes* body = bodyOf(requestOf(js, self));
    if (!body) return KRXJSValueMakeString(js, "");
    std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
    return pf::isValidUTF8(text) ? KRXJSValueMakeString(js, text) : JSValueMakeNull(js);
}

JSValueRef responseXML(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    const pf::Bytes* body = bodyOf(requestOf(js, self));
    if (!body) return raise(exception, KRXJSExceptionFromString(js, "responseXML data not ready"));
    pf::Ref<pf::Error> error;
    std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
    pf::Ref<KRXXMLDocument> document = KRXXMLDocument::initWithDataError(text, &error);
    if (!document)
        return raise(exception, KRXJSExceptionFromFormatString(js, "responseXML got error. %@",
                                                               error ? error->localizedDescription() : std::string()));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return JSValueMakeNull(js);
    pf::Ref<KRXJSDocument> scriptDocument = KRXJSDocument::documentInContextWithDocumentWithSchema(*context, document, nullptr);
    if (auto* copying = dynamic_cast<KRXJSValueCopying*>(scriptDocument.get()))
        return copying->jsCopyObjectWithContextWithException(js, exception);
    return KRXJSObjectMake(js, nullptr, scriptDocument);
}

JSValueRef responseDataAsBase64(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    const pf::Bytes* body = bodyOf(requestOf(js, self));
    return KRXJSValueFromYXObject(js, pf::Value(body ? *body : pf::Bytes()), exception);
}

void initializeRequest(JSContextRef js, JSObjectRef object) {
    // Objects made by the native side already carry their request.
    if (JSObjectGetPrivate(object)) return;
    (void)KRXJSXMLHttpRequest::initWithContextJsObject(js, object);
}

JSClassRef requestClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"responseText", responseText, nullptr, kJSPropertyAttributeReadOnly},
            {"responseXML", responseXML, nullptr, kJSPropertyAttributeReadOnly},
            {"responseDataAsBase64", responseDataAsBase64, nullptr, kJSPropertyAttributeReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"open", open, kJSPropertyAttributeNone},
            {"setRequestHeader", setRequestHeader, kJSPropertyAttributeNone},
            {"send", send, kJSPropertyAttributeNone},
            {"abort", abort, kJSPropertyAttributeNone},
            {"getResponseHeader", getResponseHeader, kJSPropertyAttributeNone},
            {"getAllResponseHeaders", getAllResponseHeaders, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = kClassName;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        definition.initialize = initializeRequest;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

void KRXJSXMLHttpRequestSetStoreHeadersProvider(std::function<pf::Value()> provider) {
    ProcessState& state = processState();
    std::lock_guard guard(state.lock);
    state.storeHeadersProvider = std::move(provider);
}

void KRXInstallScriptNetworking() {
    KRXJSContext::setGlobalObjectInstaller(kClassName, [](KRXJSContext&, JSContextRef js, JSValueRef*) -> JSValueRef {
        return KRXJSXMLHttpRequest::registerClassInContext(js);
    });
    KRXJSURLRequestInterface::setRequestMaker([](JSContextRef js, std::shared_ptr<pf::URLRequest> request) -> JSValueRef {
        pf::Ref<KRXJSURLRequest> wrapper = KRXJSURLRequest::initWithContextUrlRequest(js, std::move(request));
        return wrapper ? wrapper->jsObjectRef() : nullptr;
    });
    KRXJSURLRequestInterface::setPropertiesMaker([](JSContextRef js, QVMutableURLRequestProperties* properties) -> JSValueRef {
        pf::Ref<KRXJSURLRequestProperties> wrapper =
            KRXJSURLRequestProperties::initWithContextRequestProperties(js, pf::Ref<QVMutableURLRequestProperties>(properties));
        return wrapper ? wrapper->jsObjectRef() : nullptr;
    });
}

JSObjectRef KRXJSXMLHttpRequest::registerClassInContext(JSContextRef js) {
    (void)delegateQueue();
    JSClassRef jsClass = requestClass();
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!jsClass || !context) return nullptr;
    context->setClassForName(jsClass, kClassName);
    // No constructor callback: the engine makes an instance and the initialise callback gives it
    // its request.
    return JSObjectMakeConstructor(js, jsClass, nullptr);
}

KRXJSXMLHttpRequest::KRXJSXMLHttpRequest(pf::Ref<KRXJSContext> context, bool isStoreRequest)
    : _context(std::move(context)), _isStoreRequest(isStoreRequest) {}

KRXJSXMLHttpRequest::~KRXJSXMLHttpRequest() {
    if (_urlConnection) _urlConnection->cancel();
}

pf::Ref<KRXJSXMLHttpRequest> KRXJSXMLHttpRequest::initWithContextIsStoreRequest(JSContextRef js, bool isStoreRequest) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    JSClassRef jsClass = context->classForName(kClassName);
    if (!jsClass) return nullptr;
    auto request = pf::make<KRXJSXMLHttpRequest>(context, isStoreRequest);
    request->_jsObjectRef = KRXJSObjectMake(js, jsClass, request);
    if (!request->_jsObjectRef) return nullptr;
    request->update(js, false);
    return request;
}

pf::Ref<KRXJSXMLHttpRequest> KRXJSXMLHttpRequest::initWithContextJsObject(JSContextRef js, JSObjectRef object) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context || !object) return nullptr;
    auto request = pf::make<KRXJSXMLHttpRequest>(context, false);
    request->_jsObjectRef = object;
    // The script object holds the request from now on; its finaliser lets go of it.
    request->ref();
    JSObjectSetPrivate(object, static_cast<pf::Object*>(request.get()));
    request->update(js, false);
    return request;
}

void KRXJSXMLHttpRequest::_jsObjectWasFinalized() {
    _jsObjectRef = nullptr;
    _isObjectProtected = false;
    // Nothing is left to tell: the load in flight goes too.
    ++_storeLoad;
    if (_urlConnection) _urlConnection->cancel();
    _urlConnection = nullptr;
}

void KRXJSXMLHttpRequest::_immediateUpdateJSObjectState(JSContextRef js, JSObjectRef object, uint32_t readyState,
                                                        uint32_t statusCode,
                                                        const std::optional<std::string>& statusText,
                                                        bool shouldCallOnReadyStateChange) {
    if (!object) return;
    (void)KRXJSSetDouble(js, object, "readyState", readyState, nullptr);
    (void)KRXJSSetDouble(js, object, "status", statusCode, nullptr);
    (void)KRXJSSetProperty(js, object, "statusText", KRXJSValueMakeString(js, statusText.value_or("")),
                           kJSPropertyAttributeNone, nullptr);
    if (!shouldCallOnReadyStateChange) return;
    JSValueRef exception = nullptr;
    (void)KRXInvokeFunctionOnJSObject(js, object, "onreadystatechange", 0, nullptr, &exception);
    if (exception)
        if (pf::Ref<KRXJavaScriptContext> context = KRXJavaScriptContext::contextFromJSContext(js))
            context->logException(js, exception);
}

void KRXJSXMLHttpRequest::update(JSContextRef js, bool notify) {
    // The script's handler may drop the last reference to this request.
    pf::Ref<KRXJSXMLHttpRequest> protectedThis(this);
    _immediateUpdateJSObjectState(js, _jsObjectRef, _readyState, _statusCode, _statusText, notify);
}

void KRXJSXMLHttpRequest::protect(JSContextRef js) {
    if (_isObjectProtected || !_jsObjectRef) return;
    JSValueProtect(js, _jsObjectRef);
    _isObjectProtected = true;
}

void KRXJSXMLHttpRequest::_unprotectAndUpdateJSObjectInContext(JSContextRef js) {
    if (!_isObjectProtected) return;
    pf::Ref<KRXJSXMLHttpRequest> protectedThis(this);
    _isObjectProtected = false;
    JSObjectRef object = _jsObjectRef;
    update(js, true);
    // Unprotected last: the handler above still runs on a live object.
    if (object) JSValueUnprotect(js, object);
}

void KRXJSXMLHttpRequest::clearLoad() {
    if (_urlConnection) _urlConnection->cancel();
    _urlConnection = nullptr;
    _urlResponse = nullptr;
    _urlRequest.reset();
    _receivedData.clear();
}

void KRXJSXMLHttpRequest::openWithMethodUrlAsyncUserPasswordJsContext(const std::optional<std::string>& method,
                                                                      const pf::URL& url, bool async, JSContextRef js) {
    if (_urlConnection) _urlConnection->cancel();
    _urlConnection = nullptr;
    _urlRequest.reset();
    ++_storeLoad;
    if (!method || !url) return;

    pf::URLRequest request(url, pf::URLRequestCachePolicy::ReloadIgnoringLocalAndRemoteCacheData, 60);
    request.setHTTPMethod(*method);
    std::string anchors = KRXJSContext::extraTrustAnchorFile();
    if (!anchors.empty()) request.setExtraTrustAnchorFile(std::move(anchors));
    // The store's identity goes only to the hosts its signed bag names, and only over https.
    pf::HTTPHeaderFields headers;
    headers.set("User-Agent", QVDevice::currentDevice()->userAgent());
    if (_isStoreRequest && url.scheme() == "https" && QVURLBag::URLBagForContext()->isTrustedStoreURL(url)) {
        pf::Value provided = storeHeaders();
        if (provided.isDictionary()) headers = pf::HTTPHeaderFields::fromDictionary(provided);
    }
    request.setAllHTTPHeaderFields(std::move(headers));
    _urlRequest = std::move(request);

    // Nothing of an earlier load shows through the new one.
    _statusCode = 0;
    _statusText = std::string();
    _urlResponse = nullptr;
    _receivedData.clear();
    _async = async;
    _readyState = kOpened;
    update(js, true);
}

void KRXJSXMLHttpRequest::setRequestHeaderValue(const std::string& name, const std::string& value) {
    if (_urlRequest) _urlRequest->setValueForHTTPHeaderField(value, name);
}

void KRXJSXMLHttpRequest::sendWithDataJsContext(const std::optional<std::string>& body, JSContextRef js) {
    if (!_urlRequest) return;
    const std::string& method = _urlRequest->httpMethod();
    if (method == "GET" || method == "HEAD" || !body) {
        _urlRequest->setHTTPBody({});
    } else {
        _urlRequest->setHTTPBody(pf::Bytes(body->begin(), body->end()));
    }
    if (_isStoreRequest) _urlRequest->setCachePolicy(pf::URLRequestCachePolicy::UseProtocolCachePolicy);
    ++_storeLoad;
    if (!_async) return sendSynchronously(js);
    protect(js);
    if (_isStoreRequest) return sendStoreRequest(js);
    sendOrdinaryRequest(js);
}

void KRXJSXMLHttpRequest::sendStoreRequest(JSContextRef js) {
    pf::Ref<KRXJSXMLHttpRequest> protectedThis(this);
    _readyState = kLoading;
    update(js, true);
    // The handler may have opened or aborted the request again.
    if (_readyState != kLoading || !_urlRequest) return;
    auto properties = pf::make<QVMutableURLRequestProperties>(*_urlRequest);
    pf::Ref<KRXDocumentLoader> loader = KRXDocumentLoader::documentLoaderWithRequestProperties(properties);
    loader->setAuthenticationType(KRXDocumentLoader::kAuthenticationStoreAccount);
    const uint64_t load = _storeLoad;
    pf::Ref<KRXJSXMLHttpRequest> self(this);
    loader->loadWithResponseCompletionHandler([self, load](pf::Ref<pf::HTTPURLResponse> response, pf::Value document,
                                                           pf::Ref<pf::Error> error) {
        const uint32_t status = response ? uint32_t(response->statusCode()) : 0;
        const std::string text = response ? pf::HTTPURLResponse::localizedStringForStatusCode(int(status)) : std::string();
        self->_context->evaluate([self, load, response, document, error, status, text](JSContextRef js) {
            if (!self->_isObjectProtected || self->_storeLoad != load) return;
            const bool tooLarge = document.isData() && document.dataValue().size() > kMaximumResponseLength;
            if (error || !response || tooLarge) {
                if (tooLarge && self->_urlRequest) {
                    _KRXLog(3, kKRXJSLogComponent, "XHR response too large: %@", loggableURL(self->_urlRequest->url()));
                } else {
                    _KRXLog(3, kKRXJSLogComponent, "store XHR load failed: %@",
                            loggableText(error ? error->localizedDescription() : std::string("no response")));
                }
                self->clearLoad();
                self->_statusCode = 0;
                self->_statusText = std::string();
                self->_readyState = kDone;
                self->_unprotectAndUpdateJSObjectInContext(js);
                return;
            }
            self->_urlResponse = response;
            self->_statusCode = status;
            self->_statusText = text;
            self->_readyState = kHeadersReceived;
            self->update(js, true);
            if (self->_storeLoad != load) return;
            self->_readyState = kDone;
            if (document.isData()) self->_receivedData = document.dataValue();
            self->_urlRequest.reset();
            self->_unprotectAndUpdateJSObjectInContext(js);
        });
    });
}

void KRXJSXMLHttpRequest::sendOrdinaryRequest(JSContextRef js) {
    (void)js;
    auto connection = pf::make<pf::URLConnection>(*_urlRequest, pf::IWeak<pf::URLConnectionDelegate>(this), false);
    connection->setDelegateQueue(delegateQueue());
    _urlConnection = connection;
    _receivedData.clear();
    connection->start();
}

void KRXJSXMLHttpRequest::sendSynchronously(JSContextRef js) {
    if (_isStoreRequest) {
        _KRXLog(3, kKRXJSLogComponent, "XHR failure: Cannot load store request synchronously.");
        _statusCode = 0;
        _statusText.reset();
        _readyState = kDone;
        update(js, true);
        return;
    }
    pf::Ref<pf::URLResponse> response;
    pf::Ref<pf::Error> error;
    std::optional<pf::Bytes> bytes = pf::URLConnection::sendSynchronousRequestReturningResponseError(*_urlRequest, &response, &error);
    _urlResponse = pf::dynamicCast<pf::HTTPURLResponse>(response);
    _receivedData = bytes ? std::move(*bytes) : pf::Bytes();
    if (_receivedData.size() > kMaximumResponseLength) {
        _KRXLog(3, kKRXJSLogComponent, "XHR response too large: %@", loggableURL(_urlRequest->url()));
        _urlResponse = nullptr;
        _receivedData.clear();
    }
    _statusCode = _urlResponse ? uint32_t(_urlResponse->statusCode()) : 0;
    _statusText = _urlResponse ? pf::HTTPURLResponse::localizedStringForStatusCode(int(_statusCode)) : std::string();
    _readyState = kDone;
    update(js, true);
}

void KRXJSXMLHttpRequest::abortWithContext(JSContextRef js) {
    ++_storeLoad;
    if (_readyState == kUnsent || _readyState == kDone || (_readyState == kOpened && !_urlConnection)) {
        _readyState = kUnsent;
        // The script reads what the native side holds; the handler hears nothing.
        update(js, false);
        if (_isObjectProtected && _jsObjectRef) JSValueUnprotect(js, _jsObjectRef);
        _isObjectProtected = false;
        return;
    }
    clearLoad();
    _statusCode = 0;
    _statusText.reset();
    _readyState = kDone;
    _unprotectAndUpdateJSObjectInContext(js);
}

void KRXJSXMLHttpRequest::whileCurrent(pf::URLConnection& connection, std::function<void(JSContextRef js)> work) {
    pf::Ref<KRXJSXMLHttpRequest> self(this);
    pf::Ref<pf::URLConnection> source(&connection);
    _context->evaluate([self, source, work = std::move(work)](JSContextRef js) {
        if (!self->_isObjectProtected || !self->_jsObjectRef || self->_urlConnection != source) return;
        work(js);
    });
}

void KRXJSXMLHttpRequest::failLoad(JSContextRef js) {
    clearLoad();
    _statusCode = 0;
    _statusText = std::string();
    _readyState = kDone;
    _unprotectAndUpdateJSObjectInContext(js);
}

void KRXJSXMLHttpRequest::connectionDidReceiveResponse(pf::URLConnection& connection,
                                                       const pf::Ref<pf::URLResponse>& response) {
    pf::Ref<pf::HTTPURLResponse> http = pf::dynamicCast<pf::HTTPURLResponse>(response);
    const uint32_t status = http ? uint32_t(http->statusCode()) : 0;
    const std::string text = http ? pf::HTTPURLResponse::localizedStringForStatusCode(int(status)) : std::string();
    const bool tooLarge = response && response->expectedContentLength() > int64_t(kMaximumResponseLength);
    pf::Ref<KRXJSXMLHttpRequest> self(this);
    whileCurrent(connection, [self, http, status, text, tooLarge](JSContextRef js) {
        if (tooLarge) {
            _KRXLog(3, kKRXJSLogComponent, "XHR response too large: %@", loggableURL(self->_urlConnection->originalRequest().url()));
            self->failLoad(js);
            return;
        }
        self->_urlResponse = http;
        self->_statusCode = status;
        self->_statusText = text;
        self->_receivedData.clear();
        self->_readyState = kHeadersReceived;
        self->update(js, true);
    });
}

void KRXJSXMLHttpRequest::connectionDidReceiveData(pf::URLConnection& connection, const pf::Bytes& data) {
    pf::Ref<KRXJSXMLHttpRequest> self(this);
    whileCurrent(connection, [self, data](JSContextRef js) {
        if (data.size() > kMaximumResponseLength - self->_receivedData.size()) {
            _KRXLog(3, kKRXJSLogComponent, "XHR response too large: %@", loggableURL(self->_urlConnection->originalRequest().url()));
            self->failLoad(js);
            return;
        }
        self->_receivedData.insert(self->_receivedData.end(), data.begin(), data.end());
        self->_readyState = kLoading;
        self->update(js, true);
    });
}

void KRXJSXMLHttpRequest::connectionDidFailWithError(pf::URLConnection& connection, const pf::Ref<pf::Error>& error) {
    const std::string description = error ? error->localizedDescription() : std::string();
    pf::Ref<KRXJSXMLHttpRequest> self(this);
    whileCurrent(connection, [self, description](JSContextRef js) {
        _KRXLog(3, kKRXJSLogComponent, "XHR connection failed: %@", loggableText(description));
        self->failLoad(js);
    });
}

void KRXJSXMLHttpRequest::connectionDidFinishLoading(pf::URLConnection& connection) {
    pf::Ref<KRXJSXMLHttpRequest> self(this);
    whileCurrent(connection, [self](JSContextRef js) {
        self->_urlConnection = nullptr;
        self->_urlRequest.reset();
        self->_readyState = kDone;
        self->_unprotectAndUpdateJSObjectInContext(js);
    });
}
