#pragma once

#include "channels/script/KRXJSUQRequest.h"
#include "platform/store/UQProductsRequest.h"

// "krx.UQProductsRequest": asks the store for products by identifier on behalf of the channel;
// "onProductsRequestDidReceiveResponse" (response), then "onRequestDidFinish" (), or
// "onRequestDidFailWithError" (error).
class KRXJSUQProductsRequest final : public KRXJSUQRequest, public UQProductsRequestDelegate {
public:
    static constexpr const char* kClassName = "UQProductsRequest";

    static JSObjectRef addConstructorInContext(JSContextRef js);

    KRXJSUQProductsRequest(pf::Ref<KRXJSContext> context, std::vector<std::string> identifiers);
    const pf::Ref<UQProductsRequest>& uqRequest() const { return _uqRequest; }

    void productsRequestDidReceiveResponse(const std::vector<pf::Ref<UQProduct>>& products,
                                           const std::vector<std::string>& invalidProductIdentifiers) override;
    void requestDidFinish() override;
    void requestDidFailWithError(const pf::Ref<pf::Error>& error) override;

private:
    ~KRXJSUQProductsRequest() override;
    void startPlatformRequest() override;
    void cancelPlatformRequest() override;

    pf::Ref<UQProductsRequest> _uqRequest;
};
