#pragma once

#include "accounts/GXUserPasswordAccount.h"
#include "accounts/KRXOAuth2Account.h"

// Where an account keeps whether its holder may see videos restricted for this box's region.
inline constexpr const char* YTAccountAllowsInappropriateKey = "YTAccountAllowsInappropriateKey";
// Set on accounts read from the archive of the channel's first account version.
inline constexpr const char* WQUYTAccountUpgradedToYTFramework = "WQUYTAccountUpgradedToYTFramework";

// What the channel asks of any of its accounts.
class WQUYTAccount {
public:
    virtual ~WQUYTAccount() = default;
    virtual bool ytAllowsInappropriate() const = 0;
    virtual void setYtAllowsInappropriate(bool allows) = 0;
};

// The channel's user-name and password account; its password lives in the channel's keychain
// group.
class WQUYTUserPasswordAccount final : public GXUserPasswordAccount, public WQUYTAccount {
public:
    static constexpr const char* kArchiveClassName = "WQUYTUserPasswordAccount";
    static int32_t _currentVersion() { return 2; }

    explicit WQUYTUserPasswordAccount(std::string accountName);
    // An archive of version 1 reads as version 2, marked upgraded.
    explicit WQUYTUserPasswordAccount(pf::KeyedUnarchiver& coder);

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override;
    bool ytAllowsInappropriate() const override;
    void setYtAllowsInappropriate(bool allows) override;

protected:
    ~WQUYTUserPasswordAccount() override = default;
    std::optional<std::string> _keychainAccessGroup() const override { return "com.zelto.youtube.credentials"; }
    // The metadata arrives with the keychain item, after the record: the upgrade mark joins it then.
    void _readProtectedInfo(const pf::Value& info) override;

private:
    bool _upgradedFromFirstVersion = false;
};

// A channel account signed in by the device flow in an earlier version; stored ones still renew
// their tokens that way.
class WQUYTOAuth2Account final : public KRXOAuth2Account, public WQUYTAccount {
public:
    static constexpr const char* kArchiveClassName = "WQUYTOAuth2Account";
    static int32_t _currentVersion() { return 2; }

    explicit WQUYTOAuth2Account(std::string accountName);
    explicit WQUYTOAuth2Account(pf::KeyedUnarchiver& coder) : KRXOAuth2Account(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override;
    bool ytAllowsInappropriate() const override;
    void setYtAllowsInappropriate(bool allows) override;

protected:
    ~WQUYTOAuth2Account() override = default;
    std::optional<std::string> _keychainAccessGroup() const override { return "com.zelto.youtube.credentials"; }
};
