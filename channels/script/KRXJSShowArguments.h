#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <string>

class KRXJSContext;
namespace pf {
class Value;
}

// What the `show` functions of the script dialogs share: reading the plain properties of the
// object they are called on, with the texts their checks raise, and handing the answer back.

// Reads the named properties into `values`, in order; NO at the first that raises (the exception
// left in `exception`), as `show` stops on one.
[[nodiscard]] bool KRXJSReadShowProperties(JSContextRef js, JSObjectRef object, const char* const names[], size_t count,
                                           JSValueRef values[], JSValueRef* exception);
// A class of plain objects whose one function is `show` (the engine's default construction when
// `construct` is null), registered with the context under its name; its constructor. Serves any
// class whose constructor is registered the same way.
JSObjectRef KRXJSMakeShowClassConstructor(JSContextRef js, JSClassRef jsClass, const char* className,
                                          JSObjectCallAsConstructorCallback construct = nullptr);
JSClassRef KRXJSCreateShowClass(const char* className, JSObjectCallAsFunctionCallback show, bool ownsPrivateData);
// A text or absent (null, undefined); else "show expected <name> to be a string but got a <class>".
[[nodiscard]] bool KRXJSCheckOptionalString(JSContextRef js, JSValueRef value, const char* name,
                                            std::optional<std::string>* text, JSValueRef* exception);
// A number (booleans count as numbers) or absent; else "show expected <name> to be a <kind> but got
// a <class>", the kind being what the script is told to give ("number" or "boolean").
[[nodiscard]] bool KRXJSCheckOptionalNumber(JSContextRef js, JSValueRef value, const char* name, const char* kind,
                                            std::optional<double>* number, JSValueRef* exception);
// The class a check names for a script value ("integer", "string", "dictionary" …).
std::string KRXJSClassOfValue(JSContextRef js, JSValueRef value);
bool KRXJSIsAbsent(JSContextRef js, JSValueRef value);

// From any thread: inside the context, calls the object's function (when it has one) with the
// arguments (an array value) and then unprotects the object, as every dialog answers once.
void KRXJSAnswerAndUnprotect(const pf::Ref<KRXJSContext>& context, JSObjectRef object, const std::string& function,
                             const pf::Value& arguments);
