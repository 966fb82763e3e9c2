#include "accounts/GXAccountManager.h"

#include "platform/store/QVAccountStore.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/UUID.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVAccountStore.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr const char* kPrefsFileName = "prefs";
constexpr const char* kAccountFileExtension = ".acct";
// The data folder is the box's own, but its contents are still files read back from disk: the
// walk is kept to a sane depth and number of files.
constexpr int kMaximumFolderDepth = 8;
constexpr size_t kMaximumAccountFiles = 4096;

void flushPreferences() {
    // The preference domains are flushed as a courtesy; a failure there is reported by the store.
    (void)pf::PreferenceStore::sharedInstance()->synchronizeAll();
}

// The file's bytes when it is a regular file no larger than an archive may be.
std::optional<pf::Bytes> readArchiveFile(const std::string& path, pf::Ref<pf::Error>* error) {
    auto attributes = pf::attributesOfItem(path, error);
    if (!attributes) return std::nullopt;
    if (!attributes->isRegularFile || attributes->size > pf::kPFKeyedArchiveMaximumLength) {
        pf::setError(error, pf::Error::posix(attributes->isRegularFile ? EFBIG : EINVAL, path));
        return std::nullopt;
    }
    return pf::readFile(path, error);
}

bool isCanonicalGUID(const std::string& guid) {
    auto uuid = pf::UUID::fromString(guid);
    return uuid && uuid->UUIDString() == guid;
}

}  // namespace

GXAccountManager::GXAccountManager(SingletonKey) : GXAccountManager(IndependentInstance()) {}

GXAccountManager::GXAccountManager(IndependentInstance)
    : _accountPath(ourApplicationSupportPath() + "/ManagedAccts"),
      _dataPath(_accountPath + "/data"),
      _classRegistry(pf::make<pf::KeyedArchiveClassRegistry>()) {
    // Account files name the user's services; they stay the box user's own.
    (void)pf::createDirectory(_dataPath, true, nullptr, 0700);  // a failing write reports later
    _classRegistry->setClassForClassName("KRXFlickrManagedAccount", "VQFlickrManagedAccount");
}

GXAccountManager::~GXAccountManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void GXAccountManager::setupAccounts() {
    std::lock_guard lock(_lock);
    registerNamedClassesForDecoding();
    _load();
}

void GXAccountManager::_load() {
    const std::string prefsPath = _accountPath + "/" + kPrefsFileName;
    pf::Ref<pf::Error> error;
    auto prefs = readArchiveFile(prefsPath, &error);
    if (!prefs && !pf::isNoSuchFileError(error.get())) {
        _KRXForceLog(5, "GXLog", "Unable to read preferredAccounts at %@ due to exception: %@", prefsPath, error);
    } else if (prefs && !prefs->empty()) {
        pf::Value decoded = pf::KeyedUnarchiver::unarchiveDictionaryWithData(*prefs, &error);
        if (decoded.isNull()) {
            _KRXForceLog(5, "GXLog", "Unable to read preferredAccounts at %@ due to exception: %@",
                         prefsPath, error);
        } else {
            pf::Value table = pf::Value::dictionary();
            for (const auto& [type, guid] : decoded.dictionaryValue())
                if (guid.isString()) table.setObjectForKey(guid, pf::lowercase(type));
            _preferredAccounts = table;
        }
    }

    std::vector<std::string> files;
    collectAccountFiles(_dataPath, 0, files);
    std::vector<pf::Ref<GXAccount>> loaded;
    for (const auto& path : files)
        if (auto account = _loadAccountFromFilePath(path)) loaded.push_back(account);
    for (const auto& account : _accounts)
        pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXAccountDirtyNotification,
                                                                          account.get());
    _accounts.clear();
    adoptLoadedAccounts(loaded);
}

void GXAccountManager::collectAccountFiles(const std::string& folder, int depth,
                                           std::vector<std::string>& files) {
    auto entries = pf::contentsOfDirectory(folder);
    if (!entries) return;
    for (const auto& name : *entries) {
        if (files.size() >= kMaximumAccountFiles) return;
        const std::string path = folder + "/" + name;
        auto attributes = pf::attributesOfItem(path);
        if (!attributes || attributes->isSymbolicLink) continue;
        if (attributes->isDirectory) {
            if (depth < kMaximumFolderDepth) collectAccountFiles(path, depth + 1, files);
        } else if (attributes->isRegularFile && pf::hasSuffix(name, kAccountFileExtension)) {
            files.push_back(path);
        }
    }
}

