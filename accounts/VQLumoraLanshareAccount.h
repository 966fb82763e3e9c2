#pragma once

#include "accounts/VQLumoraAccount.h"

// Metadata key: the Lanshare group belongs to an account that verifies by code (a number, 0 or 1).
inline constexpr const char* GXAccountIsZVA2 = "GXAccountIsZVA2";

// The Lanshare account: a plain named account that never counts as signed in. Its password lives
// in memory for one sign-in only: it is never written to the keychain nor read back from it.
class VQLumoraLanshareAccount final : public VQLumoraAccount {
public:
    static constexpr const char* kArchiveClassName = "VQLumoraLanshareAccount";

    explicit VQLumoraLanshareAccount(std::string accountName) : VQLumoraAccount(std::move(accountName)) {}
    explicit VQLumoraLanshareAccount(pf::KeyedUnarchiver& coder) : VQLumoraAccount(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override;
    bool isAuthenticated() const override { return false; }

protected:
    ~VQLumoraLanshareAccount() override = default;
    void _writeProtectedInfo(pf::Value& info) const override { (void)info; }
    void _readProtectedInfo(const pf::Value& info) override { (void)info; }
};
