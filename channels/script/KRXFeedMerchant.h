#pragma once

#include "shell/merchants/KRXMerchant.h"

// A channel runtime, the merchant of the channel's pages.
class KRXFeedMerchant : public KRXMerchant {
public:
    KRXFeedMerchant() = default;

protected:
    ~KRXFeedMerchant() override = default;
};
