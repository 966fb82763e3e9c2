/*
 * Puts a native KRXStoreMediaToken behind a script object. A script's `new` runs construct, which
 * checks and converts three arguments, while native code enters through valueForToken; both end in
 * initWithMediaTokenContext, which finds the class in the context by name and makes the object
 * with the wrapper as its private data. Getters and functions go the other way, from the script
 * object through tokenOf to the token. A context must know the class under kClassName before any
 * object can be made in it.
 */
#include "channels/script/KRXJSMediaToken.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "platform/base/Date.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXStoreMediaToken.h"

namespace {

// Lets a callback store its error and leave in one statement. The engine acts on the stored
// exception, so the null returned here is just a placeholder.
JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

// Declared ahead because tokenOf needs the class for its type check, while the class's tables need
// the callbacks that use tokenOf.
JSClassRef tokenClass();

// Null when `object` is not of this class, as when a script borrows a function with `.call({})`.
// The pointer is borrowed from the wrapper's own reference and is meant for use within the current
// callback.
KRXStoreMediaToken* tokenOf(JSContextRef js, JSObjectRef object) {
    auto* wrapper = KRXJSObjectGetPrivate<KRXJSMediaToken>(js, object, tokenClass());
    return wrapper ? wrapper->mediaToken().get() : nullptr;
}

// An object without a token reads as undefined and raises nothing; the getters below keep to the
// same rule.
JSValueRef getTokenString(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? KRXJSValueMakeString(js, token->stringValue()) : JSValueMakeUndefined(js);
}

// The date is boxed in a pf::Value for the general converter, which can report a failure of its
// own, so this getter passes the exception slot on.
JSValueRef getExpirationDate(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? KRXJSValueFromYXObject(js, pf::Value(token->expirationDate()), exception) : JSValueMakeUndefined(js);
}

JSValueRef getLifetime(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? JSValueMakeNumber(js, token->lifetime()) : JSValueMakeUndefined(js);
}

// Asked of the token at each read. The wrapper stores no copy of any property, so the script gets
// what the token answers at that moment.
JSValueRef getIsValid(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? JSValueMakeBoolean(js, token->isValid()) : JSValueMakeUndefined(js);
}

JSValueRef getIsExpired(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? JSValueMakeBoolean(js, token->isExpired()) : JSValueMakeUndefined(js);
}

JSValueRef getPercentageOfLifetimeRemaining(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? JSValueMakeNumber(js, token->percentageOfLifetimeRemaining()) : JSValueMakeUndefined(js);
}

// Wraps the token's invalidCopy() in a fresh script object and leaves this wrapper's token in
// place. On a foreign `self` the result is null rather than undefined, since valueForToken turns a
// missing token into the script's null.
JSValueRef invalidCopy(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0)
        return raise(exception, KRXJSExceptionFromFormatString(js, ".invalidCopy() expected 0 arguments but got %zu.", count));
    KRXStoreMediaToken* token = tokenOf(js, self);
    return KRXJSMediaToken::valueForToken(js, token ? token->invalidCopy() : nullptr);
}

JSValueRef willExpireWithin(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                            JSValueRef* exception) {
    // The count must be exactly one before arguments[0] is read, as an empty call has no such
    // element.
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(js, ".willExpireWithin() expected 1 argument but got %zu.", count));
    JSValueRef thrown = nullptr;
    // The conversion can run script code, such as an object's valueOf, and that may throw; the
    // error is handed on before the number is used. "5" counts as 5, and text that is no number
    // becomes NaN without an exception.
    const double interval = JSValueToNumber(js, arguments[0], &thrown);
    if (thrown) return raise(exception, thrown);
    KRXStoreMediaToken* token = tokenOf(js, self);
    return token ? JSValueMakeBoolean(js, token->willExpireWithin(interval)) : JSValueMakeUndefined(js);
}

