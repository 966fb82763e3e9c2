#pragma once

#include "accounts/GXAccount.h"

// An account with a user name and a password; partner channels use it as it is. The password is
// kept in memory in clear and stored only inside the account's keychain item.
class GXUserPasswordAccount : public GXAccount {
public:
    static constexpr const char* kArchiveClassName = "GXUserPasswordAccount";

    explicit GXUserPasswordAccount(std::string accountName) : GXAccount(std::move(accountName)) {}
    explicit GXUserPasswordAccount(pf::KeyedUnarchiver& coder) : GXAccount(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }

    virtual std::optional<std::string> password() const;
    virtual void setPassword(std::optional<std::string> password);

protected:
    GXUserPasswordAccount(std::string accountName, int32_t currentVersion)
        : GXAccount(std::move(accountName), currentVersion) {}
    ~GXUserPasswordAccount() override;

    void _writeProtectedInfo(pf::Value& info) const override;
    void _readProtectedInfo(const pf::Value& info) override;

    // The account's own copy, whatever a subclass routes password() to.
    std::optional<std::string> _ownPassword() const;

private:
    std::optional<std::string> _password;
};
