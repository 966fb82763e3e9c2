/*
 * Lets a script send a request through a native connection and get the answer in its
 * `onRequestDidFinish` handler. The constructor copies the script's request properties into a
 * `QVURLConnectionRequest`; `start` crosses to the main thread to send it, and the answer returns
 * to the context through `evaluate`. A count of requests in flight and a protection flag, both
 * changed inside the context, keep the script object alive until the last answer is in.
 */
#include "channels/script/KRXJSQVURLConnectionRequest.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "channels/script/KRXJSQVURLRequestProperties.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

namespace {

JSClassRef connectionClass();

JSValueRef start(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    if (auto* request = KRXJSObjectGetPrivate<KRXJSQVURLConnectionRequest>(js, self, connectionClass())) request->start(js);
    return JSValueMakeUndefined(js);
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    const char* className = KRXJSQVURLConnectionRequest::kClassName;
    if (count != 1) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected 1 argument but got %zu", className, count);
        return nullptr;
    }
    KRXJSQVURLRequestProperties* properties = KRXJSQVURLRequestProperties::fromJSValue(js, arguments[0]);
    if (!properties) {
        // The class of the private data: none for a plain value or object.
        pf::Object* data = JSValueIsObject(js, arguments[0])
                               ? static_cast<pf::Object*>(JSObjectGetPrivate(JSValueToObject(js, arguments[0], nullptr)))
                               : nullptr;
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected QVURLRequestProperties argument but got %@",
                                                    className, data ? "object" : "null");
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(className) : nullptr;
    if (!jsClass) return nullptr;
    // The request sends a copy: the script may go on changing its properties for another one.
    auto store = pf::make<QVURLConnectionRequest>(properties->requestProperties()->mutableCopy());
    store->setRunsInProcess(false);
    auto request = pf::make<KRXJSQVURLConnectionRequest>(context, std::move(store));
    // This is a plain back reference that keeps nothing alive; `start` protects the object while a
    // request is out.
    request->_jsObject = KRXJSObjectMake(js, jsClass, request);
    return request->_jsObject;
}

// Created once, on first use, so that object lookup and constructor registration share one class.
// It is declared ahead of `start` because `start` needs the class whose table lists `start`.
JSClassRef connectionClass() {
    static JSClassRef jsClass = [] {
        static const JSStaticFunction functions[] = {
            {"start", start, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSQVURLConnectionRequest::kClassName;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSQVURLConnectionRequest::KRXJSQVURLConnectionRequest(pf::Ref<KRXJSContext> context, pf::Ref<QVURLConnectionRequest> request)
    : _qvConnectionRequest(std::move(request)), _krxContext(std::move(context)) {}

KRXJSQVURLConnectionRequest::~KRXJSQVURLConnectionRequest() = default;

JSObjectRef KRXJSQVURLConnectionRequest::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = connectionClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

KRXJSQVURLConnectionRequest* KRXJSQVURLConnectionRequest::fromJSValue(JSContextRef js, JSValueRef value) {
    return KRXJSObjectGetPrivate<KRXJSQVURLConnectionRequest>(js, value, connectionClass());
}

void KRXJSQVURLConnectionRequest::start(JSContextRef js) {
    if (!_jsObject) return;
    // One protection covers overlapping requests, and the counter tells when to end it. Two calls
    // of `start` protect once and count to 2; the first answer leaves 1 and keeps the object, the
    // second leaves 0 and releases it.
    if (!_isJSObjectProtected) {
        JSValueProtect(js, _jsObject);
        _isJSObjectProtected = true;
    }
    ++_requestsInFlight;
    pf::Ref<KRXJSQVURLConnectionRequest> self(this);
    KRXPerformBlockOnMainThread([self] {
        // The strong capture keeps the wrapper until its answer is in: the script object it
        // reports to is protected as long.
        self->_qvConnectionRequest->startWithConnectionResponseBlock(
            [self](pf::Bytes data, pf::Ref<pf::HTTPURLResponse> response, pf::Ref<pf::Error> error) {
                // The script is told the body and the error but nothing else of the response, so a
                // flag is all that has to cross into the context.
                const bool hasResponse = response != nullptr;
                self->_krxContext->evaluate([self, data = std::move(data), hasResponse, error](JSContextRef js) {
                    self->_requestDidFinish(js, data, hasResponse, error);
                });
            });
    });
}

void KRXJSQVURLConnectionRequest::_requestDidFinish(JSContextRef js, const pf::Bytes& data, bool hasResponse, const pf::Ref<pf::Error>& error) {
    // Counted down before the handler runs, because the handler may call `start` again. With one
    // request out the count falls to 0, the restart lifts it to 1 under the same protection, and
    // the test at the end then keeps the object.
    if (_requestsInFlight > 0) --_requestsInFlight;
    if (!_jsObject) return;
    // The handler gets the body and the error text, with undefined for whichever is absent. A body
    // that is not valid UTF-8, such as image bytes, arrives as null, which sets it apart from no
    // response at all.
    JSValueRef arguments[2] = {JSValueMakeUndefined(js), JSValueMakeUndefined(js)};
    if (hasResponse) {
        std::string text(data.begin(), data.end());
        arguments[0] = pf::isValidUTF8(text) ? KRXJSValueMakeString(js, text) : JSValueMakeNull(js);
    }
    if (error) {
        // A missing or empty description becomes a fixed text, so the second argument is a
        // non-empty string whenever there was an error and a script can simply test it for truth.
        const pf::Value& description = error->userInfo()[pf::PFLocalizedDescriptionKey];
        arguments[1] = KRXJSValueMakeString(js, description.isString() && !description.stringValue().empty()
                                                    ? description.stringValue()
                                                    : std::string("unknown error"));
    }
    JSValueRef exception = nullptr;
    // An exception thrown by the handler is logged and goes no further, so the release below still
    // takes place.
    if (!KRXInvokeFunctionOnJSObject(js, _jsObject, "onRequestDidFinish", 2, arguments, &exception) && exception)
        _krxContext->logException(js, exception);
    // A request started again while one was out keeps the object until its own answer is in.
    if (_isJSObjectProtected && _jsObject && _requestsInFlight == 0) {
        _isJSObjectProtected = false;
        JSValueUnprotect(js, _jsObject);
    }
}
