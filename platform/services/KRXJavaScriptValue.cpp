/*
 * Converts values between native pf::Value trees and script values, and wraps the engine's C calls
 * for strings, properties, arrays, functions and scripts. Two recursive walks do the converting,
 * toJS outwards and fromJS inwards; both count depth from 1 and stop at the same nesting limit.
 * Failures travel as script exceptions: a helper collects the engine's exception in a local
 * variable and copies it to the caller's slot only when one was raised. Native objects attached to
 * script objects hold one reference, which the class finalizer gives back. Calls by dotted path
 * first find the function's holder, then convert the arguments into a protected C array, call, and
 * release the array.
 */
#include "platform/services/KRXJavaScriptValue.h"

#include "platform/base/Strings.h"
#include "platform/services/KRXJSObject.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

// Up to this magnitude a double holds each integer exactly. Above it neighbours merge:
// 9007199254740993 is stored as 9007199254740992, so a larger number read from a script stays a
// real.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// Releases a JSStringRef when the scope ends.
class ScopedJSString {
public:
    // Takes over the caller's reference, so the string must not be released elsewhere as well.
    // Null is accepted and stays null, which lets it wrap engine calls that return no string.
    explicit ScopedJSString(JSStringRef string) : _string(string) {}
    explicit ScopedJSString(std::string_view text) : _string(KRXJSStringCreateWithYXString(text)) {}
    ~ScopedJSString() {
        if (_string) JSStringRelease(_string);
    }
    // A copy would release the same string a second time.
    ScopedJSString(const ScopedJSString&) = delete;
    ScopedJSString& operator=(const ScopedJSString&) = delete;
    JSStringRef get() const { return _string; }

private:
    JSStringRef _string;
};

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Joins surrogate pairs itself, since each half alone is not a character. The reserve is only a
// starting size: a unit outside ASCII needs more than one byte.
std::string utf8FromUTF16(const char16_t* units, size_t length) {
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char16_t c = units[i];
        if (isHighSurrogate(c) && i + 1 < length && isLowSurrogate(units[i + 1])) {
            // Each half carries ten bits. For D83D DE00 this gives 0x10000 + (0x3D << 10) + 0x200
            // = 0x1F600, and the extra increment below skips the low half just used.
            pf::appendUTF8(out, 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            pf::appendUTF8(out, c);  // a lone surrogate becomes U+FFFD there
        }
    }
    return out;
}

// Callers may pass a null slot when they do not care about the exception, so writes to a caller's
// slot go through here.
void setException(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
}

