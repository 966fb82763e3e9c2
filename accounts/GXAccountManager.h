#pragma once

#include "accounts/GXAccountClass.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"
#include "ui/textentry/KRXSettingsSaver.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class GXAccount;
class GXAccountType;
namespace pf {
class KeyedArchiveClassRegistry;
class Notification;
}

inline constexpr const char* GXPreferredEstablished = "GXPreferredEstablished";
inline constexpr const char* GXPreferredAccountRemoved = "GXPreferredAccountRemoved";
inline constexpr const char* GXAccountRemoved = "GXAccountRemoved";

// The process-wide store of accounts: the managed accounts in memory, one file per account in
// "ManagedAccts/data" (the secrets go to the keychain through the account itself), the table of
// preferred accounts by type in "ManagedAccts/prefs", and the account class of each type. An
// account is saved whenever it says it changed. Any thread; one recursive lock.
class GXAccountManager final : public GXSingleton<GXAccountManager>, public KRXSettingsSaver {
public:
    explicit GXAccountManager(SingletonKey);
    // Tests only: a manager of its own over the current box root (a second one plays a restart).
    struct IndependentInstance {};
    explicit GXAccountManager(IndependentInstance);

    // Loads the preferred table and every account file; the shell registers the classes first.
    // Every class of the process-wide table (`registerAccountClassName`) is readable from then
    // on, so the records of classes the program ships load with the others, whatever type they
    // are bound to later.
    void setupAccounts();
    // Maps the type's string to the class and makes the class's records decodable.
    void registerClassForType(const GXAccountClass& accountClass, GXAccountType* type);
    // The account classes start-up may register by name (the process-wide table).
    static void registerAccountClassName(const std::string& name, GXAccountClass accountClass);
    // The class of that name for the type; a name without a row is logged and skipped.
    void registerClassNamedForType(const std::string& className, const std::string& typeString);
    // Opens the platform's store account records ahead of the first sign-in.
    void openPlatformAccountStore();
    // Retries the records whose class was not registered when they were read.
    void evaluatePendingAccounts();
    // Old class names of records, mapped to current ones (the shell adds its own before loading).
    pf::KeyedArchiveClassRegistry& classRegistry() { return *_classRegistry; }

    pf::Ref<GXAccount> preferredAccountForType(GXAccountType* type);
    void clearPreferredAccountForType(GXAccountType* type);
    void markAsPreferredAccount(GXAccount* account);
    void markAsPreferredAccountSilently(GXAccount* account, bool silently);

    pf::Ref<GXAccount> accountWithNameOfType(const std::string& name, GXAccountType* type);
    // With `create`, a new, unmanaged account of the type's class when none matches; null when
    // the type has no class.
    pf::Ref<GXAccount> accountWithNameOfTypeCreate(const std::string& name, GXAccountType* type,
                                                   bool create);
    std::vector<pf::Ref<GXAccount>> allAccounts() const;
    std::vector<pf::Ref<GXAccount>> accountsOfType(GXAccountType* type) const;
    bool isAccountManaged(GXAccount* account) const;
    void manageAccount(GXAccount* account);
    void removeAccount(GXAccount* account);

    // KRXSettingsSaver: "prefs" and the account files directly inside the data folder.
    void addPathsToSaveTo(std::set<std::string>& paths) override;

    const std::string& accountPath() const { return _accountPath; }
    const std::string& dataPath() const { return _dataPath; }
    size_t pendingAccountCount() const;

private:
    ~GXAccountManager() override;

    void _load();
    void registerNamedClassesForDecoding();
    void _saveAccount(GXAccount* account);
    void _saveAccountFlushDiskImmediately(GXAccount* account, bool flush);
    void _savePrefs();
    // The account of one file; a record that cannot be decoded yet goes on the pending list.
    pf::Ref<GXAccount> _loadAccountFromFilePath(const std::string& path);
    pf::Ref<GXAccount> decodeAccount(const pf::Bytes& data, const std::string& origin,
                                     pf::Ref<pf::Error>* error);
    void _deleteAccount(GXAccount* account);
    void _accountDirty(pf::Notification* notification);
    // Observes, wakes and checks accounts just read, as a load does.
    void adoptLoadedAccounts(const std::vector<pf::Ref<GXAccount>>& loaded);
    std::string fileForAccount(const GXAccount& account) const;
    pf::Ref<GXAccount> preferredAccountLocked(GXAccountType* type) const;
    void collectAccountFiles(const std::string& folder, int depth, std::vector<std::string>& files);

    mutable std::recursive_mutex _lock;
    std::string _accountPath;
    std::string _dataPath;
    std::vector<pf::Ref<GXAccount>> _accounts;
    mutable std::mutex _accountTypesLock;
    std::map<std::string, GXAccountClass, std::less<>> _accountTypes;
    pf::Value _preferredAccounts = pf::Value::dictionary();
    std::vector<pf::Bytes> _pendingAccounts;
    pf::Ref<pf::KeyedArchiveClassRegistry> _classRegistry;
};
