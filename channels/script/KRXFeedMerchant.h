#pragma once

#include "shell/merchants/GXMerchantInfo.h"
#include "shell/merchants/KRXMerchant.h"

// A channel runtime, the merchant of the channel's pages.
class KRXFeedMerchant : public KRXMerchant {
public:
    KRXFeedMerchant() = default;
    explicit KRXFeedMerchant(pf::Ref<GXMerchantInfo> info) : KRXMerchant(std::move(info)) {}

    // Whether the application keeps running behind another screen (its audio plays on).
    virtual bool isBackgrounded() const { return false; }

protected:
    ~KRXFeedMerchant() override = default;
};