// Created once and kept for the life of the process. KRXJSObjectMake and KRXJSObjectGetPrivateData
// both fall back to it for a null class, so they must get the same class reference or the lookup
// would not recognise the object. The static initializer is thread-safe, which matters because
// contexts run on threads of their own.
JSClassRef plainPrivateDataClass() {
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "Object";
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

// The private data of a block function: the block itself.
class FunctionBlockHolder final : public pf::Object {
public:
    explicit FunctionBlockHolder(KRXJSFunctionBlock block) : block(std::move(block)) {}
    const KRXJSFunctionBlock block;

private:
    // Private, so a holder cannot live on the stack or be deleted directly; its reference count
    // decides when it goes.
    ~FunctionBlockHolder() override = default;
};

// The engine enters here for each function made by KRXJSMakeYXBlockFunction and finds the block
// through the function's private data. The exception slot is handed on unchanged, so a block
// throws by filling it.
JSValueRef callFunctionBlock(JSContextRef context, JSObjectRef function, JSObjectRef thisObject, size_t count,
                             const JSValueRef arguments[], JSValueRef* exception) {
    auto* holder = dynamic_cast<FunctionBlockHolder*>(static_cast<pf::Object*>(JSObjectGetPrivate(function)));
    if (!holder) return JSValueMakeUndefined(context);
    // The block may drop the last script reference to its own function while it runs.
    pf::Ref<FunctionBlockHolder> protect(holder);
    JSValueRef result = holder->block(context, thisObject, count, arguments, exception);
    // A block may return null to mean that it has no result; the script then sees undefined.
    return result ? result : JSValueMakeUndefined(context);
}

// The callAsFunction entry is what makes the engine treat these objects as functions, so
// JSObjectIsFunction answers true for them and fromJS leaves them out like script functions.
JSClassRef functionBlockClass() {
    static JSClassRef jsClass = [] {
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = "Function";
        definition.finalize = KRXJSFinalizePrivateData;
        definition.callAsFunction = callFunctionBlock;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

JSValueRef nestingException(JSContextRef context, const char* function) {
    return KRXJSExceptionFromFormatString(context, "%s: value nested deeper than %d levels", function,
                                          kKRXJSMaximumNestingDepth);
}

// Declared ahead because toJS and toJSContainer call each other. A null result means that the
// exception has been set, and the container code relies on this when it passes a failed element
// straight up.
JSValueRef toJS(JSContextRef context, const pf::Value& value, int depth, JSValueRef* exception);

JSValueRef toJSContainer(JSContextRef context, const pf::Value& value, int depth, JSValueRef* exception) {
    // Only containers are checked, so a plain value inside the deepest permitted container still
    // converts. The limit keeps the recursion from using up the thread's stack.
    if (depth > kKRXJSMaximumNestingDepth) {
        setException(exception, nestingException(context, "KRXJSValueFromYXObject"));
        return nullptr;
    }
    if (value.isArray()) {
        const auto& items = value.arrayValue();
        std::vector<JSValueRef> elements;
        elements.reserve(items.size());
        for (const auto& item : items) {
            JSValueRef element = toJS(context, item, depth + 1, exception);
            if (!element) return nullptr;
            // Held by the engine's stack scan only while on the stack; a protect keeps the
            // converted elements alive across allocations of later ones.
            JSValueProtect(context, element);
            elements.push_back(element);
        }
        JSValueRef localException = nullptr;
        JSObjectRef array = JSObjectMakeArray(context, elements.size(), elements.data(), &localException);
        // From here the new array keeps its elements alive, so the protection taken above is given
        // back one for one, also when making the array failed.
        for (JSValueRef element : elements) JSValueUnprotect(context, element);
        if (localException) setException(exception, localException);
        return localException ? nullptr : array;
    }
    JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
    for (const auto& [key, item] : value.dictionaryValue()) {
        // No protection is needed here: each element is stored in the object before the next one
        // is converted, and the object itself is a local on the stack.
        JSValueRef element = toJS(context, item, depth + 1, exception);
        if (!element) return nullptr;
        if (!KRXJSSetProperty(context, object, key, element, kJSPropertyAttributeNone, exception)) return nullptr;
    }
    return object;
}

JSValueRef toJS(JSContextRef context, const pf::Value& value, int depth, JSValueRef* exception) {
    using Type = pf::Value::Type;
    switch (value.type()) {
    case Type::Null:
        return JSValueMakeNull(context);
    case Type::Bool:
        return JSValueMakeBoolean(context, value.boolValue());
    case Type::Integer:
        // Script numbers are doubles, so an integer beyond 2^53 in magnitude may be rounded on the
        // way out.
        return JSValueMakeNumber(context, double(value.intValue()));
    case Type::Real:
        return JSValueMakeNumber(context, value.doubleValue());
    case Type::String:
        return KRXJSValueMakeString(context, value.stringValue());
    case Type::Data:
        // Bytes go out as base64 text. The way back cannot tell that text from any other, so it
        // returns as a string and not as data.
        return KRXJSValueMakeString(context, pf::base64Encode(value.dataValue()));
    case Type::Date: {
        // Native dates count seconds and script dates milliseconds: 1.5 seconds becomes 1500.
        // fromJS divides by 1000 again.
        JSValueRef milliseconds = JSValueMakeNumber(context, value.dateValue().timeIntervalSince1970() * 1000);
        JSValueRef localException = nullptr;
        JSObjectRef date = JSObjectMakeDate(context, 1, &milliseconds, &localException);
        if (localException) setException(exception, localException);
        return localException ? nullptr : date;
    }
    case Type::Array:
    case Type::Dictionary:
        return toJSContainer(context, value, depth, exception);
    case Type::Object: {
        pf::Ref<pf::Object> object = value.objectValue();
        // An object that supplies its own script copy takes precedence over one bound to a script
        // object. A null reference fails both casts and ends in the exception below.
        if (auto* copying = dynamic_cast<KRXJSValueCopying*>(object.get())) {
            JSValueRef localException = nullptr;
            JSValueRef copy = copying->jsCopyObjectWithContextWithException(context, &localException);
            // A copy that comes back null without an exception is turned into one, because callers
            // recognise failure by the exception.
            if (localException || !copy) {
                setException(exception, localException ? localException
                                                       : KRXJSExceptionFromFormatString(
                                                             context, "KRXJSValueFromYXObject cannot convert %@", object));
                return nullptr;
            }
            return copy;
        }
        if (auto* bound = dynamic_cast<KRXJSObject*>(object.get()); bound && bound->jsObjectRef()) {
            // Hands back the existing script object and not a copy, so the script sees the same
            // identity each time.
            return bound->jsObjectRef();
        }
        setException(exception, KRXJSExceptionFromFormatString(context, "KRXJSValueFromYXObject cannot convert %@", object));
        return nullptr;
    }
    }
    return JSValueMakeUndefined(context);
}

// Null is a valid result, so failure is reported through `failed`. The one flag is shared by the
// whole recursion, and each level stops as soon as it is set.
pf::Value fromJS(JSContextRef context, JSValueRef value, int depth, bool* failed, JSValueRef* exception);

pf::Value fromJSObject(JSContextRef context, JSObjectRef object, int depth, bool* failed, JSValueRef* exception) {
    // This also ends the walk over an object that contains itself: each round goes one level
    // deeper until the limit turns it into an exception.
    if (depth > kKRXJSMaximumNestingDepth) {
        setException(exception, nestingException(context, "KRXYXObjectFromJSValue"));
        *failed = true;
        return {};
    }
    if (JSValueIsArray(context, object)) {
        // The enumeration below applies the same limit, but checking first makes the error name
        // this conversion.
        if (KRXJSGetDouble(context, object, "length") > double(kKRXJSMaximumArrayLength)) {
            setException(exception, KRXJSExceptionFromFormatString(
                                        context, "KRXYXObjectFromJSValue: array longer than %zu elements",
                                        kKRXJSMaximumArrayLength));
            *failed = true;
            return {};
        }
        pf::Value::Array items;
        bool ok = KRXJSEnumerateArrayValues(
            context, object,
            [&](JSValueRef element, size_t) {
                // Elements without a native counterpart, such as functions and undefined, are
                // stored as null so that later elements keep their index. A failed element is
                // pushed too, but the whole list is then dropped.
                items.push_back(fromJS(context, element, depth + 1, failed, exception));
                return !*failed;
            },
            exception);
        // Stopping early from the body still counts as success for the enumeration. A false answer
        // therefore means that reading the array itself failed, and this has to be added to the
        // flag.
        if (!ok) *failed = true;
        return *failed ? pf::Value() : pf::Value(std::move(items));
    }
    pf::Value::Dictionary dictionary;
    // The name list is a copy owned by this function. Errors inside the loop leave it by break or
    // through the loop condition, never by return, so that the release after it is reached.
    JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
    size_t count = JSPropertyNameArrayGetCount(names);
    for (size_t i = 0; i < count && !*failed; ++i) {
        JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
        JSValueRef localException = nullptr;
        JSValueRef property = JSObjectGetProperty(context, object, name, &localException);
        // Reading a property can run a script getter, which may throw.
        if (localException) {
            setException(exception, localException);
            *failed = true;
            break;
        }
        // Undefined values and functions are left out of the dictionary, while null is kept: {a:
        // undefined, b: null} gives only b.
        if (JSValueIsUndefined(context, property)) continue;
        if (JSValueIsObject(context, property) &&
            JSObjectIsFunction(context, JSValueToObject(context, property, nullptr))) {
            continue;
        }
        pf::Value item = fromJS(context, property, depth + 1, failed, exception);
        if (!*failed) dictionary.emplace(KRXYXStringFromJSString(name), std::move(item));
    }
    JSPropertyNameArrayRelease(names);
    return *failed ? pf::Value() : pf::Value(std::move(dictionary));
}

pf::Value fromJS(JSContextRef context, JSValueRef value, int depth, bool* failed, JSValueRef* exception) {
    if (!value) return {};
    switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull:
    case kJSTypeSymbol:
        return {};
    case kJSTypeBoolean:
        return JSValueToBoolean(context, value);
    case kJSTypeNumber: {
        double number = JSValueToNumber(context, value, nullptr);
        // Whole numbers in the exact range become integers: 3.0 gives 3, while 2.5, 1e300, NaN and
        // infinity stay reals. Negative zero becomes plain 0. The range test comes before the cast
        // because casting a double that does not fit is undefined.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) <= kLargestExactInteger) {
            return int64_t(number);
        }
        return number;
    }
    case kJSTypeString: {
        ScopedJSString string(JSValueToStringCopy(context, value, nullptr));
        return string.get() ? KRXYXStringFromJSString(string.get()) : std::string();
    }
    case kJSTypeObject:
        break;
    default:  // big integers and whatever later engines add have no native counterpart
        return {};
    }
    JSObjectRef object = JSValueToObject(context, value, nullptr);
    // A function at the top level converts to null and is not an error.
    if (!object || JSObjectIsFunction(context, object)) return {};
    // Must come before the general object case, which would read a date's properties and lose its
    // time.
    if (JSValueIsDate(context, value)) {
        JSValueRef localException = nullptr;
        double milliseconds = JSValueToNumber(context, value, &localException);
        // An invalid date has NaN as its time and becomes null without an exception.
        if (localException || !std::isfinite(milliseconds)) return {};
        return pf::Date::dateWithTimeIntervalSince1970(milliseconds / 1000);
    }
    return fromJSObject(context, object, depth, failed, exception);
}

}  // namespace

