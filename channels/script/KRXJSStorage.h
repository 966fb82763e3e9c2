#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JSBase.h>

class KRXJSContext;
class KRXMerchant;
class KRXReadWriteFeedResource;

// A script key-value store (krx.localStorage, krx.sessionStorage) over a merchant's read-write
// resource: getItem, setItem, removeItem, clear, and any other property name read or written as
// a key.
class KRXJSStorage final : public pf::Object, public KRXJSObject {
public:
    // Null without a context, engine context or resource, or when the engine refuses the class.
    static pf::Ref<KRXJSStorage> initWithContextJsContextResource(KRXJSContext& context, JSContextRef js,
                                                                  pf::IRef<KRXReadWriteFeedResource> resource);
    // The merchant's persistent resource, and the one that lives as long as its session.
    static pf::IRef<KRXReadWriteFeedResource> localResourceOf(const pf::Ref<KRXMerchant>& merchant);
    static pf::IRef<KRXReadWriteFeedResource> sessionResourceOf(const pf::Ref<KRXMerchant>& merchant);

    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }
    KRXReadWriteFeedResource& resource() const { return *_resource; }

    explicit KRXJSStorage(pf::IRef<KRXReadWriteFeedResource> resource);

private:
    ~KRXJSStorage() override;

    const pf::IRef<KRXReadWriteFeedResource> _resource;
    JSObjectRef _jsObjectRef = nullptr;
};
