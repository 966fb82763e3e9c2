#pragma once

#include <JavaScriptCore/JSBase.h>

// A native object behind a script object of a binding. _jsFinalize runs on the context's thread
// when the script object is collected (or its context goes), before the script object lets go of
// the native one; it must not call the engine.
class KRXJSObject {
public:
    virtual JSObjectRef jsObjectRef() const = 0;
    virtual void _jsFinalize() {}

protected:
    ~KRXJSObject() = default;
};

// A native object that turns itself into a script value when converted (KRXJSValueFromYXObject).
class KRXJSValueCopying {
public:
    virtual JSValueRef jsCopyObjectWithContextWithException(JSContextRef context, JSValueRef* exception) = 0;

protected:
    ~KRXJSValueCopying() = default;
};
