#pragma once

#include "channels/script/KRXJSUQRequest.h"
#include "platform/store/UQReceiptRefreshRequest.h"

// "krx.UQReceiptRefreshRequest": asks the store for the channel's receipt again;
// "onRequestDidFinish" (request) or "onRequestDidFailWithError" (error).
class KRXJSUQReceiptRefreshRequest final : public KRXJSUQRequest, public UQReceiptRefreshRequestDelegate {
public:
    static constexpr const char* kClassName = "UQReceiptRefreshRequest";

    static JSObjectRef addConstructorInContext(JSContextRef js);

    KRXJSUQReceiptRefreshRequest(pf::Ref<KRXJSContext> context, pf::Value receiptProperties);
    const pf::Ref<UQReceiptRefreshRequest>& uqRequest() const { return _uqRequest; }

    void receiptRequestDidFinish(UQReceiptRefreshRequest& request) override;
    void receiptRequestDidFailWithError(UQReceiptRefreshRequest& request, const pf::Ref<pf::Error>& error) override;

private:
    ~KRXJSUQReceiptRefreshRequest() override;
    void startPlatformRequest() override;
    void cancelPlatformRequest() override;

    pf::Ref<UQReceiptRefreshRequest> _uqRequest;
};
