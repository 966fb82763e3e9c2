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

// One account record of the system account store: the person it belongs to, and per data class
// whether it is provisioned and its properties ("url", "apsEnv"). The authentication token lives
// in the keychain, never in the record. Immutable once made.
class SystemAccount final : public Object {
public:
    SystemAccount(std::string personID, std::string firstName, std::string lastName, std::string primaryEmail,
                  Value dataclassProperties)
        : _personID(std::move(personID)), _firstName(std::move(firstName)), _lastName(std::move(lastName)),
          _primaryEmail(std::move(primaryEmail)), _dataclasses(std::move(dataclassProperties)) {}

    const std::string& personID() const { return _personID; }
    const std::string& firstName() const { return _firstName; }
    const std::string& lastName() const { return _lastName; }
    const std::string& primaryEmail() const { return _primaryEmail; }

    // The token from the keychain; nullopt when none is stored.
    std::optional<std::string> authenticationToken() const;

    // A dictionary; null when the data class is not provisioned.
    Value propertiesForDataclass(const std::string& dataclass) const;
    bool isProvisionedForDataclass(const std::string& dataclass) const;
    // The data class's "url" string; "" when it has none.
    std::string urlForDataclass(const std::string& dataclass) const;

    std::string description() const override { return "SystemAccount " + _personID; }

private:
    ~SystemAccount() override = default;

    const std::string _personID;
    const std::string _firstName;
    const std::string _lastName;
    const std::string _primaryEmail;
    const Value _dataclasses;  // data class -> properties dictionary
};

}  // namespace pf
