/*
 * Lets a script create a token service from two strings, read its cached token, drop it, or ask
 * for one asynchronously. Each callback reaches the native service through serviceOf, and tokens
 * go back to the script as MediaToken objects, so that class must be known to the context too. A
 * request returns at once; its answer comes later through KRXJSContext::evaluate, with the
 * script's callback protected from the collector in between.
 */
#include "channels/script/KRXJSMediaTokenService.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "channels/script/KRXJSMediaToken.h"
#include "platform/base/Error.h"
#include "platform/services/JSProtectedValue.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreMediaToken.h"
#include "platform/services/KRXStoreMediaTokenService.h"

namespace {

// Stores the error if there is a slot for it; the null result lets callers write `return
// raise(...)`.
JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

JSClassRef serviceClass();

// Null for an object of another class. The pointer is borrowed from the wrapper, so
// requestMediaToken takes a reference of its own before it starts work.
KRXStoreMediaTokenService* serviceOf(JSContextRef js, JSObjectRef object) {
    auto* wrapper = KRXJSObjectGetPrivate<KRXJSMediaTokenService>(js, object, serviceClass());
    return wrapper ? wrapper->mediaTokenService().get() : nullptr;
}

JSValueRef getClientIdentifier(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaTokenService* service = serviceOf(js, self);
    return service ? KRXJSValueMakeString(js, service->clientIdentifier()) : JSValueMakeUndefined(js);
}

JSValueRef getClientVersion(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaTokenService* service = serviceOf(js, self);
    return service ? KRXJSValueMakeString(js, service->clientVersion()) : JSValueMakeUndefined(js);
}

// Null covers both a service with nothing cached and a foreign `self`. Each read builds a new
// wrapper, so keep the result rather than compare two reads by identity.
JSValueRef getCachedMediaToken(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaTokenService* service = serviceOf(js, self);
    return KRXJSMediaToken::valueForToken(js, service ? service->cachedMediaToken() : nullptr);
}

// Arguments are ignored, however many there are, and the result is undefined whether or not a
// service was found.
JSValueRef invalidateMediaToken(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    if (KRXStoreMediaTokenService* service = serviceOf(js, self)) service->invalidateMediaToken();
    return JSValueMakeUndefined(js);
}

// Argument errors are thrown at the caller straight away; anything that goes wrong in the request
// itself is told to the callback as its second argument.
JSValueRef requestMediaToken(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                             JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(
                                    js, "requestMediaToken called with incorrect number of arguments. Expected 1 but got %zu", count));
    // Testing for an object first keeps primitives from being boxed or raising an error of their
    // own. So 5 or null fails here and `{}` fails in the function test below, all with the same
    // message.
    JSObjectRef callback = JSValueIsObject(js, arguments[0]) ? JSValueToObject(js, arguments[0], nullptr) : nullptr;
    if (!callback || !JSObjectIsFunction(js, callback))
        return raise(exception, KRXJSExceptionFromString(js, "requestMediaToken expected argument to be callback function"));
    pf::Ref<KRXStoreMediaTokenService> service(serviceOf(js, self));
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // Decided before the callback is protected and before any request starts; in this case the
    // callback is not called.
    if (!service || !context) return JSValueMakeUndefined(js);
    // Held until the answer has been delivered; letting it go unprotects the callback.
    auto protectedCallback = pf::make<pf::JSProtectedValue>(js, callback);
    // The completion holds references to the context and the protected callback, so both outlast
    // this call. It does not capture `js`, which belongs to the current call.
    service->requestMediaTokenWithCompletion(
        [context, protectedCallback](pf::Ref<KRXStoreMediaToken> token, pf::Ref<pf::Error> error) {
            // Script values are made inside evaluate, with the context reference it supplies, so
            // the completion itself handles native objects alone.
            context->evaluate([context, protectedCallback, token, error](JSContextRef js) {
                // Success gives callback(token, undefined) and failure gives callback(null,
                // "message"): a missing token becomes null, a missing error becomes undefined.
                JSValueRef values[2] = {KRXJSMediaToken::valueForToken(js, token),
                                        error ? KRXJSValueMakeString(js, error->localizedDescription()) : JSValueMakeUndefined(js)};
                JSValueRef thrown = nullptr;
                // Needs no exception slot, as the value was shown to be a function before the
                // request was made.
                JSObjectRef function = JSValueToObject(js, protectedCallback->value(), nullptr);
                (void)JSObjectCallAsFunction(js, function, nullptr, 2, values, &thrown);
                // The script that made the request has long returned, so there is no caller left
                // to throw to and the exception is logged.
                if (thrown)
                    _KRXLog(3, kKRXJSLogComponent, "Exception calling requestApiToken callback: %@", KRXYXStringFromException(js, thrown));
            });
        });
    return JSValueMakeUndefined(js);
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    const char* className = KRXJSMediaTokenService::kClassName;
    if (count != 2) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected 2 argument but got %zu.", className, count);
        return nullptr;
    }
    pf::Value names[2];
    // Both arguments go through one string check, and the index picks the message. For ("app", 5)
    // the first pass succeeds and the second raises the text naming argument[1]; no service has
    // been made by then.
    for (size_t i = 0; i < 2; ++i) {
        names[i] = KRXYXObjectFromJSValue(js, arguments[i], nullptr);
        if (!names[i].isString()) {
            *exception = KRXJSExceptionFromFormatString(js, i == 0 ? "%@ constructor expected string argument[0] but got %@"
                                                                   : "%@ constructor expected string argument[1] but got %@",
                                                        className, names[i].typeName());
            return nullptr;
        }
    }
    auto service = pf::make<KRXStoreMediaTokenService>(names[0].stringValue(), names[1].stringValue());
    pf::Ref<KRXJSMediaTokenService> wrapper = KRXJSMediaTokenService::initWithMediaTokenServiceContext(service, js);
    return wrapper ? wrapper->jsObjectRef() : nullptr;
}

// One class for the whole process, made on first use; serviceOf checks objects against it.
JSClassRef serviceClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly;
        // Both tables end in a row with a null name, where the engine stops reading.
        static const JSStaticValue values[] = {
            {"clientIdentifier", getClientIdentifier, nullptr, kReadOnly},
            {"clientVersion", getClientVersion, nullptr, kReadOnly},
            {"cachedMediaToken", getCachedMediaToken, nullptr, kReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"invalidateMediaToken", invalidateMediaToken, kJSPropertyAttributeNone},
            {"requestMediaToken", requestMediaToken, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSMediaTokenService::kClassName;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSMediaTokenService::KRXJSMediaTokenService(pf::Ref<KRXStoreMediaTokenService> service)
    : _mediaTokenService(std::move(service)) {}
KRXJSMediaTokenService::~KRXJSMediaTokenService() = default;

JSObjectRef KRXJSMediaTokenService::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = serviceClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

// Makes a new wrapper on every call, even for a service that already has one; several script
// objects can then share one service.
pf::Ref<KRXJSMediaTokenService> KRXJSMediaTokenService::initWithMediaTokenServiceContext(
    pf::Ref<KRXStoreMediaTokenService> service, JSContextRef js) {
    if (!service || !js) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // Null when the context has no class under this name, which ends the call before a wrapper is
    // made.
    JSClassRef jsClass = context ? context->classForName(kClassName) : nullptr;
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSMediaTokenService>(std::move(service));
    // Set once the object exists, since making it takes the wrapper. Without an object the wrapper
    // is let go and null is returned.
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    return wrapper->_jsObjectRef ? wrapper : nullptr;
}
