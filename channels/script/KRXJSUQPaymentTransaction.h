#pragma once

#include "platform/base/Object.h"
#include "platform/services/KRXJSObject.h"

#include <JavaScriptCore/JavaScript.h>

#include <vector>

class UQPaymentTransaction;
struct UQPayment;
namespace pf {
class Error;
}

// "UQPaymentTransaction": one payment as the store handles it, made for each report to the
// script; and the script forms of the in-app purchase values around it.
class KRXJSUQPaymentTransaction final : public pf::Object, public KRXJSObject {
public:
    static constexpr const char* kClassName = "UQPaymentTransaction";

    static void addClassDefinitionInContext(JSContextRef js);
    static pf::Ref<KRXJSUQPaymentTransaction> initWithPaymentTransactionContext(pf::Ref<UQPaymentTransaction> transaction,
                                                                               JSContextRef js);
    static KRXJSUQPaymentTransaction* paymentTransactionFromJSValue(JSValueRef value, JSContextRef js);

    // {"domain", "userInfo", "description", "code"}; undefined without an error.
    static JSValueRef errorValue(JSContextRef js, const pf::Ref<pf::Error>& error, JSValueRef* exception);
    // {"productIdentifier", "quantity"}.
    static JSValueRef paymentValue(JSContextRef js, const UQPayment& payment, JSValueRef* exception);
    // An array of transaction objects; null (with the exception) when one cannot be made.
    static JSValueRef arrayValue(JSContextRef js, const std::vector<pf::Ref<UQPaymentTransaction>>& transactions,
                                 JSValueRef* exception);

    const pf::Ref<UQPaymentTransaction>& paymentTransaction() const { return _paymentTransaction; }
    JSObjectRef jsObjectRef() const override { return _jsObjectRef; }
    void _jsFinalize() override { _jsObjectRef = nullptr; }

    explicit KRXJSUQPaymentTransaction(pf::Ref<UQPaymentTransaction> transaction);

private:
    ~KRXJSUQPaymentTransaction() override;
    JSObjectRef _jsObjectRef = nullptr;
    const pf::Ref<UQPaymentTransaction> _paymentTransaction;
};
