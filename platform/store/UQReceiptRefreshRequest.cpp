#include "platform/store/UQReceiptRefreshRequest.h"

#include "platform/store/QVPropertyListRequest.h"
#include "platform/store/UQPaymentQueueClient.h"
#include "platform/store/UQProduct.h"

#include "platform/foundation/FileSystem.h"

#include <sys/stat.h>

std::string UQReceiptFolderPath(const std::string& containerPath) {
    return containerPath.empty() ? std::string() : containerPath + "/Tollbray";
}

std::string UQReceiptFilePath(const std::string& containerPath, bool storeItem) {
    const std::string folder = UQReceiptFolderPath(containerPath);
    return folder.empty() ? folder : folder + (storeItem ? "/receipt" : "/sandboxReceipt");
}

bool UQCreateReceiptFolder(const std::string& containerPath) {
    const std::string folder = UQReceiptFolderPath(containerPath);
    return !folder.empty() && pf::createDirectory(folder, true) && ::chmod(folder.c_str(), 0700) == 0;
}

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
        const pf::Value& receipt = answer["receipt"];
        protectedThis->_receipt = receipt.isData() ? std::string(receipt.dataValue().begin(), receipt.dataValue().end())
                                                   : receipt.stringValue();
        if (!protectedThis->keepReceipt())
            return delegate->receiptRequestDidFailWithError(
                *protectedThis, pf::Error::withDescription(UQErrorDomain, UQErrorUnknown, "The refreshed receipt could not be kept."));
        delegate->receiptRequestDidFinish(*protectedThis);
    });
}

bool UQReceiptRefreshRequest::keepReceipt() const {
    if (!_client || _client->receiptDirectoryPath.empty()) return true;  // an application without a container reads none
    const std::string& container = _client->receiptDirectoryPath;
    return UQCreateReceiptFolder(container) &&
           pf::writeFileAtomically(UQReceiptFilePath(container, _client->storeItemIdentifier != 0), _receipt, nullptr, 0600);
}
