#include "platform/accounts/SystemAccount.h"

#include "platform/accounts/SystemAccountStore.h"

#include <mutex>

namespace pf {

namespace {
std::mutex& recordLock() { return SystemAccountStore::recordLock(); }
}  // namespace

SystemAccount::SystemAccount(std::string personID, std::string firstName, std::string lastName,
                             std::string primaryEmail, Value dataclassProperties)
    : _accountType(kSystemAccountTypeCloud), _personID(std::move(personID)), _firstName(std::move(firstName)),
      _lastName(std::move(lastName)), _primaryEmail(std::move(primaryEmail)), _username(_primaryEmail),
      _dataclasses(std::move(dataclassProperties)) {}

SystemAccount::SystemAccount(std::string accountType, std::string username)
    : _accountType(std::move(accountType)), _primaryEmailVerified(false), _username(std::move(username)) {}

std::string SystemAccount::accountType() const {
    std::lock_guard lock(recordLock());
    return _accountType;
}
std::string SystemAccount::personID() const {
    std::lock_guard lock(recordLock());
    return _personID;
}
std::string SystemAccount::firstName() const {
    std::lock_guard lock(recordLock());
    return _firstName;
}
std::string SystemAccount::lastName() const {
    std::lock_guard lock(recordLock());
    return _lastName;
}
std::string SystemAccount::primaryEmail() const {
    std::lock_guard lock(recordLock());
    return _primaryEmail;
}
bool SystemAccount::isPrimaryEmailVerified() const {
    std::lock_guard lock(recordLock());
    return _primaryEmailVerified;
}
std::string SystemAccount::username() const {
    std::lock_guard lock(recordLock());
    return _username;
}

std::optional<std::string> SystemAccount::authenticationToken() const {
    return SystemAccountStore::tokenForPerson(personID());
}

Value SystemAccount::propertiesForDataclass(const std::string& dataclass) const {
    std::lock_guard lock(recordLock());
    if (!_dataclasses.isDictionary()) return {};
    Value properties = _dataclasses[dataclass];
    return properties.isDictionary() ? properties : Value();
}

bool SystemAccount::isProvisionedForDataclass(const std::string& dataclass) const {
    return propertiesForDataclass(dataclass).isDictionary();
}

std::string SystemAccount::urlForDataclass(const std::string& dataclass) const {
    Value url = propertiesForDataclass(dataclass)["url"];
    return url.isString() ? url.stringValue() : std::string();
}

void SystemAccount::setCredentialWithPassword(std::optional<std::string> password) {
    std::lock_guard lock(recordLock());
    _password = std::move(password);
}
std::optional<std::string> SystemAccount::credentialPassword() const {
    std::lock_guard lock(recordLock());
    return _password;
}
bool SystemAccount::isPrimary() const {
    std::lock_guard lock(recordLock());
    return _primary;
}
void SystemAccount::setPrimary(bool primary) {
    std::lock_guard lock(recordLock());
    _primary = primary;
}
bool SystemAccount::isAuthenticated() const {
    std::lock_guard lock(recordLock());
    return _authenticated;
}
void SystemAccount::setAuthenticated(bool authenticated) {
    std::lock_guard lock(recordLock());
    _authenticated = authenticated;
}

void SystemAccount::_applyServiceAnswer(const Value& answer) {
    auto text = [&answer](const char* key) { return answer[key].isString() ? answer[key].stringValue() : std::string(); };
    std::lock_guard lock(recordLock());
    if (!text("personID").empty()) _personID = text("personID");
    _firstName = text("firstName");
    _lastName = text("lastName");
    _primaryEmail = text("primaryEmail");
    _primaryEmailVerified = answer["emailVerified"].boolValue();
    _dataclasses = answer["dataclasses"].isDictionary() ? answer["dataclasses"] : Value::dictionary();
    _password.reset();
}

Value SystemAccount::keptRecord() const {
    std::lock_guard lock(recordLock());
    return Value::dictionary({{"accountType", _accountType},
                              {"personID", _personID},
                              {"firstName", _firstName},
                              {"lastName", _lastName},
                              {"primaryEmail", _primaryEmail},
                              {"primaryEmailVerified", _primaryEmailVerified},
                              {"username", _username},
                              {"dataclasses", _dataclasses.isDictionary() ? _dataclasses : Value::dictionary()},
                              {"primary", _primary},
                              {"authenticated", _authenticated}});
}

Ref<SystemAccount> SystemAccount::accountWithKeptRecord(const Value& record) {
    if (!record.isDictionary()) return nullptr;
    auto text = [&record](const char* key) { return record[key].isString() ? record[key].stringValue() : std::string(); };
    std::string person = text("personID");
    std::string username = text("username");
    if (person.empty() || username.empty()) return nullptr;
    std::string type = text("accountType");
    auto account = make<SystemAccount>(type.empty() ? std::string(kSystemAccountTypeCloud) : type, username);
    std::lock_guard lock(recordLock());
    account->_personID = person;
    account->_firstName = text("firstName");
    account->_lastName = text("lastName");
    account->_primaryEmail = text("primaryEmail");
    account->_primaryEmailVerified = record["primaryEmailVerified"].boolValue();
    account->_dataclasses = record["dataclasses"].isDictionary() ? record["dataclasses"] : Value::dictionary();
    account->_primary = record["primary"].boolValue();
    account->_authenticated = record["authenticated"].boolValue();
    return account;
}

std::string SystemAccount::description() const { return "SystemAccount " + personID(); }

}  // namespace pf
