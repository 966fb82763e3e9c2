#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/store/UQPaymentQueueClient.h"

#include <atomic>
#include <string>
#include <vector>

class UQProduct;

// Told on the main queue: the response, then finished; or failed. Exactly one of the two ends.
class UQProductsRequestDelegate {
public:
    virtual ~UQProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(const std::vector<pf::Ref<UQProduct>>& products,
                                                   const std::vector<std::string>& invalidProductIdentifiers) {}
    virtual void requestDidFinish() {}
    virtual void requestDidFailWithError(const pf::Ref<pf::Error>& error) {}
};

// Asks the store which of the given products it sells (the bag's "inAppProducts" URL).
class UQProductsRequest final : public pf::Object {
public:
    explicit UQProductsRequest(std::vector<std::string> productIdentifiers);
    void setDelegate(pf::IWeak<UQProductsRequestDelegate> delegate) { _delegate = std::move(delegate); }
    // The application the products are asked for.
    void setPaymentQueueClient(pf::Ref<UQPaymentQueueClient> client) { _client = std::move(client); }
    void start();
    // No delegate call follows a cancel.
    void cancel() { _cancelled = true; }

private:
    ~UQProductsRequest() override = default;
    const std::vector<std::string> _identifiers;
    pf::IWeak<UQProductsRequestDelegate> _delegate;
    pf::Ref<UQPaymentQueueClient> _client;
    std::atomic<bool> _cancelled{false};
    std::atomic<bool> _started{false};
};
