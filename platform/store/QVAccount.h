#pragma once

#include "platform/base/Date.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>

// A store account record. The password is never kept in the record itself: it lives in a keychain
// item of its own (service "com.zelto.vimmera.store-password", account the unique identifier),
// so a record without a unique identifier has none. "accountName" can be read by key, so a
// binding can follow "activeAccount.accountName" of the account manager.
class QVAccount final : public pf::Object, public pf::KeyValueObserving {
public:
    QVAccount(std::string accountName, int64_t uniqueIdentifier);

    const std::string& accountName() const { return _accountName; }
    // The store's person identifier (the "X-Dsid" of requests); 0 before the first sign-in.
    int64_t uniqueIdentifier() const { return _uniqueIdentifier.load(); }
    void setUniqueIdentifier(int64_t identifier);

    bool isPasswordSet() const { return _passwordSet.load(); }
    // Clearing it (a sign-out) also forgets the stored password.
    void setPasswordSet(bool set);
    // The stored password; none without a unique identifier or when none is stored.
    std::optional<std::string> password() const;
    // Stores it in the keychain item; none or "" removes the item. Nothing without a unique
    // identifier. False when the keychain refused.
    bool setPassword(const std::optional<std::string>& password);
    // Purchases go through without the password being typed again.
    bool isOneClickEnabled() const { return _oneClick.load(); }
    void setOneClickEnabled(bool enabled);
    // True from a sign-in of this run until the record stops being the active one.
    bool isStrongTokenValid() const { return _strongToken.load(); }
    void setStrongTokenValid(bool valid) { _strongToken.store(valid); }
    bool isLumoraMatchEnabled() const { return _matchEnabled.load(); }
    void setLumoraMatchEnabled(bool enabled);
    bool hasOptedInToLumoraRadio() const { return _radioOptIn.load(); }
    void setHasOptedInToLumoraRadio(bool optedIn);
    pf::Date lastAuthenticationDate() const;
    void setLastAuthenticationDate(pf::Date date);
    // The store front the account last signed in to ("143441-1,29"); none until set.
    std::optional<std::string> storeFrontIdentifier() const;
    void setStoreFrontIdentifier(std::optional<std::string> identifier);

    // What the store's sign-in answer told of the holder; each part absent when it named none.
    struct Profile {
        std::optional<std::string> firstName;
        std::optional<std::string> lastName;
        std::optional<std::string> creditsString;  // the store credit, as the store writes it
        std::optional<int64_t> scope;               // 0 the production store, 1 the sandbox
    };
    Profile profile() const;
    void setProfile(Profile profile);

    // The privacy notices the holder acknowledged, by the identifier of what showed them: the
    // record that goes with the account from box to box.
    bool isPrivacyAcknowledgedForIdentifier(const std::string& identifier) const;
    void setPrivacyAcknowledgedForIdentifier(bool acknowledged, const std::string& identifier);
    std::set<std::string> privacyAcknowledgedIdentifiers() const;

    // Called after each change of what the record keeps (not the strong token, which lasts one
    // run, nor the password, which is the keychain's), on the changing thread with no lock of the
    // record held: the account store that keeps the record writes it out. One handler at a time.
    void setChangeHandler(std::function<void()> handler);

    pf::Value valueForKey(const std::string& key) const override;

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    // The account name is kept out: descriptions reach logs.
    std::string description() const override;

private:
    ~QVAccount() override = default;
    void noteChanged();
    const std::string _accountName;
    std::atomic<int64_t> _uniqueIdentifier;
    std::atomic<bool> _passwordSet{false};
    std::atomic<bool> _matchEnabled{false};
    std::atomic<bool> _radioOptIn{false};
    std::atomic<bool> _oneClick{false};
    std::atomic<bool> _strongToken{false};
    mutable std::mutex _mutex;
    pf::Date _lastAuthentication;
    std::optional<std::string> _storeFrontIdentifier;
    Profile _profile;
    std::set<std::string> _privacyAcknowledged;
    std::function<void()> _changeHandler;
};
