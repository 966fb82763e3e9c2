#pragma once

#include "shell/merchants/GXMerchant.h"

// A channel's merchant.
class KRXMerchant : public GXMerchant {
public:
    KRXMerchant() = default;

protected:
    ~KRXMerchant() override = default;
};