// Checks run in argument order and stop at the first failure, so the script hears about one bad
// argument at a time and no token is made until all three have passed.
JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    const char* className = KRXJSMediaToken::kClassName;
    if (count != 3) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected 3 argument but got %zu.", className, count);
        return nullptr;
    }
    // No exception slot is given to the converter: the type check on its result decides, and that
    // check's message is what the script sees.
    pf::Value text = KRXYXObjectFromJSValue(js, arguments[0], nullptr);
    if (!text.isString()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected string argument[0] but got %@", className, text.typeName());
        return nullptr;
    }
    pf::Value date = KRXYXObjectFromJSValue(js, arguments[1], nullptr);
    if (!date.isDate()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected Date argument[1] but got %@", className, date.typeName());
        return nullptr;
    }
    pf::Value lifetime = KRXYXObjectFromJSValue(js, arguments[2], nullptr);
    // A script number may arrive as an integer or a real, so both pass and doubleValue() evens
    // them out. Nothing is coerced from text here, unlike in willExpireWithin.
    if (!lifetime.isInteger() && !lifetime.isReal()) {
        *exception =
            KRXJSExceptionFromFormatString(js, "%@ constructor expected number argument[2] but got %@", className, lifetime.typeName());
        return nullptr;
    }
    auto token = pf::make<KRXStoreMediaToken>(text.stringValue(), date.dateValue(), lifetime.doubleValue());
    pf::Ref<KRXJSMediaToken> wrapper = KRXJSMediaToken::initWithMediaTokenContext(token, js);
    return wrapper ? wrapper->jsObjectRef() : nullptr;
}

// Built on the first call and shared by every context in the process, so the type check in tokenOf
// works the same whichever context an object comes from.
JSClassRef tokenClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly;
        // The engine reads the table up to the row with the null name, so new properties go above
        // it.
        static const JSStaticValue values[] = {
            {"tokenString", getTokenString, nullptr, kReadOnly},
            {"expirationDate", getExpirationDate, nullptr, kReadOnly},
            {"lifetime", getLifetime, nullptr, kReadOnly},
            {"isValid", getIsValid, nullptr, kReadOnly},
            {"isExpired", getIsExpired, nullptr, kReadOnly},
            {"percentageOfLifetimeRemaining", getPercentageOfLifetimeRemaining, nullptr, kReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"invalidCopy", invalidCopy, kJSPropertyAttributeNone},
            {"willExpireWithin", willExpireWithin, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSMediaToken::kClassName;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        // Called by the engine when it destroys a script object of this class.
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSMediaToken::KRXJSMediaToken(pf::Ref<KRXStoreMediaToken> token) : _mediaToken(std::move(token)) {}
KRXJSMediaToken::~KRXJSMediaToken() = default;

JSObjectRef KRXJSMediaToken::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = tokenClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

pf::Ref<KRXJSMediaToken> KRXJSMediaToken::initWithMediaTokenContext(pf::Ref<KRXStoreMediaToken> token, JSContextRef js) {
    if (!token || !js) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    // Looked up in the context rather than taken from tokenClass(), so a context that has not
    // registered the name yields null here.
    JSClassRef jsClass = context ? context->classForName(kClassName) : nullptr;
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSMediaToken>(std::move(token));
    // The object needs the wrapper first, so the back reference is filled in afterwards. If the
    // engine makes no object, the new wrapper is dropped and the caller gets null.
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    return wrapper->_jsObjectRef ? wrapper : nullptr;
}

// The script's null also stands for a context without the class and for an object that could not
// be made; no exception tells these cases apart.
JSValueRef KRXJSMediaToken::valueForToken(JSContextRef js, pf::Ref<KRXStoreMediaToken> token) {
    pf::Ref<KRXJSMediaToken> wrapper = initWithMediaTokenContext(std::move(token), js);
    return wrapper ? static_cast<JSValueRef>(wrapper->jsObjectRef()) : JSValueMakeNull(js);
}
