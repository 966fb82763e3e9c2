#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>

namespace pf {

// Data classes the cloud photo service asks an account about.
inline constexpr const char* kSystemAccountDataclassMediaStream = "com.zelto.Dataclass.MediaStream";
inline constexpr const char* kSystemAccountDataclassContent = "com.zelto.Dataclass.Content";
inline constexpr const char* kSystemAccountDataclassSharedStreams = "com.zelto.Dataclass.SharedStreams";

// The type of the cloud service's accounts.
inline constexpr const char* kSystemAccountTypeCloud = "com.zelto.account.cloud";

// One account record of the system account store: the person it belongs to, and per data class
// whether it is provisioned and its properties ("url", "apsEnv"). The authentication token lives
// in the keychain, never in the record; a credential made from a password stays in memory until
// the service has answered for it. Sign-in changes a record while other threads read it: every
// field is read and written under the store's record lock.
class SystemAccount final : public Object {
public:
    SystemAccount(std::string personID, std::string firstName, std::string lastName, std::string primaryEmail,
                  Value dataclassProperties);
    // A new account of `accountType`, not yet known to the service (no person identifier).
    SystemAccount(std::string accountType, std::string username);

    std::string accountType() const;
    std::string personID() const;
    std::string firstName() const;
    std::string lastName() const;
    std::string primaryEmail() const;
    bool isPrimaryEmailVerified() const;
    std::string username() const;

    // The token from the keychain; nullopt when none is stored.
    std::optional<std::string> authenticationToken() const;

    // A dictionary; null when the data class is not provisioned.
    Value propertiesForDataclass(const std::string& dataclass) const;
    bool isProvisionedForDataclass(const std::string& dataclass) const;
    // The data class's "url" string; "" when it has none.
    std::string urlForDataclass(const std::string& dataclass) const;

    // The password the next registration or update sends; cleared once the service took it.
    void setCredentialWithPassword(std::optional<std::string> password);
    std::optional<std::string> credentialPassword() const;
    bool isPrimary() const;
    void setPrimary(bool primary);
    bool isAuthenticated() const;
    void setAuthenticated(bool authenticated);

    // The service's answer about the account: identity, e-mail, data classes.
    void _applyServiceAnswer(const Value& answer);

    // What the store keeps of the record across a restart (no password, no token), and back; a
    // dictionary without a person identifier or a user name makes no record.
    Value keptRecord() const;
    static Ref<SystemAccount> accountWithKeptRecord(const Value& record);

    std::string description() const override;

private:
    ~SystemAccount() override = default;

    std::string _accountType;
    std::string _personID;
    std::string _firstName;
    std::string _lastName;
    std::string _primaryEmail;
    bool _primaryEmailVerified = true;
    std::string _username;
    Value _dataclasses;  // data class -> properties dictionary
    std::optional<std::string> _password;
    bool _primary = false;
    bool _authenticated = false;
};

}  // namespace pf
