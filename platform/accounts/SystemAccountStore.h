#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

class SystemAccount;

// The read side of the box's system account store: the account record of a person identifier.
// Sign-in adds accounts later; until then only the test hook does. Thread-safe.
class SystemAccountStore final : public Object {
public:
    static Ref<SystemAccountStore> sharedInstance();

    SystemAccountStore() = default;

    // Null when the store holds no account for the person.
    Ref<SystemAccount> accountForPersonID(const std::string& personID) const;

    // Tests: adds (or replaces) an account; `dataclassProperties` maps data classes to their
    // properties dictionaries; a token, when given, goes to the keychain.
    Ref<SystemAccount> addAccountForTesting(const std::string& personID, const std::string& firstName,
                                            const std::string& lastName, const std::string& primaryEmail,
                                            const Value& dataclassProperties,
                                            const std::optional<std::string>& authenticationToken);
    void removeAllAccountsForTesting();

    // The keychain item names of a person's token.
    static constexpr const char* kTokenService = "com.zelto.vimmera.account-token";

private:
    ~SystemAccountStore() override = default;

    mutable std::mutex _mutex;
    std::map<std::string, Ref<SystemAccount>> _accounts;
};

}  // namespace pf
