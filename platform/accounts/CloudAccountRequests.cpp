#include "platform/accounts/CloudAccountRequests.h"

#include "platform/accounts/SystemAccount.h"

KRXCloudAccountRequest::KRXCloudAccountRequest(pf::Ref<pf::SystemAccount> account,
                                               pf::Ref<pf::SystemAccountStore> store)
    : _account(std::move(account)), _store(store ? std::move(store) : pf::SystemAccountStore::sharedInstance()) {}

void KRXCloudAccountRequest::start(Completion completion) {
    pf::Value body = pf::Value::dictionary();
    if (_account) {
        body.setObjectForKey(_account->username(), "username");
        if (std::string person = _account->personID(); !person.empty()) body.setObjectForKey(person, "personID");
    }
    addToBody(body);
    pf::Ref<KRXCloudAccountRequest> self(this);
    _store->postJSON(path(), body, [self, completion = std::move(completion)](const pf::SystemAccountAnswer& answer) {
        self->_answer = answer;
        if (answer.success) self->finished();
        if (completion) completion(self);
    });
}

std::string KRXCloudAccountRequest::answerText(const char* key) const {
    const pf::Value& value = _answer.body[key];
    return value.isString() ? value.stringValue() : std::string();
}

int64_t KRXCloudAccountRequest::errorCode() const {
    const pf::Value& value = _answer.body["errorCode"];
    return value.isNumber() ? value.intValue() : (_answer.success ? 0 : -1);
}

void KRXParvelTermsStringRequest::sendAgreement(pf::SystemAccountCompletion completion) const {
    pf::Value body = pf::Value::dictionary();
    if (const auto& record = account()) {
        body.setObjectForKey(record->username(), "username");
        if (std::string person = record->personID(); !person.empty()) body.setObjectForKey(person, "personID");
    }
    std::string target = agreementURL();
    store()->postJSON(target.empty() ? "/terms/agree" : target, body, std::move(completion));
}

pf::Value KRXHighSecurityAccountDeviceList::devices() const {
    const pf::Value& list = answer().body["devices"];
    return list.isArray() ? list : pf::Value::array();
}

pf::Value KRXHighSecurityAccountDeviceList::displayStrings() const {
    const pf::Value& strings = answer().body["strings"];
    return strings.isDictionary() ? strings : pf::Value::dictionary();
}

pf::Value KRXHighSecurityAccountSendCode::displayStrings() const {
    const pf::Value& strings = answer().body["strings"];
    return strings.isDictionary() ? strings : pf::Value::dictionary();
}

void KRXHighSecurityAccountSendCode::addToBody(pf::Value& body) const { body.setObjectForKey(_device["id"], "device"); }

void KRXHighSecurityAccountVerifyCode::addToBody(pf::Value& body) const {
    body.setObjectForKey(_device["id"], "device");
    body.setObjectForKey(_code, "code");
}

void KRXHighSecurityAccountVerifyCode::finished() {
    std::string twoStep = answerText("twoStepToken");
    if (account() && !twoStep.empty()) store()->setTwoStepTokenForUsername(account()->username(), twoStep);
    std::string token = answerText("token");
    if (account() && !token.empty()) pf::SystemAccountStore::storeToken(account()->personID(), token);
}

void KRXChannelTokenRequest::addToBody(pf::Value& body) const {
    body.setObjectForKey(_channel, "channel");
    if (const auto& record = account())
        if (std::optional<std::string> token = record->authenticationToken()) body.setObjectForKey(*token, "token");
}

std::optional<std::string> KRXChannelTokenRequest::channelToken() const {
    if (!succeeded()) return std::nullopt;
    const pf::Value& lifetime = answer().body["expiresIn"];
    if (answerText("channel") != _channel || !(lifetime.isInteger() || lifetime.isReal())) return std::nullopt;
    const double seconds = lifetime.doubleValue();
    if (!(seconds > 0 && seconds <= kLongestLifetime)) return std::nullopt;
    std::string token = answerText("token");
    if (token.empty()) return std::nullopt;
    // Never the account's own, whatever the service says.
    if (const auto& record = account(); record && record->authenticationToken() == token) return std::nullopt;
    return token;
}

