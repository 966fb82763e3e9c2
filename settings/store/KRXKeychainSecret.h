#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KRXPreferences;

// One secret the settings keep: the keychain's generic-password item of a service and an
// account, its data the secret in UTF-8. Earlier releases kept some secrets as strings in a
// preference domain; the first read that finds no item moves such a string into the keychain.
class KRXKeychainSecret {
public:
    KRXKeychainSecret(std::string service, std::string account);

    // The stored secret, or nullopt when there is none or the keychain cannot be read (logged
    // with the error's code).
    std::optional<std::string> secret() const;
    // Replaces the item; nullopt or "" deletes it. False when the keychain refuses.
    [[nodiscard]] bool setSecret(const std::optional<std::string>& secret) const;

    // secret(), but when no item exists the first string found under `legacyKeys` of
    // `preferences` becomes the item, and every one of those keys is removed once it is stored.
    std::optional<std::string> secretMovingLegacyKeys(KRXPreferences& preferences,
                                                      const std::vector<std::string_view>& legacyKeys) const;

private:
    // nullopt with *missing set when no item exists.
    std::optional<std::string> read(bool* missing) const;

    const std::string _service;
    const std::string _account;
};
