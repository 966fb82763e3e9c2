// The account flows' shared pieces: a completed activation made the signed-in identity, and what
// a failed registration callback becomes.
#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazAccountBridge.h"
#include "Duzuraz/DuzurazError.h"
#include "Duzuraz/DuzurazIdentity.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr int64_t kNetworkErrorCode = 108;
constexpr int64_t kCredentialsRejectedCode = 117;
constexpr int64_t kServiceMessageCode = 2000;
constexpr int64_t kLoginFailedCode = 131;

}  // namespace

pf::Ref<pf::Error> Duzuraz::handleErrorDefaultErrorCode(const pf::Value& callback, int64_t defaultCode) {
    if (!callback.isDictionary())
        return DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
            defaultCode, pf::Value(), std::nullopt, configError());

    const std::string result = callback["result"].isString() ? callback["result"].stringValue() : std::string();
    std::optional<std::string> message;
    if (callback["message"].isString() && !callback["message"].stringValue().empty())
        message = callback["message"].stringValue();
    pf::Ref<pf::Error> coreError;
    if (callback.containsKey("code"))
        coreError = DuzurazError::vizoErrorWithCodeUnderlyingError(callback["code"].intValue(), nullptr);

    if (result == "ERROR") return DuzurazError::duzurazErrorWithCodeUnderlyingError(defaultCode, coreError);
    if (result == "NETWORK_ERROR") return DuzurazError::duzurazErrorWithCodeUnderlyingError(kNetworkErrorCode, coreError);
    if (result == "ACTION_ID") {
        const int64_t action = callback["actionID"].intValue();
        switch (action) {
        case 2:
            _KRXLog(3, kKRXSystemLog, "Got unexpected actionID (%d).", static_cast<int>(action));
            return DuzurazError::duzurazErrorWithCodeUnderlyingError(kNetworkErrorCode, coreError);
        case 3:
        case 9:
            if (message)
                return DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
                    kServiceMessageCode, callback, message, coreError);
            break;
        case 4:
        case 8:
            // The service ended the authentication: the user is signed out here too, quietly,
            // since the flow's own failure follows.
            forceLogoutUser(false);
            return DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
                kCredentialsRejectedCode, callback, std::nullopt, coreError);
        case 5:
        case 6:
        case 10:
        case 11:
        case 12:
            _KRXLog(3, kKRXSystemLog, "Got unexpected actionID (%d).", static_cast<int>(action));
            break;
        default:
            break;
        }
    }
    return DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(defaultCode, callback,
                                                                                            message, coreError);
}

pf::Value Duzuraz::handleCompletedActivationUseInternalError(const pf::Value& cookies, bool useInternal,
                                                             pf::Ref<pf::Error>* error) {
    const auto failed = [&](const pf::Ref<pf::Error>& underlying, pf::Value partial = pf::Value()) {
        if (error) *error = DuzurazError::duzurazErrorWithCodeUnderlyingError(kLoginFailedCode, underlying);
        return partial;
    };
    if (error) *error = nullptr;
    if (!cookies.isArray() || cookies.count() < 2 || !setDuzurazTokensFromZadoCookies(cookies)) return failed(nullptr);

    std::shared_ptr<DuzurazAccountBridge> bridge = DuzurazAccountBridge::shared();
    const std::optional<std::string> account = bridge->currentDeviceAccount();
    pf::Ref<pf::Error> fetchError;
    const std::optional<std::string> user = fetchUserIdError(useInternal, &fetchError);
    if (!user || !account) return failed(fetchError);

    setUserId(user);
    const std::optional<std::vector<std::string>> languages = fetchPreferredLanguagesError(useInternal, nullptr);
    if (!languages) scheduleFetchPreferredLanguage(false);

    const std::string value = duzurazIdValue().value_or(""), secureValue = secureDuzurazIdValue().value_or("");
    bridge->setItem(*account, kDuzurazUserIdKey, pf::Value(*user));
    bridge->setActivationTokens(pf::Value::dictionary({{kDuzurazIdKey, value}, {kSecureDuzurazIdKey, secureValue}}));
    pf::Value identity = pf::Value::dictionary({{kDuzurazIdKey, value}, {kSecureDuzurazIdKey, secureValue}});

    pf::Ref<pf::Error> configurationError;
    const pf::Value configuration =
        configureError(pf::Value::dictionary({{kDuzurazConfigureParameterCustomer, *user}}), &configurationError);
    if (configuration.isNull()) return failed(nullptr, identity);

    setUserForciblyLoggedOut(false);
    adoptConfiguration(configuration);
    if (languages) setUserAccountPreferredLanguages(languages);

    identity.setObjectForKey(*user, kDuzurazUserIdKey);
    const std::optional<std::string> uiBoot = uiBootUrl(), genericFeed = genericFeedUrl();
    if (uiBoot) identity.setObjectForKey(*uiBoot, kUIBootUrlKey);
    if (genericFeed) identity.setObjectForKey(*genericFeed, kGenericFeedUrlKey);

    bridge->setItem(*account, kDuzurazIdKeyKey, pf::Value(duzurazIdKey().value_or("")));
    bridge->setItem(*account, kSecureDuzurazIdKeyKey, pf::Value(secureDuzurazIdKey().value_or("")));
    if (uiBoot) bridge->setItem(*account, kUIBootUrlKey, pf::Value(*uiBoot));
    if (genericFeed) bridge->setItem(*account, kGenericFeedUrlKey, pf::Value(*genericFeed));
    if (languages) {
        pf::Value list = pf::Value::array();
        for (const std::string& language : *languages) list.append(language);
        bridge->setItem(*account, kDuzurazUserPreferredLanguages, list);
    }
    return identity;
}
