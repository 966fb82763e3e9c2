#include "platform/store/QVAccountStore.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceDomain.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVAccount.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kAccountsFile = "/var/mobile/Library/Store/accounts.plist";
constexpr const char* kAccountsKey = "accounts";
constexpr const char* kActiveAccountKey = "activeAccount";

constexpr const char* kNameKey = "accountName";
constexpr const char* kIdentifierKey = "uniqueIdentifier";
constexpr const char* kPasswordSetKey = "passwordSet";
constexpr const char* kOneClickKey = "oneClick";
constexpr const char* kMatchKey = "lumoraMatch";
constexpr const char* kRadioOptInKey = "radioOptIn";
constexpr const char* kLastAuthenticationKey = "lastAuthentication";
constexpr const char* kStoreFrontKey = "storeFront";
constexpr const char* kFirstNameKey = "firstName";
constexpr const char* kLastNameKey = "lastName";
constexpr const char* kCreditsKey = "credits";
constexpr const char* kScopeKey = "scope";
constexpr const char* kPrivacyKey = "privacyAcknowledged";

void logProblem(const std::string& message) { _KRXLog(3, kKRXSystemLog, "Store accounts: %@", message); }

void putText(pf::Value& record, const char* key, const std::optional<std::string>& text) {
    if (text) record.setObjectForKey(pf::Value(*text), key);
}

pf::Value recordOf(const QVAccount& account) {
    pf::Value record = pf::Value::dictionary({{kNameKey, account.accountName()},
                                              {kIdentifierKey, account.uniqueIdentifier()},
                                              {kPasswordSetKey, account.isPasswordSet()},
                                              {kOneClickKey, account.isOneClickEnabled()},
                                              {kMatchKey, account.isLumoraMatchEnabled()},
                                              {kRadioOptInKey, account.hasOptedInToLumoraRadio()}});
    pf::Date authenticated = account.lastAuthenticationDate();
    if (authenticated != pf::Date::distantPast()) record.setObjectForKey(pf::Value(authenticated), kLastAuthenticationKey);
    putText(record, kStoreFrontKey, account.storeFrontIdentifier());
    QVAccount::Profile profile = account.profile();
    putText(record, kFirstNameKey, profile.firstName);
    putText(record, kLastNameKey, profile.lastName);
    putText(record, kCreditsKey, profile.creditsString);
    if (profile.scope) record.setObjectForKey(pf::Value(*profile.scope), kScopeKey);
    pf::Value acknowledged = pf::Value::array();
    for (const auto& identifier : account.privacyAcknowledgedIdentifiers()) acknowledged.append(pf::Value(identifier));
    record.setObjectForKey(acknowledged, kPrivacyKey);
    return record;
}

std::optional<std::string> textIn(const pf::Value& record, const char* key) {
    if (!record[key].isString()) return std::nullopt;
    return record[key].stringValue();
}

// The record written by recordOf(), or null with the reason when it is not one.
pf::Ref<QVAccount> accountOf(const pf::Value& record, std::string& reason) {
    if (!record.isDictionary() || !record[kNameKey].isString() || record[kNameKey].stringValue().empty()) {
        reason = "an account without a name";
        return nullptr;
    }
    const pf::Value& identifier = record[kIdentifierKey];
    if (!identifier.isNull() && !identifier.isInteger()) {
        reason = "an account identifier that is no number";
        return nullptr;
    }
    const pf::Value& acknowledged = record[kPrivacyKey];
    if (!acknowledged.isNull() && !acknowledged.isArray()) {
        reason = "privacy acknowledgements that are no list";
        return nullptr;
    }
    auto account = pf::make<QVAccount>(record[kNameKey].stringValue(), identifier.intValue(0));
    // Never set false here: that would delete the password from the keychain.
    if (record[kPasswordSetKey].boolValue()) account->setPasswordSet(true);
    account->setOneClickEnabled(record[kOneClickKey].boolValue());
    account->setLumoraMatchEnabled(record[kMatchKey].boolValue());
    account->setHasOptedInToLumoraRadio(record[kRadioOptInKey].boolValue());
    if (record[kLastAuthenticationKey].isDate()) account->setLastAuthenticationDate(record[kLastAuthenticationKey].dateValue());
    account->setStoreFrontIdentifier(textIn(record, kStoreFrontKey));
    QVAccount::Profile profile;
    profile.firstName = textIn(record, kFirstNameKey);
    profile.lastName = textIn(record, kLastNameKey);
    profile.creditsString = textIn(record, kCreditsKey);
    if (record[kScopeKey].isInteger()) profile.scope = record[kScopeKey].intValue();
    account->setProfile(std::move(profile));
    for (size_t i = 0; i < acknowledged.count(); ++i)
        if (acknowledged[i].isString()) account->setPrivacyAcknowledgedForIdentifier(true, acknowledged[i].stringValue());
    return account;
}

}  // namespace