// The engine's characters are borrowed and copied out at once, so the result does not depend on
// the string's lifetime. They are read by length, so zero characters inside the text survive.
std::string KRXYXStringFromJSString(JSStringRef string) {
    if (!string) return {};
    static_assert(sizeof(JSChar) == sizeof(char16_t));
    return utf8FromUTF16(reinterpret_cast<const char16_t*>(JSStringGetCharactersPtr(string)),
                         JSStringGetLength(string));
}

// The caller owns the returned string and must release it; within this code ScopedJSString does
// so.
JSStringRef KRXJSStringCreateWithYXString(std::string_view text) {
    std::u16string units = pf::utf16FromUTF8(text);
    return JSStringCreateWithCharacters(reinterpret_cast<const JSChar*>(units.data()), units.size());
}

JSValueRef KRXJSValueMakeString(JSContextRef context, std::string_view text) {
    ScopedJSString string(text);
    return JSValueMakeString(context, string.get());
}

// No value is kept apart from empty text: undefined and null answer nullopt, "" answers an empty
// string, and the number 5 answers "5". Converting an object may run its toString; if that throws,
// the exception is dropped and the answer is nullopt.
std::optional<std::string> KRXYXStringFromJSValue(JSContextRef context, JSValueRef value) {
    if (!value || JSValueIsUndefined(context, value) || JSValueIsNull(context, value)) return std::nullopt;
    JSValueRef exception = nullptr;
    ScopedJSString string(JSValueToStringCopy(context, value, &exception));
    if (exception || !string.get()) return std::nullopt;
    return KRXYXStringFromJSString(string.get());
}

