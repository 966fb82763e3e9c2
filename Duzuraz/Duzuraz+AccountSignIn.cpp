// Signing the user in (e-mail and password, or activation tokens), signing out, the user upgrade
// after a software update, the device validation these share with the login-required check, and
// the gate that lets one account flow run at a time. Each flow ends in one notification.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/HttpCookieManager.h"
#include "platform/base/Strings.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"

#include <algorithm>

namespace {

constexpr int64_t kLogoutNobodySignedInCode = 113;
constexpr int64_t kCredentialsRejectedCode = 117;
constexpr int64_t kOtherDeviceFamilyCode = 126;
constexpr int64_t kLoginFailedCode = 131;
constexpr int64_t kLogoutFailedCode = 132;
constexpr int64_t kLoginRequiredFailedCode = 130;
constexpr int64_t kFlowRunningCode = 140;
constexpr int64_t kUserSignedInCode = 141;
constexpr int64_t kNotStartedCode = 142;
constexpr int64_t kInternalBridgeNotReadyCode = 2;

pf::Ref<pf::Error> error(int64_t code) { return DuzurazError::duzurazErrorWithCodeUnderlyingError(code, nullptr); }

pf::Ref<pf::Error> bridgeNotReady(int64_t code) {
    return DuzurazError::duzurazErrorWithCodeUnderlyingError(
        code, DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(kInternalBridgeNotReadyCode, nullptr));
}

bool isComplete(const pf::Value& result) {
    return result["result"].isString() && result["result"].stringValue() == "COMPLETE";
}

void overwrite(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// The two identity cookies' values from the store; none unless both are there.
std::optional<pf::Value> storedIdentityTokens() {
    pf::Ref<HttpCookieManager> store = HttpCookieManager::sharedInstance();
    const std::optional<std::string> id = store->valueForKey(kDuzurazIdKey);
    const std::optional<std::string> secure = store->valueForKey(kSecureDuzurazIdKey);
    if (!id || !secure) return std::nullopt;
    return pf::Value::dictionary({{kDuzurazIdKey, *id}, {kSecureDuzurazIdKey, *secure}});
}

// Why a sign-in may not begin, or none. Nothing was attempted yet, so the identity stays as it is.
pf::Ref<pf::Error> signInRefusal(Duzuraz& facade) {
    if (facade.runtimeState() != 2) return error(kNotStartedCode);
    if (facade.userId()) return error(kUserSignedInCode);
    if (!facade.vimmera()) return error(kOtherDeviceFamilyCode);
    if (!DuzurazAccountBridge::shared()->isReady()) return bridgeNotReady(kLoginFailedCode);
    return nullptr;
}

}  // namespace

// --- The gate -------------------------------------------------------------------------------

bool Duzuraz::enterAccountFlow(AccountFlow flow) {
    {
        std::lock_guard guard(_loginLock);
        if (loginProcessing()) return false;
        setLoginProcessing(true);
        _accountFlow = flow;
    }
    armAccountFlowWatch();
    return true;
}

// Called before each bridge request of a flow: without a limit one lost callback would keep every
// later flow out. Only the wait for the bridge is limited, not the service requests in between.
void Duzuraz::armAccountFlowWatch() {
    uint64_t generation = 0;
    {
        std::lock_guard guard(_loginLock);
        generation = ++_accountFlowGeneration;
    }
    pf::Ref<Duzuraz> self(this);
    pf::RunLoop::performOnMainThread([self, generation] {
        pf::RunLoop::main()->performAfterDelay(kDuzurazAccountFlowTimeout,
                                               [self, generation] { self->accountFlowTimedOut(generation); });
    });
}

bool Duzuraz::accountFlowRunning(AccountFlow flow) {
    std::lock_guard guard(_loginLock);
    if (!loginProcessing() || _accountFlow != flow) return false;
    // The callback came: the watch armed for it stands down.
    ++_accountFlowGeneration;
    return true;
}

void Duzuraz::endAccountFlow() {
    setLoginProcessing(false);
    _accountFlow = AccountFlow::none;
}

void Duzuraz::accountFlowTimedOut(uint64_t generation) {
    AccountFlow flow = AccountFlow::none;
    {
        std::lock_guard guard(_loginLock);
        if (!loginProcessing() || generation != _accountFlowGeneration) return;
        // The flag stays set until the failure below is posted; its callbacks are dropped from here.
        flow = _accountFlow;
        _accountFlow = AccountFlow::none;
    }
    _KRXLog(3, kKRXSystemLog, "Duzuraz account: a bridge callback did not come in time");
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    {
        std::lock_guard guard(_validateDeviceLock);
        _validateDeviceCallback.reset();
    }
    const pf::Ref<Duzuraz> self(this);
    switch (flow) {
    case AccountFlow::login:
        wipeCredentials();
        bridge->removeEventListener(DuzurazVazObjectCallback(self, &Duzuraz::loginEmailActivateCallback), "activate");
        postLoginFailureClearProgress(error(kLoginFailedCode), true);
        break;
    case AccountFlow::tokens:
        bridge->removeEventListener(DuzurazVazObjectCallback(self, &Duzuraz::loginNewUserSignUpActivateCallback),
                                    "activate");
        postLoginWithTokensFailureClearProgress(error(kLoginFailedCode), true);
        break;
    case AccountFlow::logout:
        removeDeviceTokensCallback(DuzurazVazObjectCallback(self, &Duzuraz::logoutDeviceTokensCallback));
        postLogoutFailureClearProgress(error(kLogoutFailedCode), true);
        break;
    case AccountFlow::loginRequired:
        removeDeviceTokensCallback(DuzurazVazObjectCallback(self, &Duzuraz::loginRequiredDeviceTokensCallback));
        postLoginRequiredFailureClearProgress(error(kLoginRequiredFailedCode), true);
        break;
    case AccountFlow::none:
        break;
    }
}

void Duzuraz::wipeCredentials() {
    std::lock_guard guard(_loginLock);
    overwrite(_userEmail);
    overwrite(_userPassword);
}

// --- Posting --------------------------------------------------------------------------------

void Duzuraz::postSuccessNotificationUserInfo(const std::string& name, const pf::Value& userInfo) {
    {
        std::lock_guard guard(_loginLock);
        endAccountFlow();
    }
    postNotificationNameObjectUserInfo(name, pf::Ref<pf::Object>(this), userInfo);
}

void Duzuraz::postFailureNotificationErrorClearProgress(const std::string& name, const pf::Ref<pf::Error>& error,
                                                        bool clearProgress) {
    if (clearProgress) {
        std::lock_guard guard(_loginLock);
        endAccountFlow();
    }
    postNotificationNameObjectError(name, pf::Ref<pf::Object>(this), error);
}

void Duzuraz::postLoginRequiredSuccess(const pf::Value& userInfo) {
    _KRXLog(4, kKRXSystemLog, "postLoginRequiredSuccess");
    postSuccessNotificationUserInfo(didLoginRequiredNotificationName().value_or(DuzurazDidLoginRequiredNotification),
                                    userInfo);
}

void Duzuraz::postLoginRequiredFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress) {
    _KRXLog(4, kKRXSystemLog, "postLoginRequiredFailure");
    postFailureNotificationErrorClearProgress(
        didFailLoginRequiredNotificationName().value_or(DuzurazDidFailLoginRequiredNotification), error,
        clearProgress);
}

