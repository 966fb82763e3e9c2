// Must the user sign in? The check first brings the three copies of the identity into line (the
// library's account and its stored items, the cookie store, the service's user), resetting the
// device account to the device's own identity when they disagree, and then answers with
// "required" and the user's start URLs.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "platform/base/Error.h"
#include "platform/foundation/URLError.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr int64_t kConfigurationFailedCode = 108;
constexpr int64_t kLoginRequiredFailedCode = 130;
constexpr int64_t kFlowRunningCode = 140;
constexpr int64_t kNotStartedCode = 142;
constexpr int64_t kInternalBridgeNotReadyCode = 2;
constexpr int64_t kInternalUserIdFailedCode = 12;
constexpr int64_t kInternalOtherDeviceFamilyCode = 126;

pf::Ref<pf::Error> failure(int64_t code, const pf::Ref<pf::Error>& underlying = nullptr) {
    return DuzurazError::duzurazErrorWithCodeUnderlyingError(code, underlying);
}

pf::Ref<pf::Error> overInternal(int64_t internalCode, const pf::Ref<pf::Error>& underlying = nullptr) {
    return failure(kLoginRequiredFailedCode,
                   DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(internalCode, underlying));
}

bool isComplete(const pf::Value& result) {
    return result["result"].isString() && result["result"].stringValue() == "COMPLETE";
}

bool present(const std::optional<std::string>& value) { return value && !value->empty(); }

std::optional<std::string> text(const pf::Value& value) {
    if (!value.isString()) return std::nullopt;
    return value.stringValue();
}

}  // namespace

void Duzuraz::adoptConfiguration(const pf::Value& result) {
    setBuiltinConfig(result[DuzurazNotificationUserInfoBuiltinConfig]);
    setCustomConfig(result[DuzurazNotificationUserInfoCustomConfig]);
    applyBuiltinConfig(builtinConfig().objectValueAs<BuiltinConfig>());
}

void Duzuraz::loginRequired() { runDetached(&Duzuraz::loginRequiredStep); }

void Duzuraz::loginRequiredAsync() {
    _KRXLog(4, kKRXSystemLog, "loginRequired");
    if (!enterAccountFlow(AccountFlow::loginRequired)) {
        postLoginRequiredFailureClearProgress(failure(kFlowRunningCode), false);
        return;
    }
    const int32_t state = runtimeState();
    if (state != 2 && !(state == 1 && loginRequiredAllowedForStartup()))
        return postLoginRequiredFailureClearProgress(failure(kNotStartedCode), true);
    if (!vimmera()) return postLoginRequiredFailureClearProgress(overInternal(kInternalOtherDeviceFamilyCode), true);
    if (!DuzurazAccountBridge::shared()->isReady())
        return postLoginRequiredFailureClearProgress(overInternal(kInternalBridgeNotReadyCode), true);
    armAccountFlowWatch();
    validateDevice(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginRequiredValidateDeviceAccountCallback));
}

pf::Value Duzuraz::loginRequiredUserInfo(bool required, bool withUser) {
    pf::Value userInfo = pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, required}});
    if (withUser)
        if (std::optional<std::string> user = userId()) userInfo.setObjectForKey(*user, DuzurazNotificationUserInfoDuzurazUserId);
    if (std::optional<std::string> boot = uiBootUrl()) userInfo.setObjectForKey(*boot, DuzurazNotificationUserInfoUiBootUrl);
    if (std::optional<std::string> feed = genericFeedUrl())
        userInfo.setObjectForKey(*feed, DuzurazNotificationUserInfoGenericFeedUrl);
    return userInfo;
}

void Duzuraz::resetDeviceAccountForLoginRequired() {
    purgeIdentity();
    armAccountFlowWatch();
    DuzurazAccountBridge::shared()->deactivateAll(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginRequiredDeactivateAllCallback));
}

void Duzuraz::loginRequiredValidateDeviceAccountCallback(const pf::Value& result) {
    if (!accountFlowRunning(AccountFlow::loginRequired)) return;
    // A device account that could not be made or selected says nothing about the accounts the
    // library holds: they are kept, and the check fails.
    if (!isComplete(result)) {
        postLoginRequiredFailureClearProgress(handleErrorDefaultErrorCode(result, kLoginRequiredFailedCode), true);
        return;
    }
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    const std::optional<std::string> account = bridge->currentDeviceAccount();
    const pf::Value tokens = bridge->activationTokens().value_or(pf::Value());
    setDuzurazIdValue(text(tokens[kDuzurazIdKey]));
    setSecureDuzurazIdValue(text(tokens[kSecureDuzurazIdKey]));
    if (present(duzurazIdValue()) && present(secureDuzurazIdValue()) && account) {
        setDuzurazIdKey(text(bridge->getItem(*account, kDuzurazIdKeyKey)));
        setSecureDuzurazIdKey(text(bridge->getItem(*account, kSecureDuzurazIdKeyKey)));
        setUserId(text(bridge->getItem(*account, kDuzurazUserIdKey)));
        setUiBootUrl(text(bridge->getItem(*account, kUIBootUrlKey)));
        setGenericFeedUrl(text(bridge->getItem(*account, kGenericFeedUrlKey)));
        const pf::Value languages = bridge->getItem(*account, kDuzurazUserPreferredLanguages);
        if (languages.isArray()) {
            std::vector<std::string> list;
            for (const pf::Value& language : languages.arrayValue())
                if (language.isString()) list.push_back(language.stringValue());
            setUserAccountPreferredLanguages(list);
        }
    }
    if (!vizoIdentityMatchesCookies() && !syncVizoWithCookies()) return;

    const bool registered = bridge->registered();
    const bool deviceIdentity = present(duzurazIdKey()) && present(duzurazIdValue()) &&
                                present(secureDuzurazIdKey()) && present(secureDuzurazIdValue()) &&
                                present(genericFeedUrl());
    if (!deviceIdentity || (registered && (!present(userId()) || !present(uiBootUrl())))) {
        resetDeviceAccountForLoginRequired();
        return;
    }
    pf::Ref<pf::Error> configurationError;
    const pf::Value configuration =
        registered ? configureError(pf::Value::dictionary({{kDuzurazConfigureParameterCustomer, *userId()}}),
                                    &configurationError)
                   : configureError(pf::Value(), &configurationError);
    if (configuration.isNull()) {
        postLoginRequiredFailureClearProgress(failure(kConfigurationFailedCode, configurationError), true);
        return;
    }
    adoptConfiguration(configuration);
    const std::optional<std::string> boot = uiBootUrl(), feed = genericFeedUrl();
    if (registered) {
        if (account) {
            if (boot) bridge->setItem(*account, kUIBootUrlKey, pf::Value(*boot));
            if (feed) bridge->setItem(*account, kGenericFeedUrlKey, pf::Value(*feed));
        }
        scheduleFetchPreferredLanguage(true);
        postLoginRequiredSuccess(loginRequiredUserInfo(false, true));
        return;
    }
    // The device holds only its own identity: no user, no user's start page.
    if (account) {
        bridge->removeItem(*account, kUIBootUrlKey);
        if (feed) bridge->setItem(*account, kGenericFeedUrlKey, pf::Value(*feed));
        setUserId(std::nullopt);
        bridge->removeItem(*account, kDuzurazUserIdKey);
    }
    pf::Value userInfo = pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, true}});
    if (feed) userInfo.setObjectForKey(*feed, DuzurazNotificationUserInfoGenericFeedUrl);
    postLoginRequiredSuccess(userInfo);
}