// Empty means that there was no exception. A thrown undefined, or an object whose toString throws,
// still gives a visible text.
std::string KRXYXStringFromException(JSContextRef context, JSValueRef exception) {
    if (!exception) return {};
    return KRXYXStringFromJSValue(context, exception).value_or("(exception without text)");
}

JSValueRef KRXJSExceptionFromString(JSContextRef context, std::string_view text) {
    JSValueRef message = KRXJSValueMakeString(context, text);
    JSValueRef exception = nullptr;
    JSObjectRef error = JSObjectMakeError(context, 1, &message, &exception);
    // If the engine cannot make an Error object, the bare message string serves as the exception,
    // so the text still reaches the catcher.
    return error ? JSValueRef(error) : message;
}

// The caller's slot is written only on failure, so an exception already stored there survives a
// successful conversion.
JSValueRef KRXJSValueFromYXObject(JSContextRef context, const pf::Value& value, JSValueRef* exception) {
    JSValueRef localException = nullptr;
    JSValueRef result = toJS(context, value, 1, &localException);
    if (localException) {
        setException(exception, localException);
        return nullptr;
    }
    return result;
}

pf::Value KRXYXObjectFromJSValue(JSContextRef context, JSValueRef value, JSValueRef* exception) {
    bool failed = false;
    JSValueRef localException = nullptr;
    pf::Value result = fromJS(context, value, 1, &failed, &localException);
    // The null returned here looks like a converted null or undefined. Callers that must tell them
    // apart need to pass an exception slot and look at it.
    if (failed) {
        setException(exception, localException);
        return {};
    }
    return result;
}