void Duzuraz::postLoginSuccess(const pf::Value& userInfo) {
    postSuccessNotificationUserInfo(DuzurazDidLoginNotification, userInfo);
}

void Duzuraz::postLoginFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress) {
    if (clearProgress) purgeIdentity();
    postFailureNotificationErrorClearProgress(DuzurazDidFailLoginNotification, error, clearProgress);
}

void Duzuraz::postLoginWithTokensSuccess(const pf::Value& userInfo) {
    postSuccessNotificationUserInfo(DuzurazDidLoginWithTokensNotification, userInfo);
}

void Duzuraz::postLoginWithTokensFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress) {
    if (clearProgress) purgeIdentity();
    postFailureNotificationErrorClearProgress(DuzurazDidFailLoginWithTokensNotification, error, clearProgress);
}

void Duzuraz::postLogoutSuccess(const pf::Value& userInfo) {
    postSuccessNotificationUserInfo(DuzurazDidLogoutNotification, userInfo);
}

void Duzuraz::postLogoutFailureClearProgress(const pf::Ref<pf::Error>& error, bool clearProgress) {
    postFailureNotificationErrorClearProgress(DuzurazDidFailLogoutNotification, error, clearProgress);
}

// --- Device validation ----------------------------------------------------------------------

void Duzuraz::validateDevice(const DuzurazVazObjectCallback& callback) {
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    {
        std::lock_guard guard(_validateDeviceLock);
        _validateDeviceCallback = callback;
    }
    const pf::Ref<Duzuraz> self(this);
    if (bridge->currentDeviceAccount()) {
        selectDeviceAccountForValidateDeviceCallback(pf::Value::dictionary({{"result", "COMPLETE"}}));
        return;
    }
    const pf::Value accounts = bridge->deviceAccounts();
    if (accounts.isArray() && accounts.count() > 0 && accounts[size_t(0)]["accountKey"].isString()) {
        bridge->selectDeviceAccount(accounts[size_t(0)]["accountKey"].stringValue(),
                                    DuzurazVazObjectCallback(self, &Duzuraz::selectDeviceAccountForValidateDeviceCallback));
        return;
    }
    bridge->createDeviceAccount(DuzurazVazObjectCallback(self, &Duzuraz::createDeviceAccountForValidateDeviceCallback));
}

