/*
 * Carries a script's request between the engine and the platform. The script's start and cancel
 * are passed on to the main thread, and answers travel back through callScript into the context.
 * Both directions share _object and _isJSObjectProtected: start protects the script object once,
 * and a cancel or the ending answer undoes it. Subclasses supply the platform work, while the code
 * here looks after lifetimes and the hand-over between threads.
 */
#include "channels/script/KRXJSUQRequest.h"

#include "channels/script/KRXJSContext.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXMainThread.h"

namespace {

KRXJSUQRequest* requestOf(JSObjectRef object) {
    // The void pointer is taken back as pf::Object first, because dynamic_cast needs a class
    // pointer to start from. No private data, or an object of another class, gives null.
    return dynamic_cast<KRXJSUQRequest*>(static_cast<pf::Object*>(JSObjectGetPrivate(object)));
}

}  // namespace

JSClassRef KRXJSUQRequest::createRequestClass(const char* className) {
    static const JSStaticFunction functions[] = {
        {"start", KRXJSUQRequest::start, kJSPropertyAttributeNone},
        {"cancel", KRXJSUQRequest::cancel, kJSPropertyAttributeNone},
        {nullptr, nullptr, 0},
    };
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = className;
    definition.staticFunctions = functions;
    definition.finalize = KRXJSFinalizePrivateData;
    return JSClassCreate(&definition);
}

KRXJSUQRequest::KRXJSUQRequest(pf::Ref<KRXJSContext> context) : _krxContext(std::move(context)) {}
KRXJSUQRequest::~KRXJSUQRequest() = default;

JSValueRef KRXJSUQRequest::start(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    KRXJSUQRequest* request = requestOf(self);
    if (!request || !request->_object) return JSValueMakeUndefined(js);
    // Protection counts nest in the engine, so a second start must not protect again: unprotect
    // gives back just one.
    if (!request->_isJSObjectProtected) {
        JSValueProtect(js, request->_object);
        request->_isJSObjectProtected = true;
    }
    // The block holds its own reference, so the native request outlives a script object finalised
    // before the main thread gets to it.
    pf::Ref<KRXJSUQRequest> protectedRequest(request);
    KRXPerformBlockOnMainThread([protectedRequest] { protectedRequest->startPlatformRequest(); });
    return JSValueMakeUndefined(js);
}

JSValueRef KRXJSUQRequest::cancel(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    KRXJSUQRequest* request = requestOf(self);
    if (!request) return JSValueMakeUndefined(js);
    request->unprotect(js);
    pf::Ref<KRXJSUQRequest> protectedRequest(request);
    KRXPerformBlockOnMainThread([protectedRequest] { protectedRequest->cancelPlatformRequest(); });
    return JSValueMakeUndefined(js);
}

void KRXJSUQRequest::unprotect(JSContextRef js) {
    // A cancel followed by the ending answer comes here twice; the second call finds the flag
    // clear and does nothing.
    if (!_isJSObjectProtected || !_object) return;
    _isJSObjectProtected = false;
    JSValueUnprotect(js, _object);
}

void KRXJSUQRequest::callScript(std::string function, ArgumentsMaker makeArguments, bool ends) {
    if (!_object) return;
    pf::Ref<KRXJSUQRequest> self(this);
    _krxContext->evaluate([self, function = std::move(function), makeArguments = std::move(makeArguments), ends](JSContextRef js) {
        // Checked again because the finaliser may have cleared _object between the hand-over and
        // this evaluation.
        if (!self->_object) return;
        JSValueRef exception = nullptr;
        std::vector<JSValueRef> arguments = makeArguments ? makeArguments(js, &exception) : std::vector<JSValueRef>();
        if (!exception && !KRXInvokeFunctionOnJSObject(js, self->_object, function, arguments.size(), arguments.data(), &exception) &&
            exception)
            self->_krxContext->logException(js, exception);
        else if (exception)
            self->_krxContext->logException(js, exception);
        // Comes last, since the object may be collected from here on, and runs after a failed call
        // too, so that an exception does not keep the object alive.
        if (ends) self->unprotect(js);
    });
}
