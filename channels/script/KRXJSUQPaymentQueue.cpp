#include "channels/script/KRXJSUQPaymentQueue.h"

#include "channels/script/JSUQPaymentQueueTransactionObserver.h"
#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSUQPaymentTransaction.h"
#include "channels/script/KRXJSUQProduct.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "platform/store/UQPaymentQueue.h"
#include "platform/store/UQProduct.h"
#include "platform/store/UQReceiptRefreshRequest.h"

namespace {

JSValueRef raise(JSValueRef* exception, JSValueRef value) {
    if (exception) *exception = value;
    return nullptr;
}

JSClassRef queueClass();

JSUQPaymentQueueTransactionObserver* observerOf(JSContextRef js, JSObjectRef object) {
    return KRXJSObjectGetPrivate<JSUQPaymentQueueTransactionObserver>(js, object, queueClass());
}

// Read once: the mode does not change while the program runs.
bool runsInStoreDemoMode() {
    static const bool demo = KRXDevice::isStoreDemoMode();
    return demo;
}

// What the two observer functions share: one object argument.
JSObjectRef observerArgument(JSContextRef js, const char* name, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    if (count != 1) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected 1 argument but got %zu", name, count));
        return nullptr;
    }
    if (!JSValueIsObject(js, arguments[0])) {
        raise(exception, KRXJSExceptionFromFormatString(js, "%@ expected an Object parameter but got something else", name));
        return nullptr;
    }
    return JSValueToObject(js, arguments[0], nullptr);
}

JSValueRef addTransactionObserver(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                                  JSValueRef* exception) {
    JSObjectRef observer = observerArgument(js, "addTransactionObsever", count, arguments, exception);
    if (!observer) return nullptr;
    if (auto* queue = observerOf(js, self)) queue->addJSObserverContext(observer, js);
    return JSValueMakeUndefined(js);
}

JSValueRef removeTransactionObserver(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                                     JSValueRef* exception) {
    JSObjectRef observer = observerArgument(js, "removeTransactionObsever", count, arguments, exception);
    if (!observer) return nullptr;
    if (auto* queue = observerOf(js, self)) queue->removeJSObserverContext(observer, js);
    return JSValueMakeUndefined(js);
}

JSValueRef addPayment(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    if (count != 1)
        return raise(exception, KRXJSExceptionFromFormatString(js, "addPayment expected 1 Object argument but got %zu arguments.", count));
    if (!JSValueIsObject(js, arguments[0]))
        return raise(exception, KRXJSExceptionFromString(js, "addPayment expected argument 1 to be an Object but got something else."));
    JSObjectRef payment = JSValueToObject(js, arguments[0], nullptr);
    JSValueRef thrown = nullptr;
    JSValueRef productValue = KRXJSGetProperty(js, payment, "product", &thrown);
    JSValueRef quantityValue = thrown ? nullptr : KRXJSGetProperty(js, payment, "quantity", &thrown);
    JSValueRef parametersValue = thrown ? nullptr : KRXJSGetProperty(js, payment, "requestParameters", &thrown);
    if (thrown) return raise(exception, thrown);
    KRXJSUQProduct* product = KRXJSUQProduct::productFromJSValue(productValue, js);
    if (!product)
        return raise(exception, KRXJSExceptionFromString(js, "addPayment's argument Object requires a 'product' property of type "
                                                             "UQProduct. You should only use products returned by UQProductsRequest."));
    pf::Value quantity = KRXYXObjectFromJSValue(js, quantityValue, nullptr);
    if (!quantity.isInteger() && !quantity.isReal())
        return raise(exception,
                     KRXJSExceptionFromString(js, "addPayment's argument Object requires a 'quantity' property of type integer"));
    const int64_t count64 = quantity.isInteger() ? quantity.intValue() : int64_t(quantity.doubleValue());
    if (count64 <= 0) return raise(exception, KRXJSExceptionFromFormatString(js, "Invalid quantity: %ld", count64));
    pf::Value parameters;
    if (parametersValue && !JSValueIsUndefined(js, parametersValue)) {
        parameters = KRXYXObjectFromJSValue(js, parametersValue, nullptr);
        if (!parameters.isDictionary())
            return raise(exception, KRXJSExceptionFromString(
                                        js, "addPayment's argument Object requires a 'requestParameters' property of type object literal"));
    }
    if (auto* queue = observerOf(js, self))
        queue->addPayment(UQPayment{product->product()->productIdentifier(), count64, std::move(parameters)});
    return JSValueMakeUndefined(js);
}

JSValueRef finishTransaction(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count, const JSValueRef arguments[],
                             JSValueRef* exception) {
    if (runsInStoreDemoMode()) return JSValueMakeUndefined(js);
    if (count != 1) return raise(exception, KRXJSExceptionFromFormatString(js, "finishTransaction expected 1 argument but got %zu", count));
    KRXJSUQPaymentTransaction* transaction = KRXJSUQPaymentTransaction::paymentTransactionFromJSValue(arguments[0], js);
    if (!transaction)
        return raise(exception, KRXJSExceptionFromString(
                                    js, "finishTransaction expected argument 1 to be an UQPaymentTransaction but got something else."));
    if (transaction->paymentTransaction()->transactionState() == UQPaymentTransactionState::Purchasing)
        return raise(exception, KRXJSExceptionFromString(js, "Cannot finish a purchasing transaction"));
    if (auto* queue = observerOf(js, self)) queue->finishTransaction(transaction->paymentTransaction());
    return JSValueMakeUndefined(js);
}

