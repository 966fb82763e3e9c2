#include "platform/videoservice/YTAuthenticator.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXLog.h"

namespace {

pf::KeychainQuery tokenQuery() {
    pf::KeychainQuery query;
    query.service = YTAuthenticator::kKeychainService;
    query.account = YTAuthenticator::kKeychainAccount;
    return query;
}

}  // namespace

pf::Ref<YTAuthenticator> YTAuthenticator::sharedAuthenticator() {
    static pf::Ref<YTAuthenticator>& shared = pf::neverDestroyed(pf::make<YTAuthenticator>());
    return shared;
}

void YTAuthenticator::loadStoredCredentials() {
    auto item = pf::Keychain::sharedInstance()->findItem(tokenQuery());
    _token = item ? std::string(item->secret.begin(), item->secret.end()) : std::string();
}

void YTAuthenticator::storeToken(const std::string& token) {
    auto keychain = pf::Keychain::sharedInstance();
    pf::Bytes secret(token.begin(), token.end());
    pf::Ref<pf::Error> error;
    bool stored = keychain->findItem(tokenQuery()) ? keychain->updateItems(tokenQuery(), secret, pf::Value(), &error)
                                                   : [&] {
                                                         pf::KeychainItem item;
                                                         item.service = kKeychainService;
                                                         item.account = kKeychainAccount;
                                                         item.secret = secret;
                                                         return keychain->addItem(item, &error);
                                                     }();
    if (!stored) _KRXLog(4, "YOUTUBE", "the sign-in token could not be stored: %@", error);
    _token = token;
}

void YTAuthenticator::setAccountPassword(const std::string& user, const std::string& password) {
    userCancelledAccountAuthentication();
    pf::Weak<YTAuthenticator> weak(this);
    _call = YTServiceCall::start(
        "POST", "/v1/signin", {}, pf::Value::dictionary({{"user", user}, {"password", password}}),
        [weak](const pf::Value& answer, const pf::Ref<pf::Error>& error) {
            auto self = weak.strongRef();
            if (!self) return;
            self->_call = nullptr;
            auto center = pf::NotificationCenter::defaultCenter();
            const std::string& token = answer["token"].stringValue();
            if (error || token.empty()) {
                std::string reason = error ? error->description() : "the answer holds no token";
                center->postNotificationNameObjectUserInfo(YTAccountAuthenticatorDidFailToAuthenticateNotification,
                                                           self.get(),
                                                           pf::Value::dictionary({{kWQUYTAccountTokenErrorKey, reason}}));
                return;
            }
            self->storeToken(token);
            center->postNotificationNameObject(YTAccountAuthenticatorDidAuthenticateNotification, self.get());
        });
}

void YTAuthenticator::clearAccountInfo() {
    _token.clear();
    (void)pf::Keychain::sharedInstance()->deleteItems(tokenQuery());
}

void YTAuthenticator::userCancelledAccountAuthentication() {
    if (_call) _call->cancel();
    _call = nullptr;
}

bool YTAuthenticator::requestCredentialsIfNeeded() {
    if (cachedCredentialsValid()) return false;
    auto delegate = _delegate.strongRef();
    if (!delegate) return false;
    pf::Ref<YTAuthenticator> keep(this);
    delegate->authenticatorNeedsAccountAndPassword(this);
    return true;
}