pf::Ref<GXAccount> GXAccountManager::_loadAccountFromFilePath(const std::string& path) {
    pf::Ref<pf::Error> error;
    auto data = readArchiveFile(path, &error);
    if (!data || data->empty()) return nullptr;
    auto account = decodeAccount(*data, path, &error);
    if (!error) return account;
    // A record of a class not registered yet (a channel's, registered when its merchant comes)
    // is kept as it stands and read once its class is there; only other failures are unreadable.
    if (error->code() == pf::kPFKeyedArchiveUnknownClassError)
        _KRXLog(5, "GXLog", "Account at %@ waits for its class: %@", path, error);
    else
        _KRXForceLog(5, "GXLog", "Unable to read account at %@ due to exception: %@", path, error);
    _pendingAccounts.push_back(std::move(*data));
    return account;
}

pf::Ref<GXAccount> GXAccountManager::decodeAccount(const pf::Bytes& data, const std::string& origin,
                                                   pf::Ref<pf::Error>* error) {
    pf::Ref<pf::Object> object = pf::KeyedUnarchiver::unarchiveObjectWithData(data, *_classRegistry, error);
    auto account = pf::dynamicCast<GXAccount>(object);
    if (!account) return nullptr;
    // The GUID names the account's file: anything but the canonical form could name another one.
    if (!isCanonicalGUID(account->_assignedGUID())) {
        _KRXForceLog(5, "GXLog", "GXAccountManager: skipped the account record at %@: its GUID is not canonical",
                     origin);
        return nullptr;
    }
    return account;
}

void GXAccountManager::adoptLoadedAccounts(const std::vector<pf::Ref<GXAccount>>& loaded) {
    for (const auto& account : loaded) {
        if (account->isValid() && !account->_isSystemAccount())
            pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
                this, &GXAccountManager::_accountDirty, GXAccountDirtyNotification, account.get());
        _accounts.push_back(account);
    }
    for (const auto& account : loaded) {
        account->awakeFromLoad(*this);
        if (!account->isValid()) removeAccount(account.get());
    }
}

namespace {

struct AccountClassTable {
    std::mutex lock;
    std::map<std::string, GXAccountClass, std::less<>> classes;
};

AccountClassTable& accountClassTable() {
    static AccountClassTable& table = *new AccountClassTable();
    return table;
}

}  // namespace

void GXAccountManager::registerAccountClassName(const std::string& name, GXAccountClass accountClass) {
    AccountClassTable& table = accountClassTable();
    std::lock_guard lock(table.lock);
    table.classes.insert_or_assign(name, std::move(accountClass));
}

void GXAccountManager::registerNamedClassesForDecoding() {
    AccountClassTable& table = accountClassTable();
    std::lock_guard lock(table.lock);
    for (const auto& [name, accountClass] : table.classes)
        if (!accountClass.name.empty() && accountClass.makeWithCoder && !_classRegistry->isClassRegistered(accountClass.name))
            _classRegistry->registerClass(accountClass.archiveClass());
}

void GXAccountManager::registerClassNamedForType(const std::string& className, const std::string& typeString) {
    std::optional<GXAccountClass> accountClass;
    {
        AccountClassTable& table = accountClassTable();
        std::lock_guard lock(table.lock);
        auto row = table.classes.find(className);
        if (row != table.classes.end()) accountClass = row->second;
    }
    if (!accountClass) {
        _KRXLog(6, kKRXSystemLog, "account class %@: no class", className);
        return;
    }
    registerClassForType(*accountClass, GXAccountType::initWithString(typeString).get());
}

void GXAccountManager::openPlatformAccountStore() { (void)QVAccountStore::defaultStore(); }

void GXAccountManager::registerClassForType(const GXAccountClass& accountClass, GXAccountType* type) {
    if (!type || accountClass.name.empty() || !accountClass.makeWithAccountName ||
        !accountClass.makeWithCoder)
        return;
    std::lock_guard lock(_accountTypesLock);
    _accountTypes.insert_or_assign(type->typeString(), accountClass);
    _classRegistry->registerClass(accountClass.archiveClass());
}

