#pragma once

#include "shell/merchants/GXMerchant.h"

// A channel's merchant.
class KRXMerchant : public GXMerchant {
public:
    using GXMerchant::GXMerchant;

protected:
    ~KRXMerchant() override = default;
};
