#pragma once

#include "merchants/KRXMerchant.h"

// The merchant of a channel written as a markup application ("is-sdk-merchant" in its bag):
// its root screen is the application's controller.
class KRXAppMerchant final : public KRXMerchant {
public:
    using KRXMerchant::KRXMerchant;

    // Left empty on the box: a markup application has no account of its own.
    GXAccountType* accountType() const override { return nullptr; }
    // A new application controller for a new description of this merchant's application.
    pf::Ref<GXController> rootController() override;

    // Registers the class for the coordinator's SDK-merchant row. Calling it again changes nothing.
    static void registerWithCoordinator();

private:
    ~KRXAppMerchant() override;
};