pf::Ref<QVAccountStore> QVAccountStore::defaultStore() {
    static pf::Ref<QVAccountStore>& store = pf::neverDestroyed([] {
        auto made = pf::make<QVAccountStore>();
        made->_followsBoxRoot = true;
        return made;
    }());
    return store;
}

std::string QVAccountStore::defaultStorePath() { return pf::boxPath(kAccountsFile); }

QVAccountStore::QVAccountStore(std::string path) : _path(std::move(path)) {}

QVAccountStore::~QVAccountStore() = default;

std::string QVAccountStore::currentPath() const { return _followsBoxRoot ? defaultStorePath() : _path; }

void QVAccountStore::adoptLocked(const pf::Ref<QVAccount>& account) const {
    pf::Weak<QVAccountStore> weakThis(this);
    account->setChangeHandler([weakThis] {
        if (auto store = weakThis.strongRef()) store->save();
    });
}

// Reading the file makes records through their setters: each is adopted only once it is whole.
void QVAccountStore::loadLocked() const {
    if (_loaded) return;
    _loaded = true;
    const std::string path = currentPath();
    if (path.empty()) return;
    _domain = pf::make<pf::PreferenceDomain>(path);
    pf::Value list = _domain->copyValue(kAccountsKey);
    pf::Value active = _domain->copyValue(kActiveAccountKey);
    std::vector<pf::Ref<QVAccount>> read;
    std::string reason;
    if (!list.isNull() && !list.isArray()) reason = "the account list is no list";
    if (!active.isNull() && !active.isString()) reason = "the active account is no name";
    for (size_t i = 0; reason.empty() && i < list.count(); ++i) {
        pf::Ref<QVAccount> account = accountOf(list[i], reason);
        if (!account) break;
        if (std::any_of(read.begin(), read.end(), [&](const auto& known) { return known->isEqual(*account); }))
            reason = "one account listed twice";
        else
            read.push_back(account);
    }
    if (!reason.empty()) {
        _domain->setAsideUnusableFile(reason);
        logProblem("started empty: " + reason);
        return;
    }
    for (const auto& account : read) {
        if (active.isString() && account->accountName() == active.stringValue()) _active = account;
        adoptLocked(account);
    }
    _accounts = std::move(read);
}

void QVAccountStore::save() {
    std::lock_guard saving(_saveMutex);
    std::vector<pf::Ref<QVAccount>> accounts;
    pf::Ref<QVAccount> active;
    pf::Ref<pf::PreferenceDomain> domain;
    {
        std::lock_guard lock(_mutex);
        loadLocked();
        const std::string path = currentPath();
        if (path.empty()) return;
        if (!_domain || _domain->path() != path) _domain = pf::make<pf::PreferenceDomain>(path);
        domain = _domain;
        accounts = _accounts;
        active = _active;
    }
    pf::Value list = pf::Value::array();
    for (const auto& account : accounts) list.append(recordOf(*account));
    (void)domain->setValue(kAccountsKey, list);
    (void)domain->setValue(kActiveAccountKey, active ? pf::Value(active->accountName()) : pf::Value());
    pf::Ref<pf::Error> error;
    if (!domain->synchronize(&error))
        logProblem("cannot write " + domain->path() + ": " + (error ? error->localizedDescription() : std::string("unknown error")));
}

std::vector<pf::Ref<QVAccount>> QVAccountStore::accounts() const {
    std::lock_guard lock(_mutex);
    loadLocked();
    return _accounts;
}

