#pragma once

#include "accounts/GXUserPasswordAccount.h"

// The base of the store family's accounts (the store's and Lanshare's). The password stays as it
// is given: it is kept only inside the account's keychain item, which the keychain layer encrypts
// at rest, so a second cipher with a key of the box's own would add nothing but a key to guard.
class VQLumoraAccount : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = "VQLumoraAccount";

    explicit VQLumoraAccount(std::string accountName) : GXUserPasswordAccount(std::move(accountName)) {}
    explicit VQLumoraAccount(pf::KeyedUnarchiver& coder) : GXUserPasswordAccount(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }

protected:
    VQLumoraAccount(std::string accountName, int32_t currentVersion)
        : GXUserPasswordAccount(std::move(accountName), currentVersion) {}
    ~VQLumoraAccount() override = default;
};
