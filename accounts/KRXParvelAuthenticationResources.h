#pragma once

#include "accounts/GXUserPasswordAuthenticationResources.h"

// The cloud account's sign-in texts; typed user names are offered from every client's history.
class KRXParvelAuthenticationResources final : public GXUserPasswordAuthenticationResources {
public:
    KRXParvelAuthenticationResources() = default;

protected:
    ~KRXParvelAuthenticationResources() override = default;
    const Row* ownRow(const std::string& key) const override;
};