pf::Ref<QVAccount> QVAccountStore::activeAccount() const {
    std::lock_guard lock(_mutex);
    loadLocked();
    return _active;
}

void QVAccountStore::setActiveAccount(const pf::Ref<QVAccount>& account) {
    pf::Ref<QVAccount> previous, replaced;
    {
        std::lock_guard lock(_mutex);
        loadLocked();
        if (_active.get() == account.get()) return;
        if (account) {
            auto known = std::find_if(_accounts.begin(), _accounts.end(),
                                      [&](const pf::Ref<QVAccount>& a) { return a->isEqual(*account); });
            if (known == _accounts.end()) {
                _accounts.push_back(account);
                adoptLocked(account);
            } else if (known->get() != account.get()) {
                // Another record of the same account: the one signed in is the one kept, or the
                // file would keep the other's identifier and settings under the active name.
                replaced = std::exchange(*known, account);
                adoptLocked(account);
            }
        }
        previous = std::move(_active);
        _active = account;
    }
    if (replaced) replaced->setChangeHandler(nullptr);
    if (previous) previous->setStrongTokenValid(false);
    save();
    changed();
}

pf::Ref<QVAccount> QVAccountStore::accountWithAccountName(const std::string& accountName) const {
    std::lock_guard lock(_mutex);
    loadLocked();
    for (const auto& known : _accounts)
        if (known->accountName() == accountName) return known;
    return nullptr;
}

pf::Ref<QVAccount> QVAccountStore::accountWithUniqueIdentifier(int64_t uniqueIdentifier) const {
    if (!uniqueIdentifier) return nullptr;
    std::lock_guard lock(_mutex);
    loadLocked();
    for (const auto& known : _accounts)
        if (known->uniqueIdentifier() == uniqueIdentifier) return known;
    return nullptr;
}

pf::Ref<QVAccount> QVAccountStore::accountWithName(const std::string& accountName) {
    pf::Ref<QVAccount> account;
    {
        std::lock_guard lock(_mutex);
        loadLocked();
        for (const auto& known : _accounts)
            if (known->accountName() == accountName) return known;
        account = pf::make<QVAccount>(accountName, 0);
        _accounts.push_back(account);
        adoptLocked(account);
    }
    save();
    changed();
    return account;
}

void QVAccountStore::removeAccount(const pf::Ref<QVAccount>& account) {
    if (!account) return;
    bool known;
    {
        std::lock_guard lock(_mutex);
        loadLocked();
        known = std::any_of(_accounts.begin(), _accounts.end(), [&](const auto& a) { return a.get() == account.get(); });
        std::erase_if(_accounts, [&](const pf::Ref<QVAccount>& a) { return a.get() == account.get(); });
        if (_active.get() == account.get()) _active = nullptr;
    }
    if (known) account->setChangeHandler(nullptr);
    account->setStrongTokenValid(false);
    // A forgotten account's password would otherwise stay in the keychain with nothing to name it.
    if (account->uniqueIdentifier() && !account->setPassword(std::nullopt))
        logProblem("cannot delete a removed account's password");
    save();
    changed();
}

void QVAccountStore::resetForTesting() {
    std::vector<pf::Ref<QVAccount>> dropped;
    std::string path;
    {
        std::lock_guard saving(_saveMutex);
        std::lock_guard lock(_mutex);
        dropped = std::exchange(_accounts, {});
        _active = nullptr;
        _domain = nullptr;
        _loaded = true;
        path = currentPath();
        if (!path.empty() && pf::fileExists(path)) (void)pf::removeItem(path);  // a file already gone is as good
    }
    for (const auto& account : dropped) account->setChangeHandler(nullptr);
}

void QVAccountStore::reloadForTesting() {
    std::vector<pf::Ref<QVAccount>> dropped;
    {
        std::lock_guard saving(_saveMutex);
        std::lock_guard lock(_mutex);
        dropped = std::exchange(_accounts, {});
        _active = nullptr;
        _domain = nullptr;
        _loaded = false;
    }
    for (const auto& account : dropped) account->setChangeHandler(nullptr);
}

void QVAccountStore::changed() { KRXPostNotificationOnMainThread(QVAccountStoreChangedNotification, pf::Ref<pf::Object>(this)); }
