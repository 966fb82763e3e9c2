#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <string>

class UQProduct;

// "UQProduct": a product the store sells inside the channel, made for each product the store
// answers a products request with.
class KRXJSUQProduct final : public pf::Object, public KRXJSObject {
public:
    static constexpr const char* kClassName = "UQProduct";

    // Registers the class (it has no constructor).
    static void addClassDefinitionInContext(JSContextRef js);
    // Null when either is missing or the context has no such class.
    static pf::Ref<KRXJSUQProduct> initWithProductContext(pf::Ref<UQProduct> product, JSContextRef js);
    static KRXJSUQProduct* productFromJSValue(JSValueRef value, JSContextRef js);
    // The price as money of the product's price locale ("$0.99" for "0.99" in "en_US").
    static std::string localizedPriceOf(const UQProduct& product);

    const pf::Ref<UQProduct>& product() const { return _product; }
    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    explicit KRXJSUQProduct(pf::Ref<UQProduct> product);

private:
    ~KRXJSUQProduct() override;
    JSObjectRef _jsObjectRef = nullptr;
    const pf::Ref<UQProduct> _product;
};