pf::Value KRXYXArrayFromJSValues(JSContextRef context, size_t count, const JSValueRef values[],
                                 JSValueRef* exception) {
    pf::Value::Array items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // A fresh local for each value, since the converted result alone cannot show failure. One
        // failing value discards the whole list.
        JSValueRef localException = nullptr;
        items.push_back(KRXYXObjectFromJSValue(context, values[i], &localException));
        if (localException) {
            setException(exception, localException);
            return {};
        }
    }
    return pf::Value(std::move(items));
}

JSObjectRef KRXJSObjectMake(JSContextRef context, JSClassRef jsClass, pf::Ref<pf::Object> privateData) {
    // The parameter holds the object until the script object's own reference is taken below. The
    // pointer is stored as pf::Object*, and the code that reads the private data must cast back to
    // exactly that type.
    pf::Object* data = privateData.get();
    JSObjectRef object = JSObjectMake(context, jsClass ? jsClass : plainPrivateDataClass(), data);
    // The script object keeps the one reference it was given; its finalizer lets go of it.
    if (object && data) data->ref();
    return object;
}

void KRXJSFinalizePrivateData(JSObjectRef object) {
    auto* data = static_cast<pf::Object*>(JSObjectGetPrivate(object));
    if (!data) return;
    // The slot is emptied first, so nothing can reach the native object through it afterwards. A
    // bound object is then told while it is still alive, and the reference goes last because it
    // may be the final one.
    JSObjectSetPrivate(object, nullptr);
    if (auto* bound = dynamic_cast<KRXJSObject*>(data)) bound->_jsFinalize();
    data->deref();
}

// The class is checked before the untyped pointer is used, so an object of an unrelated class
// answers null. The result carries no reference: it is good only while the script object lives,
// unless the caller takes one.
pf::Object* KRXJSObjectGetPrivateData(JSContextRef context, JSValueRef value, JSClassRef jsClass) {
    if (!value || !JSValueIsObjectOfClass(context, value, jsClass ? jsClass : plainPrivateDataClass())) return nullptr;
    return static_cast<pf::Object*>(JSObjectGetPrivate(JSValueToObject(context, value, nullptr)));
}

// Null means no object or a getter that threw. A property that does not exist answers the
// undefined value, which is not null.
JSValueRef KRXJSGetProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef* exception) {
    if (!object) return nullptr;
    ScopedJSString string(name);
    JSValueRef localException = nullptr;
    JSValueRef value = JSObjectGetProperty(context, object, string.get(), &localException);
    if (localException) {
        setException(exception, localException);
        return nullptr;
    }
    return value;
}

bool KRXJSSetProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef value,
                      JSPropertyAttributes attributes, JSValueRef* exception) {
    if (!object) return false;
    ScopedJSString string(name);
    JSValueRef localException = nullptr;
    // A null value is stored as undefined, so a missing result can be passed on without a check.
    JSObjectSetProperty(context, object, string.get(), value ? value : JSValueMakeUndefined(context), attributes,
                        &localException);
    if (localException) setException(exception, localException);
    return !localException;
}

