#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

class QVMutableURLRequestProperties;

// The script object "krx.onGenerateRequest" gets for a request that goes through the store
// framework: the same members as KRXJSURLRequest, over the request's properties.
class KRXJSURLRequestProperties final : public pf::Object, public KRXJSObject {
public:
    // Null without properties or when the engine refuses the class.
    static pf::Ref<KRXJSURLRequestProperties> initWithContextRequestProperties(
        JSContextRef js, pf::Ref<QVMutableURLRequestProperties> properties);

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void setJsObjectRef(JSObjectRef object) { _jsObjectRef = object; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }
    const pf::Ref<QVMutableURLRequestProperties>& requestProperties() const { return _requestProperties; }
    void setRequestProperties(pf::Ref<QVMutableURLRequestProperties> properties);

    explicit KRXJSURLRequestProperties(pf::Ref<QVMutableURLRequestProperties> properties);

private:
    ~KRXJSURLRequestProperties() override;

    JSObjectRef _jsObjectRef = nullptr;
    pf::Ref<QVMutableURLRequestProperties> _requestProperties;
};
