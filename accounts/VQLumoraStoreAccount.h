#pragma once

#include "accounts/GXAccountClass.h"
#include "accounts/VQLumoraAccount.h"

#include <string_view>

class QVAccount;

// Metadata keys of the store account, kept by its platform record once the record has a unique
// identifier.
inline constexpr const char* kVQLumoraStorePersonIdKey = "dsPersonId";
inline constexpr const char* GXAccountLumoraMatchSetting = "GXAccountLumoraMatchSetting";
inline constexpr const char* GXAccountQuenbyOptInStatusKey = "GXAccountQuenbyOptInStatusKey";
// The scope the account holds: 2 basic, 3 transaction (purchases without the password again).
inline constexpr const char* kVQLumoraStoreScopeKey = "ScopeKey";

// The media store's account. It stands for a platform store account record, which keeps its
// identity, its password and most of its settings; the account's own copy only bridges accounts
// stored before the platform kept them. Such a stored account upgrades itself while it is
// decoded, hands its record to the platform when it was the preferred one, and leaves the
// account manager: from then on the store account lives in the platform's account store.
class VQLumoraStoreAccount final : public VQLumoraAccount {
public:
    static constexpr const char* kArchiveClassName = "VQLumoraStoreAccount";
    static int32_t _currentVersion() { return 4; }

    // initWithAccount:
    explicit VQLumoraStoreAccount(pf::Ref<QVAccount> account);
    // initWithCoder: without the upgrade, which accountClass()'s decoding runs once the account
    // has read its keychain item.
    explicit VQLumoraStoreAccount(pf::KeyedUnarchiver& coder);
    // The class as the account manager knows it: decoding upgrades the stored account.
    static GXAccountClass accountClass();

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override;

    bool accountOptionsSet() const override;
    std::optional<std::string> password() const override;
    void setPassword(std::optional<std::string> password) override;
    void awakeFromLoad(GXAccountManager& manager) override;
    bool isValid() const override;
    bool isAuthenticated() const override;

    pf::Ref<QVAccount> platformStoreAccount() const;
    // The signed-in record a sign-in of this account came back with.
    void _setPlatformStoreAccount(pf::Ref<QVAccount> account);

    pf::Value metadataValueForKey(std::string_view key) const override;
    void setMetadataValueForKey(pf::Value value, std::string_view key) override;

    // The lookup and write of the account's own metadata, past the record.
    pf::Value _ownMetadataValueForKey(std::string_view key) const;
    void _setOwnMetadataValueForKey(pf::Value value, std::string_view key);

private:
    ~VQLumoraStoreAccount() override;
    void _upgradeToVersion4();
    void _upgradeMetadataForKey(std::string_view key);
    // The record when it has a unique identifier, else null.
    pf::Ref<QVAccount> identifiedRecord() const;

    pf::Ref<QVAccount> _platformStoreAccount;
};
