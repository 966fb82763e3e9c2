#pragma once

#include "platform/base/Date.h"
#include "platform/base/Forward.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

inline constexpr const char* PFKeychainErrorDomain = "PFKeychainErrorDomain";
inline constexpr int64_t kPFKeychainItemNotFoundError = 1;
inline constexpr int64_t kPFKeychainDuplicateItemError = 2;
// The keychain file or its key does not decrypt or does not parse: tampered or damaged. The file
// is left as it is and every operation answers this until it is dealt with.
inline constexpr int64_t kPFKeychainCorruptError = 3;
inline constexpr int64_t kPFKeychainParameterError = 4;

// Attribute keys with a meaning of their own (any other string key may be used as well).
inline constexpr const char* kPFKeychainGenericAttribute = "generic";          // data
inline constexpr const char* kPFKeychainAccessGroupAttribute = "accessGroup";  // string
inline constexpr const char* kPFKeychainLabelAttribute = "label";              // string
// Keys of the dictionary form of an item.
inline constexpr const char* kPFKeychainServiceKey = "service";
inline constexpr const char* kPFKeychainAccountKey = "account";
inline constexpr const char* kPFKeychainDataKey = "data";
inline constexpr const char* kPFKeychainCreationDateKey = "creationDate";
inline constexpr const char* kPFKeychainModificationDateKey = "modificationDate";

// One generic-password item. Service, account and the access-group attribute together name it:
// no two items share all three.
struct KeychainItem {
    std::string service;
    std::string account;
    Bytes secret;
    Value attributes = Value::dictionary();  // property-list values
    Date creationDate;
    Date modificationDate;
};

// Which items an operation touches: every field given must match, and every entry of
// `attributes` must equal the item's attribute of that key.
struct KeychainQuery {
    std::optional<std::string> service;
    std::optional<std::string> account;
    Value attributes = Value::dictionary();
};

// The box's store of secrets: generic-password items kept in one file, encrypted with
// AES-256-GCM under a key of the box's own (a 0600 file beside it, made on first use). Every
// operation reads the file afresh under a lock and writes it atomically, so several processes can
// share it. A secret never appears in a log, a description or an error. Thread-safe.
class Keychain final : public Object {
public:
    // The box's keychain under boxPath("/var/db/keychain") (of the root in force at the call).
    static Ref<Keychain> sharedInstance();
    Keychain(std::string itemsPath, std::string keyPath);

    [[nodiscard]] bool addItem(const KeychainItem& item, Ref<Error>* error = nullptr);
    // The first matching item; none gives kPFKeychainItemNotFoundError.
    [[nodiscard]] std::optional<KeychainItem> findItem(const KeychainQuery& query,
                                                       Ref<Error>* error = nullptr);
    // Every matching item; none gives an empty list and kPFKeychainItemNotFoundError.
    [[nodiscard]] std::optional<std::vector<KeychainItem>> findItems(const KeychainQuery& query,
                                                                     Ref<Error>* error = nullptr);
    // Replaces the secret (when given) and sets the attributes (a null value removes one) of
    // every matching item.
    [[nodiscard]] bool updateItems(const KeychainQuery& query, const std::optional<Bytes>& secret,
                                   const Value& attributesToSet, Ref<Error>* error = nullptr);
    [[nodiscard]] bool deleteItems(const KeychainQuery& query, Ref<Error>* error = nullptr);

    // The dictionary form (attributes, service, account, data, dates), e.g. to preserve items
    // across a file-system upgrade, and back.
    static Value dictionaryFromItem(const KeychainItem& item);
    static std::optional<KeychainItem> itemFromDictionary(const Value& dictionary,
                                                          Ref<Error>* error = nullptr);

    // Tests only: makes the Nth find (1 = the next, of any keychain) fail with EIO; 0 turns the
    // fault off.
    static void setFindFaultForTesting(int nthCall);

    const std::string& path() const { return _itemsPath; }
    // The file of the key that encrypts the items.
    const std::string& keyPath() const { return _keyPath; }
    std::string description() const override;

private:
    ~Keychain() override;

    // Runs `body` on the stored items with the process mutex and the file lock held; false when
    // the lock or the load fails, else what `body` answers.
    bool withLockedItems(Ref<Error>* error,
                         const std::function<bool(std::vector<KeychainItem>&)>& body);
    bool load(std::vector<KeychainItem>& items, Ref<Error>* error);
    bool store(const std::vector<KeychainItem>& items, Ref<Error>* error);
    bool key(Bytes& key, bool create, Ref<Error>* error);

    std::mutex _mutex;
    const std::string _itemsPath;
    const std::string _keyPath;
};

}  // namespace pf
