#include "channels/script/KRXJSUQProductsRequest.h"

#include "channels/script/KRXJSContext.h"
#include "channels/script/KRXJSShowArguments.h"
#include "channels/script/KRXJSUQPaymentTransaction.h"
#include "channels/script/KRXJSUQProduct.h"
#include "platform/store/UQProduct.h"
#include "platform/services/KRXJavaScriptValue.h"
#include "merchants/KRXMerchant.h"
#include "platform/store/UQPaymentQueueClient.h"

namespace {

JSClassRef requestClass() {
    static JSClassRef jsClass = KRXJSUQRequest::createRequestClass(KRXJSUQProductsRequest::kClassName);
    return jsClass;
}

JSObjectRef construct(JSContextRef js, JSObjectRef, size_t count, const JSValueRef arguments[], JSValueRef* exception) {
    const char* className = KRXJSUQProductsRequest::kClassName;
    if (count != 1) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected %d argument but got %zu.", className, 1, count);
        return nullptr;
    }
    JSValueRef thrown = nullptr;
    pf::Value identifiers = KRXYXObjectFromJSValue(js, arguments[0], &thrown);
    if (thrown) {
        *exception = thrown;
        return nullptr;
    }
    if (!identifiers.isArray()) {
        *exception = KRXJSExceptionFromFormatString(js, "%@ constructor expected array argument but got %@", className,
                                                    identifiers.typeName());
        return nullptr;
    }
    std::vector<std::string> names;
    for (const pf::Value& identifier : identifiers.arrayValue()) {
        if (!identifier.isString()) {
            *exception = KRXJSExceptionFromFormatString(
                js, "%@ constructor expected all arguments in input array to be strings but got a %@", className, identifier);
            return nullptr;
        }
        names.push_back(identifier.stringValue());
    }
    pf::Ref<KRXJSContext> context = KRXJSContext::jsContextFromJSContext(js);
    JSClassRef jsClass = context ? context->classForName(className) : nullptr;
    if (!jsClass) return nullptr;
    auto request = pf::make<KRXJSUQProductsRequest>(context, std::move(names));
    request->_object = KRXJSObjectMake(js, jsClass, request);
    return request->_object;
}

}  // namespace

KRXJSUQProductsRequest::KRXJSUQProductsRequest(pf::Ref<KRXJSContext> context, std::vector<std::string> identifiers)
    : KRXJSUQRequest(context), _uqRequest(pf::make<UQProductsRequest>(std::move(identifiers))) {
    _uqRequest->setDelegate(pf::IWeak<UQProductsRequestDelegate>(pf::Ref<KRXJSUQProductsRequest>(this)));
    if (context && context->merchant()) _uqRequest->setPaymentQueueClient(context->merchant()->paymentQueueClient());
}

KRXJSUQProductsRequest::~KRXJSUQProductsRequest() = default;

JSObjectRef KRXJSUQProductsRequest::addConstructorInContext(JSContextRef js) {
    JSClassRef jsClass = requestClass();
    return jsClass ? KRXJSMakeShowClassConstructor(js, jsClass, kClassName, construct) : nullptr;
}

void KRXJSUQProductsRequest::startPlatformRequest() { _uqRequest->start(); }
void KRXJSUQProductsRequest::cancelPlatformRequest() { _uqRequest->cancel(); }

void KRXJSUQProductsRequest::productsRequestDidReceiveResponse(const std::vector<pf::Ref<UQProduct>>& products,
                                                               const std::vector<std::string>& invalidProductIdentifiers) {
    callScript(
        "onProductsRequestDidReceiveResponse",
        [products, invalidProductIdentifiers](JSContextRef js, JSValueRef* exception) -> std::vector<JSValueRef> {
            std::vector<JSValueRef> made;
            for (const auto& product : products)
                if (pf::Ref<KRXJSUQProduct> wrapper = KRXJSUQProduct::initWithProductContext(product, js))
                    made.push_back(wrapper->jsObjectRef());
            pf::Value invalid = pf::Value::array();
            for (const auto& identifier : invalidProductIdentifiers) invalid.append(identifier);
            JSObjectRef response = JSObjectMake(js, nullptr, nullptr);
            (void)KRXJSSetProperty(js, response, "products", JSObjectMakeArray(js, made.size(), made.data(), exception),
                                   kJSPropertyAttributeNone, exception);
            (void)KRXJSSetYXProperty(js, response, "invalidProductIdentifiers", invalid, kJSPropertyAttributeNone, exception);
            return {response};
        },
        false);
}

void KRXJSUQProductsRequest::requestDidFinish() { callScript("onRequestDidFinish", nullptr, true); }

void KRXJSUQProductsRequest::requestDidFailWithError(const pf::Ref<pf::Error>& error) {
    callScript(
        "onRequestDidFailWithError",
        [error](JSContextRef js, JSValueRef* exception) -> std::vector<JSValueRef> {
            return {KRXJSUQPaymentTransaction::errorValue(js, error, exception)};
        },
        true);
}
