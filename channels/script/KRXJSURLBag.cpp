/*
 * Gives scripts an object over the one shared KRXStoreURLBag. The object holds no state: each call
 * or property read goes to sharedInstance(), so all such objects show the same bag. The engine
 * class behind them is built on first use and then reused.
 */
#include "channels/script/KRXJSURLBag.h"

#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXStoreURLBag.h"

namespace {

// Returns null so that a callback can raise and leave in one statement; the engine looks at the
// exception then, not at the result.
JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

JSValueRef getValue(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    // The count must match exactly: two arguments throw with "got 2" instead of the extra one
    // being ignored. It also guards the read of arguments[0].
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(
                                    js, "getValue called with incorrect number of arguments. Expected 1 but got %zu", count));
    std::optional<std::string> key = KRXYXStringFromJSValue(js, arguments[0]);
    if (!key) return raise(exception, KRXJSExceptionFromString(js, "getValue couldn't convert argument 1 to string"));
    return KRXJSValueFromYXObject(js, KRXStoreURLBag::sharedInstance()->valueForKey(*key), exception);
}

JSValueRef reload(JSContextRef js, JSObjectRef, JSObjectRef, size_t count, const JSValueRef[], JSValueRef* exception) {
    if (count != 0)
        return raise(exception, KRXJSExceptionFromFormatString(
                                    js, "reload called with incorrect number of arguments. Expected 0 but got %zu", count));
    KRXStoreURLBag::sharedInstance()->reload();
    return JSValueMakeUndefined(js);
}

JSValueRef isValid(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeBoolean(js, KRXStoreURLBag::sharedInstance()->isValid());
}

JSClassRef bagClass() {
    // A static local, so the class is created once and kept for the life of the process. The
    // tables inside are static as well.
    static JSClassRef jsClass = [] {
        static const JSStaticValue values[] = {
            {"isValid", isValid, nullptr, kJSPropertyAttributeReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"getValue", getValue, kJSPropertyAttributeNone},
            {"reload", reload, kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

JSObjectRef KRXJSMakeURLBagObject(JSContextRef js) {
    JSClassRef jsClass = bagClass();
    // There is no private data, which is why the class needs no finaliser.
    return jsClass ? JSObjectMake(js, jsClass, nullptr) : nullptr;
}
