#include "platform/store/UQReceiptRefreshRequest.h"

#include "platform/store/QVPropertyListRequest.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQProduct.h"

UQReceiptRefreshRequest::UQReceiptRefreshRequest(pf::Value receiptProperties)
    : _receiptProperties(receiptProperties.isDictionary() ? std::move(receiptProperties) : pf::Value::dictionary()) {}

UQReceiptRefreshRequest::~UQReceiptRefreshRequest() = default;

void UQReceiptRefreshRequest::setPaymentQueueClient(pf::Ref<UQPaymentQueueClient> client) { _client = std::move(client); }

void UQReceiptRefreshRequest::start() {
    if (_started.exchange(true)) return;
    pf::Value body = pf::Value::dictionary({{"receiptProperties", _receiptProperties},
                                            {"bundleIdentifier", _client ? _client->bundleIdentifier : std::string()}});
    pf::Ref<UQReceiptRefreshRequest> protectedThis(this);
    QVPostPropertyListToStore("inAppReceipt", body, [protectedThis](pf::Value answer, pf::Ref<pf::Error> error) {
        if (protectedThis->_cancelled) return;
        auto delegate = protectedThis->_delegate.strongRef();
        if (!delegate) return;
        if (!error && answer["status"].intValue(-1) != 0)
            error = pf::Error::withDescription(UQErrorDomain, UQErrorUnknown, "The store refreshed no receipt.");
        if (error) return delegate->receiptRequestDidFailWithError(*protectedThis, error);
        protectedThis->_receipt = answer["receipt"].stringValue();
        delegate->receiptRequestDidFinish(*protectedThis);
    });
}