bool KRXJSSetYXProperty(JSContextRef context, JSObjectRef object, std::string_view name, const pf::Value& value,
                        JSPropertyAttributes attributes, JSValueRef* exception) {
    // When the conversion fails its exception is already in the caller's slot, and the property is
    // left untouched.
    JSValueRef converted = KRXJSValueFromYXObject(context, value, exception);
    return converted && KRXJSSetProperty(context, object, name, converted, attributes, exception);
}

bool KRXJSDeleteProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef* exception) {
    if (!object) return false;
    ScopedJSString string(name);
    JSValueRef localException = nullptr;
    bool deleted = JSObjectDeleteProperty(context, object, string.get(), &localException);
    if (localException) setException(exception, localException);
    // False without an exception means the engine refused, as for a property marked as not
    // deletable.
    return deleted && !localException;
}

bool KRXJSHasProperty(JSContextRef context, JSObjectRef object, std::string_view name) {
    if (!object) return false;
    ScopedJSString string(name);
    return JSObjectHasProperty(context, object, string.get());
}

// Does not convert: the text "5" answers the fallback, as do a missing property and a getter that
// throws. NaN is a number and is returned as it is.
double KRXJSGetDouble(JSContextRef context, JSObjectRef object, std::string_view name, double fallback) {
    JSValueRef value = KRXJSGetProperty(context, object, name, nullptr);
    if (!value || !JSValueIsNumber(context, value)) return fallback;
    return JSValueToNumber(context, value, nullptr);
}

double KRXJSGetCGFloat(JSContextRef context, JSObjectRef object, std::string_view name, double fallback) {
    return KRXJSGetDouble(context, object, name, fallback);
}

bool KRXJSSetDouble(JSContextRef context, JSObjectRef object, std::string_view name, double value,
                    JSValueRef* exception) {
    return KRXJSSetProperty(context, object, name, JSValueMakeNumber(context, value), kJSPropertyAttributeNone,
                            exception);
}

std::optional<std::string> KRXJSGetYXString(JSContextRef context, JSObjectRef object, std::string_view name) {
    // A null from the lookup is accepted by the conversion, so a null object or a throwing getter
    // also answers nullopt.
    return KRXYXStringFromJSValue(context, KRXJSGetProperty(context, object, name, nullptr));
}

// True means that nothing failed, even if the body stopped the walk early or there was nothing to
// visit; false means an exception or too great a length. Only `length` and the indexes are used,
// so array-like objects work too.
bool KRXJSEnumerateArrayValues(JSContextRef context, JSObjectRef array,
                               const std::function<bool(JSValueRef value, size_t index)>& body,
                               JSValueRef* exception) {
    if (!array) return false;
    JSValueRef localException = nullptr;
    JSValueRef lengthValue = KRXJSGetProperty(context, array, "length", &localException);
    double length = lengthValue ? JSValueToNumber(context, lengthValue, &localException) : 0;
    if (localException) {
        setException(exception, localException);
        return false;
    }
    // An object without a length reads as undefined, which converts to NaN and counts as empty.
    // Testing the double first also keeps the conversion to size_t below within range.
    if (!std::isfinite(length) || length < 0) return true;
    if (length > double(kKRXJSMaximumArrayLength)) {
        setException(exception, KRXJSExceptionFromFormatString(context, "KRXJSEnumerateArrayValues: array longer than %zu elements",
                                                               kKRXJSMaximumArrayLength));
        return false;
    }
    const auto count = size_t(length);
    for (size_t i = 0; i < count; ++i) {
        // The count was fixed before the loop. If the body or a getter shortens the array
        // meanwhile, the remaining indexes read as undefined.
        JSValueRef element = JSObjectGetPropertyAtIndex(context, array, unsigned(i), &localException);
        if (localException) {
            setException(exception, localException);
            return false;
        }
        if (!body(element, i)) break;
    }
    return true;
}

