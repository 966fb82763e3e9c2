// The account flows' shared pieces: what a failed registration callback becomes.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazError.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr int64_t kNetworkErrorCode = 108;
constexpr int64_t kCredentialsRejectedCode = 117;
constexpr int64_t kServiceMessageCode = 2000;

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
