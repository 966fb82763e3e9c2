/*
 * Gives script dialogs the shared steps of a `show` call. Properties are read first, then checked
 * one by one, and a dialog's answer later goes back through a function of the same script object.
 * Readers and checks report failure by returning false with the exception filled in, so a caller
 * can stop at once. The class helpers build a class with a single `show` function and register it
 * with the context.
 */
#include "channels/script/KRXJSShowArguments.h"

#include "channels/script/KRXJSContext.h"
#include "platform/base/Value.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/services/KRXLog.h"

#include <array>
#include <deque>
#include <mutex>

bool KRXJSReadShowProperties(JSContextRef js, JSObjectRef object, const char* const names[], size_t count, JSValueRef values[],
                             JSValueRef* exception) {
    // Reading stops at the first exception: if the third of five names raises, values[0] and
    // values[1] are good and values[3] and values[4] were never written. Callers must not use the
    // array after false.
    for (size_t i = 0; i < count; ++i) {
        JSValueRef raised = nullptr;
        values[i] = KRXJSGetProperty(js, object, names[i], &raised);
        if (raised) {
            if (exception) *exception = raised;
            return false;
        }
    }
    return true;
}

JSClassRef KRXJSCreateShowClass(const char* className, JSObjectCallAsFunctionCallback show, bool ownsPrivateData) {
    // The definition's table is kept for the life of the program, as the class is.
    static std::mutex lock;
    // A deque does not move its elements when it grows at the end, so the table pointer given to
    // an earlier class stays valid when another is added. A vector could reallocate and break
    // that.
    static std::deque<std::array<JSStaticFunction, 2>> tables;
    std::lock_guard guard(lock);
    tables.push_back({JSStaticFunction{"show", show, kJSPropertyAttributeDontDelete}, JSStaticFunction{nullptr, nullptr, 0}});
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = className;
    definition.staticFunctions = tables.back().data();
    if (ownsPrivateData) definition.finalize = KRXJSFinalizePrivateData;
    return JSClassCreate(&definition);
}

JSObjectRef KRXJSMakeShowClassConstructor(JSContextRef js, JSClassRef jsClass, const char* className,
                                          JSObjectCallAsConstructorCallback construct) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context) return nullptr;
    context->setClassForName(jsClass, className);
    return JSObjectMakeConstructor(js, jsClass, construct);
}

bool KRXJSIsAbsent(JSContextRef js, JSValueRef value) { return !value || JSValueIsUndefined(js, value) || JSValueIsNull(js, value); }

std::string KRXJSClassOfValue(JSContextRef js, JSValueRef value) { return KRXYXObjectFromJSValue(js, value, nullptr).typeName(); }

bool KRXJSCheckOptionalString(JSContextRef js, JSValueRef value, const char* name, std::optional<std::string>* text,
                              JSValueRef* exception) {
    // Absent counts as success and leaves `text` untouched, so the caller tells "not given" from
    // "given" by whether its optional is still empty.
    if (KRXJSIsAbsent(js, value)) return true;
    if (!JSValueIsString(js, value)) {
        if (exception)
            *exception = KRXJSExceptionFromFormatString(js, "show expected %@ to be a string but got a %@", name, KRXJSClassOfValue(js, value));
        return false;
    }
    *text = KRXYXStringFromJSValue(js, value);
    return true;
}

bool KRXJSCheckOptionalNumber(JSContextRef js, JSValueRef value, const char* name, const char* kind,
                              std::optional<double>* number, JSValueRef* exception) {
    if (KRXJSIsAbsent(js, value)) return true;
    // Booleans pass and are converted by the engine, so true arrives as 1 and false as 0. A
    // numeric string such as "5" is refused, not converted.
    if (!JSValueIsNumber(js, value) && !JSValueIsBoolean(js, value)) {
        if (exception)
            *exception = KRXJSExceptionFromFormatString(js, "show expected %@ to be a %@ but got a %@", name, kind,
                                                        KRXJSClassOfValue(js, value));
        return false;
    }
    *number = JSValueToNumber(js, value, nullptr);
    return true;
}

void KRXJSAnswerAndUnprotect(const pf::Ref<KRXJSContext>& context, JSObjectRef object, const std::string& function,
                             const pf::Value& arguments) {
    // The object must have been protected once by the caller beforehand, since the evaluation
    // below takes off exactly one protection.
    if (!context) return;
    context->evaluate([object, function, arguments](JSContextRef js) {
        if (!function.empty()) {
            JSValueRef exception = nullptr;
            size_t count = 0;
            JSValueRef* values = KRXCreateJSArgumentsForArguments(js, arguments, &count, &exception);
            // An answer that does not convert is not given.
            if (!exception) (void)KRXInvokeFunctionOnJSObject(js, object, function, count, values, &exception);
            // Conversion failure, a raised exception and success all pass through here, so the
            // argument array is released in each case before the exception is logged.
            KRXFreeJSArguments(js, values, count);
            if (exception) _KRXLog(3, kKRXJSLogComponent, "Exception calling %@. %@", function, KRXYXStringFromException(js, exception));
        }
        // Comes last because the object may be collected once its protection is gone; it is also
        // reached when no function was named.
        JSValueUnprotect(js, object);
    });
}
