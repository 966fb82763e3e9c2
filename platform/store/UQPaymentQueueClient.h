#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <string>

// The application a payment queue buys for, as the store knows it.
class UQPaymentQueueClient final : public pf::Object {
public:
    UQPaymentQueueClient() = default;
    std::string bundleIdentifier;
    std::string bundleVersion;
    int64_t storeExternalVersion = 0;
    int64_t storeItemIdentifier = 0;
    std::string receiptDirectoryPath;

private:
    ~UQPaymentQueueClient() override = default;
};
