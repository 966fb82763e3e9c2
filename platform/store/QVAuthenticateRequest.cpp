#include "platform/store/QVAuthenticateRequest.h"

#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXMainThread.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVErrors.h"
#include "platform/store/QVLockdown.h"
#include "platform/store/QVURLConnectionRequest.h"
#include "platform/store/QVURLRequestProperties.h"

#include <openssl/crypto.h>

namespace {

constexpr const char* kAuthenticateBagKey = "authenticateAccount";

int64_t personIdentifier(const pf::Value& value) {
    if (value.isInteger()) return value.intValue();
    if (value.isString()) {
        try {
            return std::stoll(value.stringValue());
        } catch (...) {
        }
    }
    return 0;
}

std::optional<std::string> textIn(const pf::Value& answer, const char* key) {
    const pf::Value& value = answer[key];
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    return value.stringValue();
}

QVAccount::Profile profileFromAnswer(const pf::Value& answer) {
    QVAccount::Profile profile;
    profile.firstName = textIn(answer, "firstName");
    profile.lastName = textIn(answer, "lastName");
    profile.creditsString = textIn(answer, "creditDisplay");
    if (answer["accountScope"].isInteger()) profile.scope = answer["accountScope"].intValue();
    return profile;
}

}  // namespace

QVAuthenticateRequest::QVAuthenticateRequest(std::string accountName, std::string password)
    : _accountName(std::move(accountName)), _password(std::move(password)) {}

QVAuthenticateRequest::~QVAuthenticateRequest() {
    OPENSSL_cleanse(_password.data(), _password.size());
    OPENSSL_cleanse(_code.data(), _code.size());
}

void QVAuthenticateRequest::startWithAuthenticateResponseBlock(
    std::function<void(pf::Ref<QVAccount>, pf::Ref<pf::Error>)> block) {
    auto answer = [block](pf::Ref<QVAccount> account, pf::Ref<pf::Error> error) {
        KRXPerformBlockOnMainThread([block, account, error] { block(account, error); });
    };
    auto properties = pf::make<QVMutableURLRequestProperties>();
    properties->setURLBagKey(kAuthenticateBagKey);
    properties->setHTTPMethod("POST");
    properties->setValueForHTTPHeaderField("application/x-plist", "Content-Type");
    // The two-step code is typed after the password and travels with it.
    pf::Value body = pf::Value::dictionary({{"zeltoId", _accountName},
                                            {"password", _password + _code},
                                            {"guid", QVLockdown::sharedInstance()->copyDeviceGUID()}});
    auto data = pf::dataWithPropertyList(body, pf::PropertyListFormat::XML);
    properties->setHTTPBody(data ? *data : pf::Bytes());
    properties->setLumoraStoreRequest(true);

    std::string accountName = _accountName;
    // The password alone (without the code) is what the record keeps for later requests.
    pf::Ref<QVAuthenticateRequest> protectedThis(this);
    auto request = pf::make<QVURLConnectionRequest>(properties);
    request->startWithConnectionResponseBlock([answer, accountName, protectedThis](pf::Bytes data, pf::Ref<pf::HTTPURLResponse>,
                                                                    pf::Ref<pf::Error> error) {
        if (error) return answer(nullptr, error);
        pf::Value plist = pf::propertyListWithData(data);
        if (!plist.isDictionary())
            return answer(nullptr, pf::Error::withDescription(QVErrorDomain, QVErrorCodeInvalidResponse,
                                                              "The store's sign-in answer is not readable."));
        int64_t status = plist["status"].intValue(-1);
        if (status != 0) {
            std::string message = plist["customerMessage"].stringValue("The store refused the sign-in.");
            return answer(nullptr, pf::Error::withDescription(QVServerErrorDomain, status, message));
        }
        int64_t identifier = personIdentifier(plist["dsPersonId"]);
        if (!identifier)
            return answer(nullptr, pf::Error::withDescription(QVErrorDomain, QVErrorCodeMissingAccountID,
                                                              "The store's sign-in answer names no account."));
        auto store = QVAccountStore::defaultStore();
        auto account = store->accountWithName(accountName);
        account->setUniqueIdentifier(identifier);
        account->setPasswordSet(true);
        (void)account->setPassword(protectedThis->_password);
        account->setStrongTokenValid(true);
        account->setLastAuthenticationDate(pf::Date::now());
        account->setProfile(profileFromAnswer(plist));
        store->setActiveAccount(account);
        answer(account, nullptr);
    });
}
