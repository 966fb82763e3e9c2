/*
 * Keeps account records in a map by person identifier, mirrors them to a preference file when the
 * store has one, and posts JSON to an account service for them. registerAccount and
 * updateAccountProperties run through sendAccount to postJSON; a good answer goes into the
 * caller's record and its token into the keychain, while keeping the record in the map takes a
 * separate saveAccount call. Map lookups and changes first call followBoxRootLocked, so the shared
 * store works on the records of the root in force. _writeMutex is taken before _mutex, and
 * completions run on one serial queue with neither held.
 */
#include "platform/accounts/SystemAccountStore.h"

#include "platform/accounts/SystemAccount.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/prefs/Keychain.h"
#include "platform/prefs/PreferenceDomain.h"
#include "platform/services/KRXLog.h"

namespace pf {

namespace {

constexpr double kRequestTimeout = 60.0;
// Account answers are small; anything larger is not the service.
constexpr size_t kMaximumAnswer = 64 * 1024;

// The reference is never released, so the queue is still there for a completion that comes during
// static destruction. Because it is serial, a slow completion holds up the ones behind it.
Ref<DispatchQueue> servicesQueue() {
    static DispatchQueue* queue = DispatchQueue::serial("pf.accounts.services").leakRef();
    return Ref<DispatchQueue>(queue);
}

// Status 0 and an empty protocol error mean there is nothing to tell, so their keys stay out of
// the info; a refusal with status 403 carries "statusCode" 403.
Ref<Error> accountError(int64_t code, const std::string& description, int status = 0,
                        const std::string& protocolError = {}) {
    Value info = Value::dictionary({{PFLocalizedDescriptionKey, description}});
    if (status) info.setObjectForKey(int64_t(status), "statusCode");
    if (!protocolError.empty()) info.setObjectForKey(protocolError, "protocolError");
    return Error::errorWithDomainCodeUserInfo(kSystemAccountErrorDomain, code, info);
}

SystemAccountAnswer failure(int64_t code, const std::string& description) {
    SystemAccountAnswer answer;
    answer.error = accountError(code, description);
    return answer;
}

// An outcome known at once still goes through the queue, so a completion never runs on the
// caller's stack. An empty completion ends here, and callers need not check for one.
void later(SystemAccountCompletion completion, SystemAccountAnswer answer) {
    if (!completion) return;
    servicesQueue()->async([completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

constexpr const char* kRecordsKey = "Accounts";

void logRecordsProblem(const std::string& message) { _KRXLog(1, kKRXSystemLog, "System accounts: %@", message); }

// The keychain holds one item per (service, name); a missing name or keychain stores nothing.
void storeSecret(const char* service, const std::string& name, const std::optional<std::string>& secret) {
    // Deleting comes before adding, so an older item gives way to the new one. Without a secret
    // the work ends after the delete, which is how a token is removed.
    Ref<Keychain> keychain = Keychain::sharedInstance();
    if (!keychain || name.empty()) return;
    KeychainQuery query;
    query.service = service;
    query.account = name;
    (void)keychain->deleteItems(query);
    if (!secret) return;
    KeychainItem item;
    item.service = service;
    item.account = name;
    item.secret.assign(secret->begin(), secret->end());
    if (!keychain->addItem(item)) logRecordsProblem(std::string("cannot keep a secret of ") + service);
}

// An empty stored secret reads as none, so callers get either a non-empty string or nullopt.
std::optional<std::string> secretFor(const char* service, const std::string& name) {
    Ref<Keychain> keychain = Keychain::sharedInstance();
    if (!keychain || name.empty()) return std::nullopt;
    KeychainQuery query;
    query.service = service;
    query.account = name;
    std::optional<KeychainItem> item = keychain->findItem(query);
    if (!item || item->secret.empty()) return std::nullopt;
    return std::string(item->secret.begin(), item->secret.end());
}

}  // namespace

Ref<SystemAccountStore> SystemAccountStore::sharedInstance() {
    // The tag constructor opens no file; followBoxRootLocked does that from a later call.
    static SystemAccountStore* store = make<SystemAccountStore>(FollowsBoxRoot()).leakRef();
    return Ref<SystemAccountStore>(store);
}

SystemAccountStore::SystemAccountStore() = default;

SystemAccountStore::SystemAccountStore(std::string recordsPath) : _records(make<PreferenceDomain>(std::move(recordsPath))) {
    std::lock_guard lock(_mutex);
    loadLocked();
}

SystemAccountStore::SystemAccountStore(FollowsBoxRoot) : _followsBoxRoot(true) {}

SystemAccountStore::~SystemAccountStore() = default;

// Call with _mutex held. The map is emptied before loading because loadLocked only adds, and the
// records of two roots would mix. Stores made with a path or in memory leave at the first test and
// keep what they have.
void SystemAccountStore::followBoxRootLocked() const {
    if (!_followsBoxRoot || !_boxRoot.rootChanged()) return;
    _records = make<PreferenceDomain>(boxPath(kRecordsPath));
    _accounts.clear();
    loadLocked();
}

// Call with _mutex held. Of two records for one person, the later in the list wins. Records that
// give no account are counted and passed over: with one bad record among three, two are kept and a
// single log line reports 1.
void SystemAccountStore::loadLocked() const {
    if (!_records) return;
    // An unreadable file is set aside (and logged) by the domain, which then reads as empty.
    Value records = _records->copyValue(kRecordsKey);
    if (records.isNull()) return;
    if (!records.isArray()) {
        logRecordsProblem("the records of " + _records->path() + " are not a list; starting without them");
        return;
    }
    size_t skipped = 0;
    for (const Value& record : records.arrayValue()) {
        Ref<SystemAccount> account = SystemAccount::accountWithKeptRecord(record);
        if (account) _accounts[account->personID()] = account;
        else ++skipped;
    }
    if (skipped) logRecordsProblem("skipped " + std::to_string(skipped) + " unreadable records of " + _records->path());
}

// The snapshot is taken inside _writeMutex, so an older list cannot overwrite a newer one when two
// saves meet. _mutex covers only the copying, and lookups do not wait for the disk. Never call
// this with _mutex held: it is not recursive.
bool SystemAccountStore::writeRecords() const {
    std::lock_guard writing(_writeMutex);
    Ref<PreferenceDomain> file;
    std::vector<Ref<SystemAccount>> accounts;
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        file = _records;
        for (const auto& entry : _accounts) accounts.push_back(entry.second);
    }
    // A memory-only store has nothing to write, which counts as success, so saving works the same
    // there.
    if (!file) return true;
    Value records = Value::array();
    for (const auto& account : accounts) records.append(account->keptRecord());
    Ref<Error> error;
    if (!file->setValue(kRecordsKey, records) || !file->synchronize(&error)) {
        logRecordsProblem("cannot write " + file->path() + (error ? ": " + error->localizedDescription() : std::string()));
        return false;
    }
    return true;
}

std::mutex& SystemAccountStore::recordLock() {
    static std::mutex& lock = *new std::mutex();
    return lock;
}

Ref<SystemAccount> SystemAccountStore::accountForPersonID(const std::string& personID) const {
    std::lock_guard lock(_mutex);
    followBoxRootLocked();
    auto found = _accounts.find(personID);
    return found == _accounts.end() ? nullptr : found->second;
}

// The map is ordered by person identifier, so if several accounts are marked primary, the one
// whose identifier sorts first is returned.
Ref<SystemAccount> SystemAccountStore::primaryAccount() const {
    std::vector<Ref<SystemAccount>> accounts;
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        for (const auto& entry : _accounts) accounts.push_back(entry.second);
    }
    // isPrimary takes the record lock, which is never taken inside the store's own.
    for (const auto& account : accounts)
        if (account->isPrimary()) return account;
    return nullptr;
}

// Paths given to postJSON begin with a slash, so trailing ones are cut here; otherwise joining the
// address with "/account/update" would double it.
void SystemAccountStore::setServiceURL(std::string url) {
    while (!url.empty() && url.back() == '/') url.pop_back();
    std::lock_guard lock(_mutex);
    _serviceURL = std::move(url);
}

std::string SystemAccountStore::serviceURL() const {
    std::lock_guard lock(_mutex);
    return _serviceURL;
}

bool SystemAccountStore::mayCarryCredentials(const std::string& text) {
    return URL::URLWithString(text).mayCarrySecrets();
}

// Passing nullopt removes the person's token, as removeAccount does; an empty personID changes
// nothing.
void SystemAccountStore::storeToken(const std::string& personID, const std::optional<std::string>& token) {
    storeSecret(kTokenService, personID, token);
}

std::optional<std::string> SystemAccountStore::tokenForPerson(const std::string& personID) {
    return secretFor(kTokenService, personID);
}

Ref<SystemAccount> SystemAccountStore::newCloudAccount(const std::string& username,
                                                       const std::optional<std::string>& password, bool primary) {
    auto account = make<SystemAccount>(kSystemAccountTypeCloud, username);
    account->setCredentialWithPassword(password);
    account->setPrimary(primary);
    return account;
}

void SystemAccountStore::postJSON(const std::string& pathOrURL, const Value& body,
                                  SystemAccountCompletion completion) const {
    // A leading slash marks a path to join to the service address; other text is taken as a full
    // URL. The check below looks at the joined result, so both kinds pass the same gate.
    std::string target = pathOrURL.rfind("/", 0) == 0 ? serviceURL() + pathOrURL : pathOrURL;
    if (!mayCarryCredentials(target)) {
        later(std::move(completion), failure(kSystemAccountErrorNoService, "No account service."));
        return;
    }
    URLRequest request(URL::URLWithString(target), URLRequestCachePolicy::ReloadIgnoringLocalCacheData,
                       kRequestTimeout);
    request.setHTTPMethod("POST");
    request.setHTTPShouldHandleCookies(false);
    // A redirect could lead the credentials elsewhere.
    request.setHTTPShouldFollowRedirects(false);
    request.setValueForHTTPHeaderField("application/json", "Content-Type");
    std::optional<std::string> text = JSONStringWithObject(body);
    // A body that cannot be turned into JSON is posted empty.
    request.setHTTPBody(text ? Bytes(text->begin(), text->end()) : Bytes());
    URLLoader::sharedLoader()->loadRequest(
        request,
        [completion = std::move(completion)](Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error) {
            if (!completion) return;
            SystemAccountAnswer answer;
            answer.statusCode = response ? response->statusCode() : 0;
            // An answer over the limit is not parsed and the body stays null. 65536 bytes still
            // pass; 65537 with status 200 end as kSystemAccountErrorBadAnswer.
            if (data.size() <= kMaximumAnswer) {
                std::optional<Value> json = JSONObjectWithData(data);
                if (json && json->isDictionary()) answer.body = *json;
            }
            const Value& named = answer.body["protocolError"];
            answer.protocolError = named.isString() ? named.stringValue() : std::string();
            // The order of these tests picks the error: the loader's own first, then a refusal,
            // then a body that is no object. Status 200 with protocolError "termsUpdate" is
            // therefore a refusal, not a success.
            if (error) {
                answer.error = error;
            } else if (answer.statusCode != 200 || !answer.protocolError.empty()) {
                answer.error = accountError(kSystemAccountErrorRefused, "The account service refused the request.",
                                            answer.statusCode, answer.protocolError);
            } else if (!answer.body.isDictionary()) {
                answer.error = accountError(kSystemAccountErrorBadAnswer, "The account service's answer is not JSON.",
                                            answer.statusCode);
            } else {
                answer.success = true;
            }
            completion(answer);
        },
        servicesQueue());
}

void SystemAccountStore::sendAccount(const char* path, const Ref<SystemAccount>& account, bool includeIdentity,
                                     SystemAccountCompletion completion) {
    if (!account) {
        later(std::move(completion), failure(kSystemAccountErrorBadAnswer, "No account."));
        return;
    }
    std::string username = account->username();
    Value body = Value::dictionary({{"username", username}});
    if (includeIdentity) body.setObjectForKey(account->personID(), "personID");
    if (std::optional<std::string> password = account->credentialPassword()) body.setObjectForKey(*password, "password");
    if (std::optional<std::string> token = twoStepTokenForUsername(username)) body.setObjectForKey(*token, "twoStepToken");
    // The lambda holds a reference to the account, so the record lives until the answer arrives.
    // It does not capture the store, since storeToken is static.
    postJSON(path, body, [account, completion = std::move(completion)](const SystemAccountAnswer& answer) {
        if (answer.success) {
            // An answer without a person identifier is turned into a failure, because the map and
            // the token item are both keyed by it. The record and the keychain are left as they
            // were.
            const Value& id = answer.body["personID"];
            if (!id.isString() || id.stringValue().empty()) {
                SystemAccountAnswer bad = answer;
                bad.success = false;
                bad.error = accountError(kSystemAccountErrorBadAnswer, "The answer names no person.", answer.statusCode);
                if (completion) completion(bad);
                return;
            }
            // The record and token are updated before the completion runs, so the completion can
            // go straight on to saveAccount, which needs the identifier.
            account->_applyServiceAnswer(answer.body);
            const Value& token = answer.body["token"];
            if (token.isString() && !token.stringValue().empty()) storeToken(id.stringValue(), token.stringValue());
        }
        if (completion) completion(answer);
    });
}

void SystemAccountStore::registerAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion) {
    sendAccount("/account/register", account, false, std::move(completion));
}

void SystemAccountStore::updateAccountProperties(const Ref<SystemAccount>& account,
                                                 SystemAccountCompletion completion) {
    sendAccount("/account/update", account, true, std::move(completion));
}

void SystemAccountStore::saveAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion) {
    std::string person = account ? account->personID() : std::string();
    if (person.empty()) {
        later(std::move(completion), failure(kSystemAccountErrorNotSaved, "The account has no person identifier."));
        return;
    }
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        // The map takes the record before the file does. If the write fails, the record can still
        // be looked up in memory and goes out with the next write.
        _accounts[person] = account;
    }
    if (!writeRecords()) {
        later(std::move(completion), failure(kSystemAccountErrorNotSaved, "The account cannot be written."));
        return;
    }
    SystemAccountAnswer saved;
    saved.success = true;
    later(std::move(completion), saved);
}

