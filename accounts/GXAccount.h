#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyedArchiver.h"
#include "ui/lists/GXMenuItemAccountNaming.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

class GXAccountManager;
class GXAccountType;
namespace pf {
struct KeychainQuery;
}

inline constexpr const char* GXAccountDirtyNotification = "GXAccountDirtyNotification";

// Metadata keys (kept in the keychain item).
inline constexpr const char* GXAccountHasEverAuthenticated = "GXAccountHasEverAuthenticated";
inline constexpr const char* GXAccountHasResolutionError = "GXAccountHasResolutionError";
inline constexpr const char* GXAccountAccountNameEditable = "GXAccountAccountNameEditable";
// Session keys (this run only).
inline constexpr const char* GXAccountAuthenticationAccountOptionsPreviouslySet =
    "GXAccountAuthenticationAccountOptionsPreviouslySet";
inline constexpr const char* GXAccountAuthenticationError = "GXAccountAuthenticationError";

// The box's record of one user's identity at one service. The record (name, GUID, type, flags) is
// archived into the account's file; everything secret, and the lasting metadata, goes into one
// keychain item found by the GUID. Every archiving of the account writes that item as well.
//
// The account is its own recursive lock, so any thread may read or change it.
class GXAccount : public pf::Object, public pf::KeyedCoding, public GXMenuItemAccountNaming {
public:
    static constexpr const char* kArchiveClassName = "GXAccount";
    static int32_t _currentVersion() { return 1; }

    // initWithAccountName:
    explicit GXAccount(std::string accountName);
    // initWithCoder: the record's keys only; finishDecoding() then reads the keychain item.
    explicit GXAccount(pf::KeyedUnarchiver& coder);
    // Reads the keychain item once the object is whole (so that subclasses take their secrets
    // back); the account class's decoding factory calls it.
    void finishDecoding();

    // pf::KeyedCoding: writes the record and, as a side effect, the keychain item.
    std::string classNameForArchiver() const override { return kArchiveClassName; }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;

    // The unknown type when none is set.
    virtual pf::Ref<GXAccountType> type() const;
    void setType(pf::Ref<GXAccountType> type);
    // Also what an account's menu row shows.
    std::string accountName() const override;
    void setAccountName(std::string accountName);

    // None of these marks the account dirty. A null value removes the key.
    virtual pf::Value metadataValueForKey(std::string_view key) const;
    virtual void setMetadataValueForKey(pf::Value value, std::string_view key);
    pf::Value sessionValueForKey(std::string_view key) const;
    void setSessionValueForKey(pf::Value value, std::string_view key);

    virtual bool isAuthenticated() const { return false; }
    // Asks the account manager to save the account.
    void markAsDirty();
    // Called by the manager that loaded the account from disk, once it manages it.
    virtual void awakeFromLoad(GXAccountManager& manager) { (void)manager; }

    virtual bool accountOptionsSet() const;
    void markAccountOptionsAsSet();
    void resetAccountOptions();
    void resetSession();

    // A flag, not a counting lock.
    void acquireAuthenticatorLock();
    void releaseAuthenticatorLock();
    bool lockedForAuthenticator() const;

    virtual bool isValid() const { return true; }
    // Deletes the keychain item(s) of the account; the manager removes the file.
    virtual void willBeDeleted();

    std::string _assignedGUID() const;
    bool _isSystemAccount() const;
    int32_t version() const { return _version(); }

protected:
    GXAccount(std::string accountName, int32_t currentVersion);
    ~GXAccount() override;

    virtual std::optional<std::string> _keychainAccessGroup() const { return std::nullopt; }
    virtual int32_t _version() const;
    virtual void _setVersion(int32_t version);
    // Adds the subclass's secrets to the dictionary that becomes the keychain value.
    virtual void _writeProtectedInfo(pf::Value& info) const {}
    // Takes them back from the decoded dictionary (null when there is none).
    virtual void _readProtectedInfo(const pf::Value& info) {}
    // Identity: the keychain layer encrypts its file at rest, so the value is kept as given.
    virtual std::optional<std::string> _encryptPassword(const std::optional<std::string>& password) const {
        return password;
    }
    virtual std::optional<std::string> _decryptPassword(const std::optional<std::string>& stored) const {
        return stored;
    }
    virtual void _resetSession();
    virtual pf::KeychainQuery _accountQuery() const;

    std::recursive_mutex& accountLock() const { return _lock; }

private:
    void writeKeychainItem(const pf::Bytes& value) const;

    mutable std::recursive_mutex _lock;
    int32_t _versionNumber = 0;
    std::string _guid;
    std::string _accountName;
    bool _accountOptionsSet = false;
    bool _isSystem = false;
    pf::Value _metadata = pf::Value::dictionary();
    pf::Value _session;  // null until the first write
    pf::Ref<GXAccountType> _accountType;
    bool _lockedForAuthenticator = false;
    // Set when the item could not be read for a reason other than its absence: writing it then
    // would replace secrets this run never saw.
    bool _keychainWritesSuspended = false;
};
