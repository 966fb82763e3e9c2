#include "platform/accounts/SystemAccountStore.h"

#include "platform/accounts/SystemAccount.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLLoader.h"
#include "platform/foundation/URLRequest.h"
#include "platform/prefs/Keychain.h"

namespace pf {

namespace {

constexpr double kRequestTimeout = 60.0;
// Account answers are small; anything larger is not the service.
constexpr size_t kMaximumAnswer = 64 * 1024;

Ref<DispatchQueue> servicesQueue() {
    static DispatchQueue* queue = DispatchQueue::serial("pf.accounts.services").leakRef();
    return Ref<DispatchQueue>(queue);
}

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

void later(SystemAccountCompletion completion, SystemAccountAnswer answer) {
    if (!completion) return;
    servicesQueue()->async([completion = std::move(completion), answer = std::move(answer)] { completion(answer); });
}

}  // namespace

Ref<SystemAccountStore> SystemAccountStore::sharedInstance() {
    static SystemAccountStore* store = make<SystemAccountStore>().leakRef();
    return Ref<SystemAccountStore>(store);
}

std::mutex& SystemAccountStore::recordLock() {
    static std::mutex& lock = *new std::mutex();
    return lock;
}

Ref<SystemAccount> SystemAccountStore::accountForPersonID(const std::string& personID) const {
    std::lock_guard lock(_mutex);
    auto found = _accounts.find(personID);
    return found == _accounts.end() ? nullptr : found->second;
}

Ref<SystemAccount> SystemAccountStore::primaryAccount() const {
    std::vector<Ref<SystemAccount>> accounts;
    {
        std::lock_guard lock(_mutex);
        for (const auto& entry : _accounts) accounts.push_back(entry.second);
    }
    // isPrimary takes the record lock, which is never taken inside the store's own.
    for (const auto& account : accounts)
        if (account->isPrimary()) return account;
    return nullptr;
}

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

void SystemAccountStore::storeToken(const std::string& personID, const std::optional<std::string>& token) {
    Ref<Keychain> keychain = Keychain::sharedInstance();
    if (!keychain || personID.empty()) return;
    KeychainQuery query;
    query.service = kTokenService;
    query.account = personID;
    (void)keychain->deleteItems(query);
    if (!token) return;
    KeychainItem item;
    item.service = kTokenService;
    item.account = personID;
    item.secret.assign(token->begin(), token->end());
    (void)keychain->addItem(item);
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
    request.setHTTPBody(text ? Bytes(text->begin(), text->end()) : Bytes());
    URLLoader::sharedLoader()->loadRequest(
        request,
        [completion = std::move(completion)](Bytes data, Ref<HTTPURLResponse> response, Ref<Error> error) {
            if (!completion) return;
            SystemAccountAnswer answer;
            answer.statusCode = response ? response->statusCode() : 0;
            if (data.size() <= kMaximumAnswer) {
                std::optional<Value> json = JSONObjectWithData(data);
                if (json && json->isDictionary()) answer.body = *json;
            }
            const Value& named = answer.body["protocolError"];
            answer.protocolError = named.isString() ? named.stringValue() : std::string();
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
    postJSON(path, body, [account, completion = std::move(completion)](const SystemAccountAnswer& answer) {
        if (answer.success) {
            const Value& id = answer.body["personID"];
            if (!id.isString() || id.stringValue().empty()) {
                SystemAccountAnswer bad = answer;
                bad.success = false;
                bad.error = accountError(kSystemAccountErrorBadAnswer, "The answer names no person.", answer.statusCode);
                if (completion) completion(bad);
                return;
            }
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
        _accounts[person] = account;
    }
    SystemAccountAnswer saved;
    saved.success = true;
    later(std::move(completion), saved);
}

void SystemAccountStore::removeAccount(const Ref<SystemAccount>& account, SystemAccountCompletion completion) {
    std::string person = account ? account->personID() : std::string();
    {
        std::lock_guard lock(_mutex);
        _accounts.erase(person);
    }
    storeToken(person, std::nullopt);
    SystemAccountAnswer removed;
    removed.success = !person.empty();
    later(std::move(completion), removed);
}

void SystemAccountStore::setTwoStepTokenForUsername(const std::string& username, std::string token) {
    std::lock_guard lock(_mutex);
    _twoStepTokens[username] = std::move(token);
}

std::optional<std::string> SystemAccountStore::twoStepTokenForUsername(const std::string& username) const {
    std::lock_guard lock(_mutex);
    auto found = _twoStepTokens.find(username);
    return found == _twoStepTokens.end() ? std::nullopt : std::optional<std::string>(found->second);
}

Ref<SystemAccount> SystemAccountStore::addAccountForTesting(const std::string& personID, const std::string& firstName,
                                                           const std::string& lastName,
                                                           const std::string& primaryEmail,
                                                           const Value& dataclassProperties,
                                                           const std::optional<std::string>& authenticationToken) {
    auto account = make<SystemAccount>(personID, firstName, lastName, primaryEmail, dataclassProperties);
    storeToken(personID, authenticationToken);
    std::lock_guard lock(_mutex);
    _accounts[personID] = account;
    return account;
}

void SystemAccountStore::removeAllAccountsForTesting() {
    std::lock_guard lock(_mutex);
    _accounts.clear();
    _twoStepTokens.clear();
}

}  // namespace pf