JSObjectRef KRXJSMakeYXBlockFunction(JSContextRef context, std::string_view name, KRXJSFunctionBlock block) {
    JSObjectRef function = KRXJSObjectMake(context, functionBlockClass(), pf::make<FunctionBlockHolder>(std::move(block)));
    // A callback object does not inherit from Function.prototype by itself; linking it gives
    // scripts call, apply and bind. If the prototype cannot be found, the function keeps its
    // default one and can still be called.
    JSObjectRef functionConstructor = KRXObjectRefForPath(context, "Function");
    JSValueRef prototype = KRXJSGetProperty(context, functionConstructor, "prototype", nullptr);
    if (prototype) JSObjectSetPrototype(context, function, prototype);
    (void)name;  // the engine gives callback objects no "name" of their own; callers name them by property
    return function;
}

bool KRXJSSetYXBlockAsFunction(JSContextRef context, JSObjectRef object, std::string_view name,
                               KRXJSFunctionBlock block, JSPropertyAttributes attributes) {
    JSObjectRef function = KRXJSMakeYXBlockFunction(context, name, std::move(block));
    return KRXJSSetProperty(context, object, name, function, attributes, nullptr);
}

// "app.ui.show" gives "show", and a path without a dot is returned whole. The result points into
// the caller's text and must not outlive it.
std::string_view KRXJSLastPathComponent(std::string_view path) {
    size_t dot = path.rfind('.');
    return dot == std::string_view::npos ? path : path.substr(dot + 1);
}

namespace {

// Walks `components` from the global object; null when a step is missing or not an object.
JSObjectRef objectForComponents(JSContextRef context, std::string_view path) {
    JSObjectRef object = JSContextGetGlobalObject(context);
    while (!path.empty()) {
        size_t dot = path.find('.');
        std::string_view component = path.substr(0, dot);
        // An empty step, as in "a..b" or ".a", makes the whole path invalid.
        if (component.empty()) return nullptr;
        JSValueRef value = KRXJSGetProperty(context, object, component, nullptr);
        if (!value || !JSValueIsObject(context, value)) return nullptr;
        object = JSValueToObject(context, value, nullptr);
        // The last step must leave here: npos + 1 wraps to 0, so nothing would be removed from the
        // path and the loop would not end properly.
        if (dot == std::string_view::npos) break;
        path.remove_prefix(dot + 1);
    }
    return object;
}

}  // namespace

JSObjectRef KRXObjectRefForPath(JSContextRef context, std::string_view path) {
    if (path.empty()) return nullptr;
    return objectForComponents(context, path);
}

// Finds the object that a call needs as `this`: "app.ui.show" answers the object at app.ui, and
// "show" the global object. A path ending in a dot names no function and answers null.
JSObjectRef KRXObjectRefForFunctionPath(JSContextRef context, std::string_view path) {
    if (path.empty() || KRXJSLastPathComponent(path).empty()) return nullptr;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return JSContextGetGlobalObject(context);
    return objectForComponents(context, path.substr(0, dot));
}

// False with no exception means there is no such function; false with one means that the lookup or
// the call threw. A returned value is not protected, so a caller that stores it off the stack must
// protect it.
bool KRXInvokeFunctionOnJSObjectWithReturnValue(JSContextRef context, JSObjectRef object, std::string_view name,
                                                size_t count, const JSValueRef arguments[], JSValueRef* result,
                                                JSValueRef* exception) {
    if (result) *result = nullptr;
    JSValueRef value = KRXJSGetProperty(context, object, name, exception);
    if (!value || !JSValueIsObject(context, value)) return false;
    JSObjectRef function = JSValueToObject(context, value, nullptr);
    if (!JSObjectIsFunction(context, function)) return false;
    JSValueRef localException = nullptr;
    JSValueRef returned = JSObjectCallAsFunction(context, function, object, count, arguments, &localException);
    if (localException) {
        setException(exception, localException);
        return false;
    }
    if (result) *result = returned;
    return true;
}

bool KRXInvokeFunctionOnJSObject(JSContextRef context, JSObjectRef object, std::string_view name, size_t count,
                                 const JSValueRef arguments[], JSValueRef* exception) {
    return KRXInvokeFunctionOnJSObjectWithReturnValue(context, object, name, count, arguments, nullptr, exception);
}

