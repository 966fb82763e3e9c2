#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <atomic>

class UQPaymentQueueClient;

// Keys of the receipt properties a refresh may ask for (a test receipt of that kind).
inline constexpr const char* UQReceiptPropertyIsExpired = "expired";
inline constexpr const char* UQReceiptPropertyIsRevoked = "revoked";
inline constexpr const char* UQReceiptPropertyIsVolumePurchase = "vpp";

class UQReceiptRefreshRequest;

// Where an application's receipt is kept: the folder "Tollbray" of its container, and in it
// "receipt" for an application the store sells, "sandboxReceipt" for any other. "" without a
// container.
std::string UQReceiptFolderPath(const std::string& containerPath);
std::string UQReceiptFilePath(const std::string& containerPath, bool storeItem);
// Makes the receipt folder, the running user's alone (receipts are the user's purchases).
bool UQCreateReceiptFolder(const std::string& containerPath);

// Told on the main queue: finished, or failed; exactly one of the two.
class UQReceiptRefreshRequestDelegate {
public:
    virtual ~UQReceiptRefreshRequestDelegate() = default;
    virtual void receiptRequestDidFinish(UQReceiptRefreshRequest& request) {}
    virtual void receiptRequestDidFailWithError(UQReceiptRefreshRequest& request, const pf::Ref<pf::Error>& error) {}
};

// Asks the store for the application's receipt again (the bag's "inAppReceipt" URL) and keeps it
// in the receipt file of the payment queue client's container, where the application reads it;
// a receipt that cannot be kept there fails the request.
class UQReceiptRefreshRequest final : public pf::Object {
public:
    // The properties: a dictionary of the keys above, or null.
    explicit UQReceiptRefreshRequest(pf::Value receiptProperties);

    const pf::Value& receiptProperties() const { return _receiptProperties; }
    // The receipt the store answered, once finished.
    const std::string& receipt() const { return _receipt; }
    void setDelegate(pf::IWeak<UQReceiptRefreshRequestDelegate> delegate) { _delegate = std::move(delegate); }
    void setPaymentQueueClient(pf::Ref<UQPaymentQueueClient> client);
    void start();
    // No delegate call follows a cancel.
    void cancel() { _cancelled = true; }

private:
    ~UQReceiptRefreshRequest() override;
    bool keepReceipt() const;

    const pf::Value _receiptProperties;
    pf::Ref<UQPaymentQueueClient> _client;
    pf::IWeak<UQReceiptRefreshRequestDelegate> _delegate;
    std::string _receipt;
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _started{false};
};
