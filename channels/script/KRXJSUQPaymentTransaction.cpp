#include "channels/script/KRXJSUQPaymentTransaction.h"

#include "channels/script/KRXJSContext.h"
#include "platform/base/Error.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/UQPaymentTransaction.h"

namespace {

JSClassRef transactionClass();

UQPaymentTransaction* transactionOf(JSContextRef js, JSObjectRef object) {
    auto* wrapper = KRXJSObjectGetPrivate<KRXJSUQPaymentTransaction>(js, object, transactionClass());
    return wrapper ? wrapper->paymentTransaction().get() : nullptr;
}

JSValueRef getError(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    UQPaymentTransaction* transaction = transactionOf(js, self);
    return transaction ? KRXJSUQPaymentTransaction::errorValue(js, transaction->error(), exception) : JSValueMakeUndefined(js);
}

// The store keeps no original transaction or receipt per transaction here.
JSValueRef getNothing(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) { return JSValueMakeNull(js); }

JSValueRef getPayment(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    UQPaymentTransaction* transaction = transactionOf(js, self);
    return transaction ? KRXJSUQPaymentTransaction::paymentValue(js, transaction->payment(), exception) : JSValueMakeUndefined(js);
}

JSValueRef getTransactionDate(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    UQPaymentTransaction* transaction = transactionOf(js, self);
    return transaction ? KRXJSValueFromYXObject(js, pf::Value(transaction->transactionDate()), exception) : JSValueMakeUndefined(js);
}

JSValueRef getTransactionIdentifier(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    UQPaymentTransaction* transaction = transactionOf(js, self);
    if (!transaction) return JSValueMakeUndefined(js);
    std::string identifier = transaction->transactionIdentifier();
    return identifier.empty() ? JSValueMakeNull(js) : KRXJSValueMakeString(js, identifier);
}

JSValueRef getTransactionState(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef*) {
    UQPaymentTransaction* transaction = transactionOf(js, self);
    return transaction ? JSValueMakeNumber(js, double(transaction->transactionState())) : JSValueMakeUndefined(js);
}

JSClassRef transactionClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly;
        static const JSStaticValue values[] = {
            {"error", getError, nullptr, kReadOnly},
            {"originalTransaction", getNothing, nullptr, kReadOnly},
            {"payment", getPayment, nullptr, kReadOnly},
            {"transactionDate", getTransactionDate, nullptr, kReadOnly},
            {"transactionIdentifier", getTransactionIdentifier, nullptr, kReadOnly},
            {"transactionReceipt", getNothing, nullptr, kReadOnly},
            {"transactionState", getTransactionState, nullptr, kReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSUQPaymentTransaction::kClassName;
        definition.staticValues = values;
        definition.finalize = KRXJSFinalizePrivateData;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

KRXJSUQPaymentTransaction::KRXJSUQPaymentTransaction(pf::Ref<UQPaymentTransaction> transaction)
    : _paymentTransaction(std::move(transaction)) {}
KRXJSUQPaymentTransaction::~KRXJSUQPaymentTransaction() = default;

void KRXJSUQPaymentTransaction::addClassDefinitionInContext(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (context && transactionClass()) context->setClassForName(transactionClass(), kClassName);
}

pf::Ref<KRXJSUQPaymentTransaction> KRXJSUQPaymentTransaction::initWithPaymentTransactionContext(
    pf::Ref<UQPaymentTransaction> transaction, JSContextRef js) {
    if (!transaction || !js) return nullptr;
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(kClassName) : nullptr;
    if (!jsClass) return nullptr;
    auto wrapper = pf::make<KRXJSUQPaymentTransaction>(std::move(transaction));
    wrapper->_jsObjectRef = KRXJSObjectMake(js, jsClass, wrapper);
    return wrapper->_jsObjectRef ? wrapper : nullptr;
}

KRXJSUQPaymentTransaction* KRXJSUQPaymentTransaction::paymentTransactionFromJSValue(JSValueRef value, JSContextRef js) {
    return KRXJSObjectGetPrivate<KRXJSUQPaymentTransaction>(js, value, transactionClass());
}

JSValueRef KRXJSUQPaymentTransaction::errorValue(JSContextRef js, const pf::Ref<pf::Error>& error, JSValueRef* exception) {
    if (!error) return JSValueMakeUndefined(js);
    pf::Value userInfo = error->userInfo().isDictionary() ? error->userInfo() : pf::Value::dictionary();
    return KRXJSValueFromYXObject(js,
                                  pf::Value::dictionary({{"domain", error->domain()},
                                                         {"userInfo", userInfo},
                                                         {"description", error->localizedDescription()},
                                                         {"code", error->code()}}),
                                  exception);
}

JSValueRef KRXJSUQPaymentTransaction::paymentValue(JSContextRef js, const UQPayment& payment, JSValueRef* exception) {
    return KRXJSValueFromYXObject(
        js, pf::Value::dictionary({{"productIdentifier", payment.productIdentifier}, {"quantity", payment.quantity}}), exception);
}

JSValueRef KRXJSUQPaymentTransaction::arrayValue(JSContextRef js, const std::vector<pf::Ref<UQPaymentTransaction>>& transactions,
                                                 JSValueRef* exception) {
    std::vector<JSValueRef> values;
    for (const auto& transaction : transactions) {
        pf::Ref<KRXJSUQPaymentTransaction> wrapper = initWithPaymentTransactionContext(transaction, js);
        if (!wrapper) {
            if (exception) *exception = KRXJSExceptionFromString(js, "UQPaymentTransaction is not registered");
            return nullptr;
        }
        values.push_back(wrapper->jsObjectRef());
    }
    return JSObjectMakeArray(js, values.size(), values.data(), exception);
}
