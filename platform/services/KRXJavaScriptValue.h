#pragma once

// The script value functions: conversions between script values and pf::Value, properties,
// dotted paths, calls and exceptions. Every function here runs inside a context's block, with the
// raw engine context the block was given. Functions that take `exception` leave a raised
// exception there (when it is not null) and answer null, NO or an empty value.

#include "platform/base/Format.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Script values nest at most this deep in either direction; cycles end here too.
inline constexpr int kKRXJSMaximumNestingDepth = 64;
// A script array converts only up to this length: a script can make a length of billions in one
// statement, and its holes would all become values.
inline constexpr size_t kKRXJSMaximumArrayLength = 1 << 20;

// Conversions. Null and undefined become null; whole numbers up to 2^53 in magnitude integers,
// other numbers reals; dates, arrays and plain objects (their enumerable properties, without
// undefined values and functions) their pf::Value counterparts. Data becomes Base64 text; a
// native object converts through KRXJSValueCopying, or raises.
JSValueRef KRXJSValueFromYXObject(JSContextRef context, const pf::Value& value, JSValueRef* exception);
pf::Value KRXYXObjectFromJSValue(JSContextRef context, JSValueRef value, JSValueRef* exception);
pf::Value KRXYXArrayFromJSValues(JSContextRef context, size_t count, const JSValueRef values[],
                                 JSValueRef* exception);

// Text through UTF-16: ill-formed parts become U+FFFD, NULs are kept.
std::string KRXYXStringFromJSString(JSStringRef string);
JSStringRef KRXJSStringCreateWithYXString(std::string_view text);  // the caller releases it
JSValueRef KRXJSValueMakeString(JSContextRef context, std::string_view text);
// The value's text (toString); none for null, undefined or a value whose toString raises.
std::optional<std::string> KRXYXStringFromJSValue(JSContextRef context, JSValueRef value);
// An exception's text as a log line shows it ("TypeError: …").
std::string KRXYXStringFromException(JSContextRef context, JSValueRef exception);

// Exceptions: an Error whose message is the text.
JSValueRef KRXJSExceptionFromString(JSContextRef context, std::string_view text);
template <typename... Args>
JSValueRef KRXJSExceptionFromFormatString(JSContextRef context, std::string_view format, const Args&... args) {
    return KRXJSExceptionFromString(context, pf::format(format, args...));
}

// Objects with private data. The private data is a pf::Object that the script object holds once;
// it is let go when the script object is finalized, after _jsFinalize when it is a KRXJSObject.
// A class of a binding puts KRXJSFinalizePrivateData in its definition's finalize slot.
// `jsClass` null makes a plain object that still carries the data.
JSObjectRef KRXJSObjectMake(JSContextRef context, JSClassRef jsClass, pf::Ref<pf::Object> privateData);
void KRXJSFinalizePrivateData(JSObjectRef object);
// The private data when `value` is an object of `jsClass` (null: of the plain class), else null.
pf::Object* KRXJSObjectGetPrivateData(JSContextRef context, JSValueRef value, JSClassRef jsClass);
template <typename T>
T* KRXJSObjectGetPrivate(JSContextRef context, JSValueRef value, JSClassRef jsClass) {
    return dynamic_cast<T*>(KRXJSObjectGetPrivateData(context, value, jsClass));
}

// Properties.
JSValueRef KRXJSGetProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef* exception);
bool KRXJSSetProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef value,
                      JSPropertyAttributes attributes, JSValueRef* exception);
bool KRXJSSetYXProperty(JSContextRef context, JSObjectRef object, std::string_view name, const pf::Value& value,
                        JSPropertyAttributes attributes, JSValueRef* exception);
bool KRXJSDeleteProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef* exception);
bool KRXJSHasProperty(JSContextRef context, JSObjectRef object, std::string_view name);
// The property as a number; `fallback` when it is missing or not a number.
double KRXJSGetDouble(JSContextRef context, JSObjectRef object, std::string_view name, double fallback = 0);
double KRXJSGetCGFloat(JSContextRef context, JSObjectRef object, std::string_view name, double fallback = 0);
bool KRXJSSetDouble(JSContextRef context, JSObjectRef object, std::string_view name, double value,
                    JSValueRef* exception);
// The property's text; none when missing, null or undefined.
std::optional<std::string> KRXJSGetYXString(JSContextRef context, JSObjectRef object, std::string_view name);
// Calls `body` with each element of an array-like object; `body` answers false to stop. NO when
// the object raised or is longer than kKRXJSMaximumArrayLength (which raises).
bool KRXJSEnumerateArrayValues(JSContextRef context, JSObjectRef array,
                               const std::function<bool(JSValueRef value, size_t index)>& body,
                               JSValueRef* exception);

// A native function: a script object whose calls run the block, with Function.prototype as its
// prototype so that call/apply/bind work.
using KRXJSFunctionBlock = std::function<JSValueRef(JSContextRef context, JSObjectRef thisObject, size_t count,
                                                    const JSValueRef arguments[], JSValueRef* exception)>;
JSObjectRef KRXJSMakeYXBlockFunction(JSContextRef context, std::string_view name, KRXJSFunctionBlock block);
bool KRXJSSetYXBlockAsFunction(JSContextRef context, JSObjectRef object, std::string_view name,
                               KRXJSFunctionBlock block, JSPropertyAttributes attributes = kJSPropertyAttributeNone);

// Dotted paths from the global object ("krx.player"). The object at the path, or null.
JSObjectRef KRXObjectRefForPath(JSContextRef context, std::string_view path);
// The object holding the path's last component (the global object for a one-part path), or null.
JSObjectRef KRXObjectRefForFunctionPath(JSContextRef context, std::string_view path);
// The text after the last ".".
std::string_view KRXJSLastPathComponent(std::string_view path);

// Calls the function at the path with its holder as `this`. NO when there is no function there
// (no exception) or when it raised (the exception left in `exception`).
bool KRXJSCallFunctionAtPath(JSContextRef context, std::string_view path, const pf::Value& arguments,
                             JSValueRef* result, JSValueRef* exception);
bool KRXInvokeFunctionOnJSObject(JSContextRef context, JSObjectRef object, std::string_view name, size_t count,
                                 const JSValueRef arguments[], JSValueRef* exception);
bool KRXInvokeFunctionOnJSObjectWithReturnValue(JSContextRef context, JSObjectRef object, std::string_view name,
                                                size_t count, const JSValueRef arguments[], JSValueRef* result,
                                                JSValueRef* exception);
JSObjectRef KRXJSObjectCallAsConstructor(JSContextRef context, JSObjectRef constructor, const pf::Value& arguments,
                                         JSValueRef* exception);

// Script arguments for an array value, protected until KRXFreeJSArguments. Null with
// `*count` 0 when there are none or when a conversion raised.
JSValueRef* KRXCreateJSArgumentsForArguments(JSContextRef context, const pf::Value& arguments, size_t* count,
                                             JSValueRef* exception);
void KRXFreeJSArguments(JSContextRef context, JSValueRef* arguments, size_t count);

// Evaluates the text from line 1 with an optional source URL; null on an exception.
JSValueRef KRXJSEvaluateScript(JSContextRef context, std::string_view script, std::string_view sourceURL,
                               JSValueRef* exception);