void GXAccountManager::evaluatePendingAccounts() {
    std::lock_guard lock(_lock);
    if (_pendingAccounts.empty()) return;
    std::vector<pf::Bytes> stillPending;
    std::vector<pf::Ref<GXAccount>> decoded;
    for (auto& data : _pendingAccounts) {
        pf::Ref<pf::Error> error;
        auto account = decodeAccount(data, "a pending record", &error);
        if (error) {
            stillPending.push_back(std::move(data));
            continue;
        }
        if (account) decoded.push_back(account);
    }
    _pendingAccounts = std::move(stillPending);
    adoptLoadedAccounts(decoded);
}

size_t GXAccountManager::pendingAccountCount() const {
    std::lock_guard lock(_lock);
    return _pendingAccounts.size();
}

pf::Ref<GXAccount> GXAccountManager::preferredAccountLocked(GXAccountType* type) const {
    if (!type) return nullptr;
    const pf::Value& guid = _preferredAccounts[pf::lowercase(type->typeString())];
    if (!guid.isString()) return nullptr;
    for (const auto& account : _accounts)
        if (account->type().get() == type && account->_assignedGUID() == guid.stringValue()) return account;
    return nullptr;
}

pf::Ref<GXAccount> GXAccountManager::preferredAccountForType(GXAccountType* type) {
    std::lock_guard lock(_lock);
    return preferredAccountLocked(type);
}

void GXAccountManager::clearPreferredAccountForType(GXAccountType* type) {
    std::lock_guard lock(_lock);
    pf::Ref<GXAccount> former = preferredAccountLocked(type);
    if (!former) return;
    _preferredAccounts.removeObjectForKey(pf::lowercase(type->typeString()));
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPreferredAccountRemoved, former.get());
    _savePrefs();
}

void GXAccountManager::markAsPreferredAccount(GXAccount* account) {
    markAsPreferredAccountSilently(account, false);
}

void GXAccountManager::markAsPreferredAccountSilently(GXAccount* account, bool silently) {
    if (!account) return;
    pf::Ref<GXAccount> protectedAccount(account);
    pf::Ref<GXAccountType> type = account->type();
    if (type == GXAccountType::unknown()) return;
    std::lock_guard lock(_lock);
    manageAccount(account);
    pf::Ref<GXAccount> former = preferredAccountLocked(type.get());
    if (former.get() == account) return;
    _preferredAccounts.setObjectForKey(account->_assignedGUID(), pf::lowercase(type->typeString()));
    auto center = pf::NotificationCenter::defaultCenter();
    if (!silently && former) center->postNotificationNameObject(GXPreferredAccountRemoved, former.get());
    _savePrefs();
    if (!silently) center->postNotificationNameObject(GXPreferredEstablished, account);
}

pf::Ref<GXAccount> GXAccountManager::accountWithNameOfType(const std::string& name, GXAccountType* type) {
    return accountWithNameOfTypeCreate(name, type, false);
}

pf::Ref<GXAccount> GXAccountManager::accountWithNameOfTypeCreate(const std::string& name,
                                                                 GXAccountType* type, bool create) {
    if (!type) return nullptr;
    {
        std::lock_guard lock(_lock);
        for (const auto& account : _accounts)
            if (account->type().get() == type && account->accountName() == name) return account;
    }
    if (!create) return nullptr;
    std::optional<GXAccountClass> accountClass;
    {
        std::lock_guard lock(_accountTypesLock);
        auto found = _accountTypes.find(type->typeString());
        if (found == _accountTypes.end()) return nullptr;
        accountClass = found->second;
    }
    pf::Ref<GXAccount> account = accountClass->makeWithAccountName(name);
    if (account) account->setType(pf::Ref<GXAccountType>(type));
    return account;
}

std::vector<pf::Ref<GXAccount>> GXAccountManager::allAccounts() const {
    std::lock_guard lock(_lock);
    return _accounts;
}

std::vector<pf::Ref<GXAccount>> GXAccountManager::accountsOfType(GXAccountType* type) const {
    std::lock_guard lock(_lock);
    std::vector<pf::Ref<GXAccount>> matching;
    for (const auto& account : _accounts)
        if (account->type().get() == type) matching.push_back(account);
    return matching;
}

bool GXAccountManager::isAccountManaged(GXAccount* account) const {
    std::lock_guard lock(_lock);
    return std::any_of(_accounts.begin(), _accounts.end(),
                       [account](const pf::Ref<GXAccount>& managed) { return managed.get() == account; });
}