void Duzuraz::selectDeviceAccountForValidateDeviceCallback(const pf::Value& result) {
    std::optional<DuzurazVazObjectCallback> callback;
    {
        std::lock_guard guard(_validateDeviceLock);
        callback.swap(_validateDeviceCallback);
    }
    if (callback) callback->performWithObject(result);
}

void Duzuraz::createDeviceAccountForValidateDeviceCallback(const pf::Value& result) {
    if (isComplete(result) && result["key"].isString()) {
        DuzurazAccountBridge::shared()->selectDeviceAccount(
            result["key"].stringValue(),
            DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::selectDeviceAccountForValidateDeviceCallback));
        return;
    }
    // The failure's details are not the waiting flow's: it reports its own default code.
    selectDeviceAccountForValidateDeviceCallback(pf::Value::dictionary({{"result", "ERROR"}}));
}

// --- E-mail sign-in -------------------------------------------------------------------------

void Duzuraz::loginPassword(const std::string& email, const std::string& password) {
    if (!enterAccountFlow(AccountFlow::login)) {
        postLoginFailureClearProgress(error(kFlowRunningCode), false);
        return;
    }
    if (pf::Ref<pf::Error> why = signInRefusal(*this)) {
        postFailureNotificationErrorClearProgress(DuzurazDidFailLoginNotification, why, true);
        return;
    }
    {
        std::lock_guard guard(_loginLock);
        _userEmail = email;
        _userPassword = password;
    }
    armAccountFlowWatch();
    validateDevice(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginValidateDeviceAccountCallback));
}

void Duzuraz::loginValidateDeviceAccountCallback(const pf::Value& result) {
    if (!accountFlowRunning(AccountFlow::login)) return;
    if (!isComplete(result)) {
        wipeCredentials();
        postLoginFailureClearProgress(handleErrorDefaultErrorCode(result, kLoginFailedCode), true);
        return;
    }
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    bridge->addEventListener(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginEmailActivateCallback),
                             "activate");
    std::string email, password;
    {
        std::lock_guard guard(_loginLock);
        email.swap(_userEmail);
        password.swap(_userPassword);
    }
    // Sent as typed: blanks may belong to a password.
    if (!pf::trim(email).empty() && !pf::trim(password).empty()) {
        armAccountFlowWatch();
        bridge->emailActivate(email, password);
    } else {
        postLoginFailure();
    }
    overwrite(email);
    overwrite(password);
}

void Duzuraz::postLoginFailure() {
    DuzurazAccountBridge::shared()->removeEventListener(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginEmailActivateCallback), "activate");
    if (!accountFlowRunning(AccountFlow::login)) return;
    postLoginFailureClearProgress(error(kCredentialsRejectedCode), true);
}

void Duzuraz::loginEmailActivateCallback(const pf::Value& event) {
    DuzurazAccountBridge::shared()->removeEventListener(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginEmailActivateCallback), "activate");
    if (!accountFlowRunning(AccountFlow::login)) return;
    if (!isComplete(event)) {
        postLoginFailureClearProgress(handleErrorDefaultErrorCode(event, kLoginFailedCode), true);
        return;
    }
    pf::Ref<pf::Error> failure;
    const pf::Value identity = handleCompletedActivationUseInternalError(event["cookies"], false, &failure);
    // A configuration that fails after the activation fails the sign-in: one outcome, no identity.
    if (failure || !identity.isDictionary() || identity.count() == 0) {
        postLoginFailureClearProgress(failure ? failure : error(kLoginFailedCode), true);
        return;
    }
    postLoginSuccess(identity);
}

// --- Token sign-in --------------------------------------------------------------------------

void Duzuraz::loginWithTokens(const pf::Value& tokens) {
    if (!enterAccountFlow(AccountFlow::tokens)) {
        postLoginWithTokensFailureClearProgress(error(kFlowRunningCode), false);
        return;
    }
    if (pf::Ref<pf::Error> why = signInRefusal(*this)) {
        postFailureNotificationErrorClearProgress(DuzurazDidFailLoginWithTokensNotification, why, true);
        return;
    }
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    bridge->addEventListener(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginNewUserSignUpActivateCallback), "activate");
    armAccountFlowWatch();
    bridge->tokenActivate(tokens);
}

void Duzuraz::loginNewUserSignUpActivateCallback(const pf::Value& event) {
    DuzurazAccountBridge::shared()->removeEventListener(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginNewUserSignUpActivateCallback), "activate");
    if (!accountFlowRunning(AccountFlow::tokens)) return;
    if (isComplete(event)) {
        // A configuration failure beside the identity does not fail a token sign-in.
        const pf::Value identity = handleCompletedActivationUseInternalError(event["cookies"], true, nullptr);
        if (identity.isDictionary() && identity.count() > 0) {
            postLoginWithTokensSuccess(identity);
            return;
        }
    }
    postLoginWithTokensFailureClearProgress(handleErrorDefaultErrorCode(event, kLoginFailedCode), true);
}