JSValueRef restoreCompletedTransactions(JSContextRef js, JSObjectRef, JSObjectRef self, size_t, const JSValueRef[], JSValueRef*) {
    if (auto* queue = observerOf(js, self)) queue->restoreCompletedTransactions(std::nullopt, false);
    return JSValueMakeUndefined(js);
}

JSValueRef restoreCompletedTransactionsWithApplicationUsername(JSContextRef js, JSObjectRef, JSObjectRef self, size_t count,
                                                               const JSValueRef arguments[], JSValueRef* exception) {
    if (count > 1)
        return raise(exception,
                     KRXJSExceptionFromString(js, "restoreCompletedTransactionsWithApplicationUsername expected 0 or 1 arguments."));
    std::optional<std::string> name;
    if (count == 1) {
        JSValueRef thrown = nullptr;
        JSStringRef text = JSValueToStringCopy(js, arguments[0], &thrown);
        if (thrown) return raise(exception, thrown);
        name = KRXYXStringFromJSString(text);
        JSStringRelease(text);
    }
    if (auto* queue = observerOf(js, self)) queue->restoreCompletedTransactions(name, true);
    return JSValueMakeUndefined(js);
}

JSValueRef getCanMakePayments(JSContextRef js, JSObjectRef, JSStringRef, JSValueRef*) {
    return JSValueMakeBoolean(js, UQPaymentQueue::canMakePayments());
}

JSValueRef getTransactions(JSContextRef js, JSObjectRef self, JSStringRef, JSValueRef* exception) {
    auto* queue = observerOf(js, self);
    return queue ? KRXJSUQPaymentTransaction::arrayValue(js, queue->transactions(), exception) : JSValueMakeUndefined(js);
}

void finalizeQueue(JSObjectRef object) {
    if (auto* queue = dynamic_cast<JSUQPaymentQueueTransactionObserver*>(static_cast<pf::Object*>(JSObjectGetPrivate(object))))
        queue->contextWillGo();
    KRXJSFinalizePrivateData(object);
}

JSClassRef queueClass() {
    static JSClassRef jsClass = [] {
        constexpr JSPropertyAttributes kReadOnly = kJSPropertyAttributeReadOnly;
        static const JSStaticValue values[] = {
            {"canMakePayments", getCanMakePayments, nullptr, kReadOnly},
            {"transactions", getTransactions, nullptr, kReadOnly},
            {nullptr, nullptr, nullptr, 0},
        };
        static const JSStaticFunction functions[] = {
            {"addTransactionObserver", addTransactionObserver, kJSPropertyAttributeNone},
            {"removeTransactionObserver", removeTransactionObserver, kJSPropertyAttributeNone},
            {"addPayment", addPayment, kJSPropertyAttributeNone},
            {"finishTransaction", finishTransaction, kJSPropertyAttributeNone},
            {"restoreCompletedTransactions", restoreCompletedTransactions, kJSPropertyAttributeNone},
            {"restoreCompletedTransactionsWithApplicationUsername", restoreCompletedTransactionsWithApplicationUsername,
             kJSPropertyAttributeNone},
            {nullptr, nullptr, 0},
        };
        JSClassDefinition definition = kJSClassDefinitionEmpty;
        definition.className = KRXJSUQPaymentQueue::kClassName;
        definition.staticValues = values;
        definition.staticFunctions = functions;
        definition.finalize = finalizeQueue;
        return JSClassCreate(&definition);
    }();
    return jsClass;
}

}  // namespace

JSObjectRef KRXJSUQPaymentQueue::makeDefaultQueueInContext(JSContextRef js) {
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    if (!context || !queueClass()) return nullptr;
    context->setClassForName(queueClass(), kClassName);
    return KRXJSObjectMake(js, queueClass(), pf::make<JSUQPaymentQueueTransactionObserver>(context, nullptr));
}

void KRXJSUQPaymentQueue::addConstantsToObjectInContext(JSObjectRef krx, JSContextRef js) {
    const std::pair<const char*, double> numbers[] = {
        {"UQPaymentTransactionStatePurchasing", 0}, {"UQPaymentTransactionStatePurchased", 1},
        {"UQPaymentTransactionStateFailed", 2},     {"UQPaymentTransactionStateRestored", 3},
        {"UQPaymentTransactionStateDeferred", 4},   {"UQErrorUnknown", double(UQErrorUnknown)},
        {"UQErrorClientInvalid", double(UQErrorClientInvalid)},
        {"UQErrorPaymentCancelled", double(UQErrorPaymentCancelled)},
        {"UQErrorPaymentInvalid", double(UQErrorPaymentInvalid)},
        {"UQErrorPaymentNotAllowed", double(UQErrorPaymentNotAllowed)},
        {"UQErrorStoreProductNotAvailable", double(UQErrorStoreProductNotAvailable)},
    };
    for (const auto& [name, value] : numbers) (void)KRXJSSetProperty(js, krx, name, JSValueMakeNumber(js, value), kJSPropertyAttributeNone, nullptr);
    const std::pair<const char*, const char*> texts[] = {
        {"UQReceiptPropertyIsExpired", UQReceiptPropertyIsExpired},
        {"UQReceiptPropertyIsRevoked", UQReceiptPropertyIsRevoked},
        {"UQReceiptPropertyIsVolumePurchase", UQReceiptPropertyIsVolumePurchase},
    };
    for (const auto& [name, value] : texts)
        (void)KRXJSSetProperty(js, krx, name, KRXJSValueMakeString(js, value), kJSPropertyAttributeNone, nullptr);
}