void GXAccountManager::manageAccount(GXAccount* account) {
    if (!account) return;
    std::lock_guard lock(_lock);
    if (isAccountManaged(account)) return;
    _accounts.push_back(pf::Ref<GXAccount>(account));
    _saveAccount(account);
    if (!account->_isSystemAccount())
        pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GXAccountManager::_accountDirty, GXAccountDirtyNotification, account);
}

void GXAccountManager::removeAccount(GXAccount* account) {
    if (!account || account->_isSystemAccount()) return;
    pf::Ref<GXAccount> protectedAccount(account);
    std::lock_guard lock(_lock);
    auto position = std::find_if(_accounts.begin(), _accounts.end(),
                                 [account](const pf::Ref<GXAccount>& managed) { return managed.get() == account; });
    if (position == _accounts.end()) return;
    pf::Ref<GXAccountType> type = account->type();
    if (preferredAccountLocked(type.get()).get() == account) {
        _preferredAccounts.removeObjectForKey(pf::lowercase(type->typeString()));
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXPreferredAccountRemoved, account);
        _savePrefs();
    }
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, GXAccountDirtyNotification, account);
    _accounts.erase(position);
    _deleteAccount(account);
}

void GXAccountManager::_deleteAccount(GXAccount* account) {
    account->willBeDeleted();
    std::string path = fileForAccount(*account);
    if (!path.empty() && pf::removeItem(path)) flushPreferences();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountRemoved, account);
}

std::string GXAccountManager::fileForAccount(const GXAccount& account) const {
    const std::string guid = account._assignedGUID();
    if (!isCanonicalGUID(guid)) return {};
    return pf::childPath(_dataPath, guid + kAccountFileExtension);
}

void GXAccountManager::_saveAccount(GXAccount* account) { _saveAccountFlushDiskImmediately(account, true); }

void GXAccountManager::_saveAccountFlushDiskImmediately(GXAccount* account, bool flush) {
    if (!account || account->_isSystemAccount()) return;
    std::lock_guard lock(_lock);
    const std::string path = fileForAccount(*account);
    if (path.empty()) {
        _KRXForceLog(5, "GXLog", "GXAccountManager: not saving an account whose GUID is not canonical");
        return;
    }
    pf::Ref<pf::Error> error;
    auto data = pf::KeyedArchiver::archivedDataWithRootObject(*account, &error);
    if (!data) {
        _KRXForceLog(5, "GXLog", "GXAccountManager: could not archive account %@: %@",
                     account->_assignedGUID(), error);
        return;
    }
    if (!pf::writeFileAtomically(path, *data, &error, 0600)) {
        _KRXForceLog(5, "GXLog", "GXAccountManager: could not write %@: %@", path, error);
        return;
    }
    if (flush) flushPreferences();
}

void GXAccountManager::_savePrefs() {
    std::lock_guard lock(_lock);
    const std::string path = _accountPath + "/" + kPrefsFileName;
    pf::Ref<pf::Error> error;
    auto data = pf::KeyedArchiver::archivedDataWithRootDictionary(_preferredAccounts, &error);
    if (!data || !pf::writeFileAtomically(path, *data, &error, 0600)) {
        _KRXForceLog(5, "GXLog", "GXAccountManager: could not write %@: %@", path, error);
        return;
    }
    flushPreferences();
}

void GXAccountManager::_accountDirty(pf::Notification* notification) {
    if (auto* account = pf::dynamicCast<GXAccount>(notification->object())) _saveAccount(account);
}

void GXAccountManager::addPathsToSaveTo(std::set<std::string>& paths) {
    paths.insert(_accountPath + "/" + kPrefsFileName);
    pf::Ref<pf::Error> error;
    auto entries = pf::contentsOfDirectory(_dataPath, &error);
    if (!entries) {
        _KRXForceLog(5, "GXLog", "ERROR: FSU: Failed to get acct paths: %@", error);
        return;
    }
    for (const auto& name : *entries) {
        if (!pf::hasSuffix(name, kAccountFileExtension)) continue;
        const std::string path = _dataPath + "/" + name;
        auto attributes = pf::attributesOfItem(path);
        if (attributes && !attributes->isDirectory) paths.insert(path);
    }
}