// --- Sign-out -------------------------------------------------------------------------------

void Duzuraz::logout() {
    if (!enterAccountFlow(AccountFlow::logout)) {
        postLogoutFailureClearProgress(error(kFlowRunningCode), false);
        return;
    }
    if (runtimeState() != 2) return postLogoutFailureClearProgress(error(kNotStartedCode), true);
    if (!userId()) return postLogoutFailureClearProgress(error(kLogoutNobodySignedInCode), true);
    // Forgotten here first, so the user is signed out locally whatever the bridge answers.
    setUserForciblyLoggedOut(false);
    purgeIdentity();
    if (!vimmera()) return postLogoutFailureClearProgress(error(kOtherDeviceFamilyCode), true);
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    if (!bridge->isReady()) return postLogoutFailureClearProgress(bridgeNotReady(kLogoutFailedCode), true);
    armAccountFlowWatch();
    bridge->deactivateAll(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::logoutDeactivateAllCallback));
}

void Duzuraz::logoutDeactivateAllCallback(const pf::Value& result) {
    if (!accountFlowRunning(AccountFlow::logout)) return;
    if (!isComplete(result)) {
        postLogoutFailureClearProgress(handleErrorDefaultErrorCode(result, kLogoutFailedCode), true);
        return;
    }
    armAccountFlowWatch();
    validateDevice(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::logoutValidateDeviceAccountCallback));
}

void Duzuraz::logoutValidateDeviceAccountCallback(const pf::Value& result) {
    if (!accountFlowRunning(AccountFlow::logout)) return;
    if (!isComplete(result)) {
        postLogoutFailureClearProgress(handleErrorDefaultErrorCode(result, kLogoutFailedCode), true);
        return;
    }
    indicateGettingDeviceTokens();
    addDeviceTokensCallback(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::logoutDeviceTokensCallback));
    armAccountFlowWatch();
    DuzurazAccountBridge::shared()->getDeviceTokens();
}

void Duzuraz::logoutDeviceTokensCallback(const pf::Value& event) {
    removeDeviceTokensCallback(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::logoutDeviceTokensCallback));
    if (!accountFlowRunning(AccountFlow::logout)) return;
    // The device keeps its own identity cookies and no user.
    if (event.isDictionary() && setDeviceTokensFromZadoCookies(event["cookies"])) {
        pf::Value userInfo = pf::Value::dictionary();
        if (std::optional<std::string> feed = genericFeedUrl())
            userInfo.setObjectForKey(*feed, DuzurazNotificationUserInfoGenericFeedUrl);
        postLogoutSuccess(userInfo);
        return;
    }
    postLogoutFailureClearProgress(handleErrorDefaultErrorCode(event, kLogoutFailedCode), true);
}

// --- User upgrade ---------------------------------------------------------------------------

void Duzuraz::upgradeCustomerBoundCookiesToDoubleBound() {
    if (!storedIdentityTokens()) {
        postNotificationNameObjectUserInfo(DuzurazDidFailUserUpgradeNotification, pf::Ref<pf::Object>(this),
                                           pf::Value());
        return;
    }
    refreshCookiesFromAPI();
    validateDevice(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::userUpgradeValidateDeviceCallback));
}

void Duzuraz::userUpgradeValidateDeviceCallback(const pf::Value&) {
    // Whatever the validation said, the reissued cookies decide.
    const std::optional<pf::Value> tokens = storedIdentityTokens();
    if (!tokens) {
        postNotificationNameObjectUserInfo(DuzurazDidFailUserUpgradeNotification, pf::Ref<pf::Object>(this),
                                           pf::Value());
        return;
    }
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    bridge->addEventListener(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::userUpgradeTokenActivateCallback), "activate");
    bridge->tokenActivate(*tokens);
}

void Duzuraz::userUpgradeTokenActivateCallback(const pf::Value& event) {
    DuzurazAccountBridge::shared()->removeEventListener(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::userUpgradeTokenActivateCallback), "activate");
    pf::Ref<pf::Error> failure;
    if (isComplete(event)) {
        const pf::Value identity = handleCompletedActivationUseInternalError(event["cookies"], true, &failure);
        if (identity.isDictionary() && identity.count() > 0) {
            postNotificationNameObjectUserInfo(DuzurazDidUserUpgradeNotification, pf::Ref<pf::Object>(this),
                                               identity);
            return;
        }
    }
    postNotificationNameObjectError(DuzurazDidFailUserUpgradeNotification, pf::Ref<pf::Object>(this),
                                    failure ? failure : error(kLoginFailedCode));
}