// Null with a count of 0 is the answer both for an empty list and for a failure, so callers
// compare it with whether `arguments` was empty.
JSValueRef* KRXCreateJSArgumentsForArguments(JSContextRef context, const pf::Value& arguments, size_t* count,
                                             JSValueRef* exception) {
    *count = 0;
    const auto& items = arguments.arrayValue();
    if (items.empty()) return nullptr;
    auto* values = static_cast<JSValueRef*>(std::calloc(items.size(), sizeof(JSValueRef)));
    if (!values) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        JSValueRef value = KRXJSValueFromYXObject(context, items[i], exception);
        if (!value) {
            // Only the first i entries have been protected: if the third value fails, i is 2 and
            // two are released.
            KRXFreeJSArguments(context, values, i);
            return nullptr;
        }
        // The array is heap memory, which the engine does not scan, so without protection a later
        // conversion could let earlier values be collected.
        JSValueProtect(context, value);
        values[i] = value;
    }
    *count = items.size();
    return values;
}

// The count must be the one the array was created with, since each entry was protected exactly
// once.
void KRXFreeJSArguments(JSContextRef context, JSValueRef* arguments, size_t count) {
    if (!arguments) return;
    for (size_t i = 0; i < count; ++i) JSValueUnprotect(context, arguments[i]);
    std::free(arguments);
}

bool KRXJSCallFunctionAtPath(JSContextRef context, std::string_view path, const pf::Value& arguments,
                             JSValueRef* result, JSValueRef* exception) {
    if (result) *result = nullptr;
    JSObjectRef holder = KRXObjectRefForFunctionPath(context, path);
    // The holder is looked up before any argument is converted, so a missing holder costs no
    // conversion and raises nothing.
    if (!holder) return false;
    size_t count = 0;
    JSValueRef* values = KRXCreateJSArgumentsForArguments(context, arguments, &count, exception);
    // Tells a failed conversion from a call without arguments, for which a null array is correct.
    if (!values && !arguments.arrayValue().empty()) return false;
    bool called = KRXInvokeFunctionOnJSObjectWithReturnValue(context, holder, KRXJSLastPathComponent(path), count,
                                                             values, result, exception);
    KRXFreeJSArguments(context, values, count);
    return called;
}

JSObjectRef KRXJSObjectCallAsConstructor(JSContextRef context, JSObjectRef constructor, const pf::Value& arguments,
                                         JSValueRef* exception) {
    // Something that cannot be constructed answers null without an exception, unlike a constructor
    // that throws.
    if (!constructor || !JSObjectIsConstructor(context, constructor)) return nullptr;
    size_t count = 0;
    JSValueRef* values = KRXCreateJSArgumentsForArguments(context, arguments, &count, exception);
    if (!values && !arguments.arrayValue().empty()) return nullptr;
    JSValueRef localException = nullptr;
    JSObjectRef object = JSObjectCallAsConstructor(context, constructor, count, values, &localException);
    // Released before the exception is examined, so both ways out leave no protected values
    // behind.
    KRXFreeJSArguments(context, values, count);
    if (localException) {
        setException(exception, localException);
        return nullptr;
    }
    return object;
}

JSValueRef KRXJSEvaluateScript(JSContextRef context, std::string_view script, std::string_view sourceURL,
                               JSValueRef* exception) {
    ScopedJSString text(script);
    // An empty URL is passed to the engine as no URL at all; the wrapper accepts the null string.
    ScopedJSString url(sourceURL.empty() ? JSStringRef(nullptr) : KRXJSStringCreateWithYXString(sourceURL));
    JSValueRef localException = nullptr;
    // With no object given, `this` is the global object. A script that ends normally without a
    // value answers undefined, so null from this function means that it threw.
    JSValueRef value = JSEvaluateScript(context, text.get(), nullptr, url.get(), 1, &localException);
    if (localException) {
        setException(exception, localException);
        return nullptr;
    }
    return value;
}
