#include "channels/script/KRXJSUQReceiptRefreshRequest.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "channels/script/KRXJSUQPaymentTransaction.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "merchants/KRXMerchant.h"
#include "platform/store/UQPaymentQueueClient.h"

namespace {

JSClassRef requestClass() {
    static JSClassRef jsClass = KRXJSUQRequest::createRequestClass(KRXJSUQReceiptRefreshRequest::kClassName);
    return jsClass;
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    const char* className = KRXJSUQReceiptRefreshRequest::kClassName;
    if (count != 1) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected 1 argument but got %zu.", className, count);
        return nullptr;
    }
    JSValueRef thrown = nullptr;
    pf::Value properties = KRXYXObjectFromJSValue(js, arguments[0], &thrown);
    if (thrown) {
        *exception = thrown;
        return nullptr;
    }
    if (!properties.isNull() && !properties.isDictionary()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected dictionary argument but got %@", className,
                                                    properties.typeName());
        return nullptr;
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(className) : nullptr;
    if (!jsClass) return nullptr;
    auto request = pf::make<KRXJSUQReceiptRefreshRequest>(context, std::move(properties));
    request->_object = KRXJSObjectMake(js, jsClass, request);
    return request->_object;
}

}  // namespace

KRXJSUQReceiptRefreshRequest::KRXJSUQReceiptRefreshRequest(pf::Ref<KRXJSContext> context, pf::Value receiptProperties)
    : KRXJSUQRequest(context), _uqRequest(pf::make<UQReceiptRefreshRequest>(std::move(receiptProperties))) {
    _uqRequest->setDelegate(pf::IWeak<UQReceiptRefreshRequestDelegate>(pf::Ref<KRXJSUQReceiptRefreshRequest>(this)));
    if (context && context->merchant()) _uqRequest->setPaymentQueueClient(context->merchant()->paymentQueueClient());
}

KRXJSUQReceiptRefreshRequest::~KRXJSUQReceiptRefreshRequest() = default;

JSObjectRef KRXJSUQReceiptRefreshRequest::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = requestClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

void KRXJSUQReceiptRefreshRequest::startPlatformRequest() { _uqRequest->start(); }
void KRXJSUQReceiptRefreshRequest::cancelPlatformRequest() { _uqRequest->cancel(); }

void KRXJSUQReceiptRefreshRequest::receiptRequestDidFinish(UQReceiptRefreshRequest& request) {
    // The script sees the finished request as what it asked for and what came back.
    pf::Value finished = pf::Value::dictionary({{"receiptProperties", request.receiptProperties()}});
    callScript(
        "onRequestDidFinish",
        [finished](JSContextRef js, JSValueRef* exception) -> std::vector<JSValueRef> {
            return {KRXJSValueFromYXObject(js, finished, exception)};
        },
        true);
}

void KRXJSUQReceiptRefreshRequest::receiptRequestDidFailWithError(UQReceiptRefreshRequest&, const pf::Ref<pf::Error>& error) {
    callScript(
        "onRequestDidFailWithError",
        [error](JSContextRef js, JSValueRef* exception) -> std::vector<JSValueRef> {
            return {KRXJSUQPaymentTransaction::errorValue(js, error, exception)};
        },
        true);
}