void SystemAccountStore::removeAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion) {
    std::string person = account ? account->personID() : std::string();
    bool known;
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        // When the map held no such person, the file needs no change and the removal succeeds
        // without a write.
        known = _accounts.erase(person) > 0;
    }
    storeToken(person, std::nullopt);
    SystemAccountAnswer removed;
    removed.success = !person.empty() && (!known || writeRecords());
    if (!removed.success && !person.empty())
        removed.error = accountError(kSystemAccountErrorNotSaved, "The removal cannot be written.");
    later(std::move(completion), removed);
}

void SystemAccountStore::setTwoStepTokenForUsername(const std::string& username, std::string token) {
    // An empty token replaces the kept one and then reads back as nullopt.
    storeSecret(kTwoStepTokenService, username, std::move(token));
}

std::optional<std::string> SystemAccountStore::twoStepTokenForUsername(const std::string& username) const {
    return secretFor(kTwoStepTokenService, username);
}

Ref<SystemAccount> SystemAccountStore::addAccountForTesting(const std::string& personID, const std::string& firstName,
                                                           const std::string& lastName,
                                                           const std::string& primaryEmail,
                                                           const Value& dataclassProperties,
                                                           const std::optional<std::string>& authenticationToken) {
    auto account = make<SystemAccount>(personID, firstName, lastName, primaryEmail, dataclassProperties);
    // A missing token deletes one kept earlier for this person, so a replaced account does not
    // inherit it.
    storeToken(personID, authenticationToken);
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        _accounts[personID] = account;
    }
    (void)writeRecords();
    return account;
}

void SystemAccountStore::removeAllAccountsForTesting() {
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        _accounts.clear();
    }
    (void)writeRecords();
    if (Ref<Keychain> keychain = Keychain::sharedInstance()) {
        KeychainQuery query;
        query.service = kTwoStepTokenService;
        (void)keychain->deleteItems(query);
    }
}

}  // namespace pf
