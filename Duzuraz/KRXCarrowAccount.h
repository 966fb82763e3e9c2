#pragma once

#include "accounts/GXUserPasswordAccount.h"

// The Duzuraz channel's stored user name and password. The service keeps the session itself, so
// the account never counts as signed in, and resetting it signs the box out of the service.
class KRXCarrowAccount : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = "KRXCarrowAccount";

    explicit KRXCarrowAccount(std::string accountName) : GXUserPasswordAccount(std::move(accountName)) {}
    explicit KRXCarrowAccount(pf::KeyedUnarchiver& coder) : GXUserPasswordAccount(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override;
    bool isAuthenticated() const override { return false; }

protected:
    ~KRXCarrowAccount() override = default;

    void _resetSession() override;
};