bool Duzuraz::syncVizoWithCookies() {
    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    const pf::Ref<Duzuraz> self(this);
    bool synced = false;
    if (bridge->registered() && hasDoubleBoundCookies()) {
        const std::optional<std::string> account = bridge->currentDeviceAccount();
        const std::optional<std::string> stored =
            account ? text(bridge->getItem(*account, kDuzurazUserIdKey)) : std::nullopt;
        pf::Ref<pf::Error> fetchError;
        std::optional<std::string> fetched;
        if (stored) fetched = fetchUserIdError(false, &fetchError);
        const pf::Ref<pf::Error> cause =
            fetchError ? fetchError->userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>() : nullptr;
        if (stored && fetched == stored) {
            synced = true;
        } else if (stored && !fetched && !(cause && cause->code() == pf::PFURLErrorUserCancelledAuthentication)) {
            postLoginRequiredFailureClearProgress(overInternal(kInternalUserIdFailedCode, fetchError), true);
        } else {
            _KRXLog(4, kKRXSystemLog, "syncVizoWithCookies deactivateAll");
            resetDeviceAccountForLoginRequired();
        }
    } else if (bridge->registered()) {
        _KRXLog(4, kKRXSystemLog, "syncVizoWithCookies deactivateAll 2");
        resetDeviceAccountForLoginRequired();
    } else {
        _KRXLog(4, kKRXSystemLog, "syncVizoWithCookies getDeviceTokens");
        indicateGettingDeviceTokens();
        purgeIdentity();
        addDeviceTokensCallback(DuzurazVazObjectCallback(self, &Duzuraz::loginRequiredDeviceTokensCallback));
        armAccountFlowWatch();
        bridge->getDeviceTokens();
    }
    _KRXLog(4, kKRXSystemLog, "syncVizoWithCookies synced = %d", synced ? 1 : 0);
    return synced;
}

void Duzuraz::loginRequiredDeactivateAllCallback(const pf::Value& result) {
    if (!accountFlowRunning(AccountFlow::loginRequired)) return;
    if (!isComplete(result)) {
        postLoginRequiredFailureClearProgress(handleErrorDefaultErrorCode(result, kLoginRequiredFailedCode), true);
        return;
    }
    armAccountFlowWatch();
    validateDevice(DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this),
                                            &Duzuraz::loginRequiredValidateDeviceAccountAfterDeactivateAllCallback));
}

void Duzuraz::loginRequiredValidateDeviceAccountAfterDeactivateAllCallback(const pf::Value& result) {
    if (!accountFlowRunning(AccountFlow::loginRequired)) return;
    if (!isComplete(result)) {
        postLoginRequiredFailureClearProgress(handleErrorDefaultErrorCode(result, kLoginRequiredFailedCode), true);
        return;
    }
    indicateGettingDeviceTokens();
    purgeIdentity();
    addDeviceTokensCallback(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginRequiredDeviceTokensCallback));
    armAccountFlowWatch();
    DuzurazAccountBridge::shared()->getDeviceTokens();
}

void Duzuraz::loginRequiredDeviceTokensCallback(const pf::Value& event) {
    removeDeviceTokensCallback(
        DuzurazVazObjectCallback(pf::Ref<Duzuraz>(this), &Duzuraz::loginRequiredDeviceTokensCallback));
    if (!accountFlowRunning(AccountFlow::loginRequired)) return;
    if (!event.isDictionary() || !setDeviceTokensFromZadoCookies(event["cookies"])) {
        postLoginRequiredFailureClearProgress(handleErrorDefaultErrorCode(event, kLoginRequiredFailedCode), true);
        return;
    }
    // The answer stands without a configuration.
    const pf::Value configuration = configureError(pf::Value(), nullptr);
    if (!configuration.isNull()) adoptConfiguration(configuration);
    postLoginRequiredSuccess(loginRequiredUserInfo(!DuzurazAccountBridge::shared()->registered(), false));
}
