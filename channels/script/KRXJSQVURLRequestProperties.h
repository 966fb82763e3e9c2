#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class KRXJSContext;
class QVMutableURLRequestProperties;

// "lmrs.QVURLRequestProperties": one store request as the store channel's script describes it,
// over the store framework's request properties.
class KRXJSQVURLRequestProperties final : public pf::Object, public KRXJSObject {
public:
    static constexpr const char* kClassName = "QVURLRequestProperties";

    // Makes the class in this context, registers it under its name and answers its constructor
    // (null when the engine refuses the class or the context is not a channel's).
    static JSObjectRef addConstructorInContext(JSContextRef js);
    // The wrapper when `value` is an object of this class, else null.
    static KRXJSQVURLRequestProperties* fromJSValue(JSContextRef js, JSValueRef value);

    const pf::Ref<QVMutableURLRequestProperties>& requestProperties() const { return _qvRequestProperties; }
    const pf::Ref<KRXJSContext>& krxContext() const { return _krxContext; }
    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    KRXJSQVURLRequestProperties(pf::Ref<KRXJSContext> context, pf::Ref<QVMutableURLRequestProperties> properties);
    // Sets the URL and gives the request the box's identifier only when the URL goes over https
    // to a host the signed store bag names; a move elsewhere takes it away again.
    void setURL(const std::string& text);

    JSObjectRef _jsObjectRef = nullptr;

private:
    ~KRXJSQVURLRequestProperties() override;

    pf::Ref<QVMutableURLRequestProperties> _qvRequestProperties;
    pf::Ref<KRXJSContext> _krxContext;
};
