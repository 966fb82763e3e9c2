#include "Duzuraz/DuzurazError.h"

#include "Duzuraz/DuzurazLocalization.h"
#include "platform/foundation/Bundle.h"
#include "vaz/vurozu-core/src/Base/DZErr.h"

namespace {

const char* messageKeyForCode(int64_t code) {
    switch (code) {
    case 107:
    case 113:
    case 119: return "DuzurazErrorMessagePleaseReLogin";
    case 111:
    case 112:
    case 120:
    case 122:
    case 139:
    case 144: return "DuzurazErrorMessagePlaybackProblem";
    case 117:
    case 131:
    case 133: return "DuzurazErrorMessageIncorrectCredentials";
    case 135:
    case 137: return "DuzurazErrorMessageSubtitlesDownloadProblem";
    case 138: return "DuzurazErrorMessageSubtitlesAlreadySelected";
    case 140: return "DuzurazErrorMessageLoginProcessingInProgress";
    case 141: return "DuzurazErrorMessageLoginUserLoggedIn";
    case 143: return "DuzurazErrorMessageFatalError";
    case 145: return "DuzurazErrorMessageOtherContentPlaying";
    case 146: return "DuzurazErrorMessageContentNotPlaying";
    case 147: return "DuzurazErrorMessagePlaybackCommandProcessingInProgress";
    case 148: return "DuzurazErrorMessageUnsupportedSWVersion";
    default: return "DuzurazErrorMessageServiceUnavailable";
    }
}

// A message from the service, shown as it stands.
constexpr int64_t kServiceMessageCode = 2000;
// How many codes of the errors underneath a description names.
constexpr int kUnderlyingCodesShown = 2;

std::optional<std::string> defaultDescription(const std::string& domain, int64_t code) {
    if (domain == DuzurazErrorDomain) return DuzurazError::localizedDescriptionForDuzurazError(code);
    if (domain == DuzurazInternalErrorDomain) return DuzurazError::localizedMessageForDuzurazInternalErrorCode(code);
    if (domain == VIZOErrorDomain) return DuzurazError::localizedMessageForVIZOErrorCode(code);
    return std::nullopt;
}

pf::Ref<pf::Error> underlyingOf(const pf::Error& error) {
    return error.userInfo()[pf::PFUnderlyingErrorKey].objectValueAs<pf::Error>();
}

}  // namespace

pf::Ref<pf::Error> DuzurazError::initWithDomainCodeLocalizedDescriptionExtraUserInfoUnderlyingError(
    const std::string& domain, int64_t code, const std::optional<std::string>& localizedDescription,
    const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError) {
    pf::Value userInfo = extraUserInfo.isDictionary() ? extraUserInfo : pf::Value::dictionary();
    if (localizedDescription) {
        std::string description = *localizedDescription;
        if (code != kServiceMessageCode) {
            description += " (" + std::to_string(code);
            if (domain == DuzurazErrorDomain) {
                int shown = 0;
                for (pf::Ref<pf::Error> next = underlyingError; next && shown < kUnderlyingCodesShown;
                     next = underlyingOf(*next)) {
                    if (next->domain() == DuzurazErrorDomain || next->domain() == DuzurazInternalErrorDomain) {
                        description += ":" + std::to_string(next->code());
                        ++shown;
                    } else if (next->domain() == VIZOErrorDomain) {
                        description += ":" + localizedMessageForVIZOErrorCode(next->code());
                        ++shown;
                    }
                }
            }
            description += ")";
        }
        userInfo.setObjectForKey(description, pf::PFLocalizedDescriptionKey);
    }
    if (underlyingError)
        userInfo.setObjectForKey(pf::Value(pf::Ref<pf::Object>(underlyingError)), pf::PFUnderlyingErrorKey);
    return pf::Error::errorWithDomainCodeUserInfo(domain, code, std::move(userInfo));
}

pf::Ref<pf::Error> DuzurazError::errorWithDomainCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
    const std::string& domain, int64_t code, const pf::Value& extraUserInfo,
    const std::optional<std::string>& localizedDescription, const pf::Ref<pf::Error>& underlyingError) {
    const std::optional<std::string> description =
        localizedDescription ? localizedDescription : defaultDescription(domain, code);
    return initWithDomainCodeLocalizedDescriptionExtraUserInfoUnderlyingError(domain, code, description, extraUserInfo,
                                                                              underlyingError);
}

pf::Ref<pf::Error> DuzurazError::errorWithDomainCodeUnderlyingError(const std::string& domain, int64_t code,
                                                                    const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeExtraUserInfoLocalizedDescriptionUnderlyingError(domain, code, pf::Value(), std::nullopt,
                                                                               underlyingError);
}

pf::Ref<pf::Error> DuzurazError::errorWithDomainCodeExtraUserInfoUnderlyingError(
    const std::string& domain, int64_t code, const pf::Value& extraUserInfo,
    const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeExtraUserInfoLocalizedDescriptionUnderlyingError(domain, code, extraUserInfo,
                                                                               std::nullopt, underlyingError);
}

pf::Ref<pf::Error> DuzurazError::duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
    int64_t code, const pf::Value& extraUserInfo, const std::optional<std::string>& localizedDescription,
    const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeExtraUserInfoLocalizedDescriptionUnderlyingError(DuzurazErrorDomain, code, extraUserInfo,
                                                                               localizedDescription, underlyingError);
}

pf::Ref<pf::Error> DuzurazError::duzurazErrorWithCodeUnderlyingError(int64_t code,
                                                                     const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeUnderlyingError(DuzurazErrorDomain, code, underlyingError);
}

pf::Ref<pf::Error> DuzurazError::duzurazErrorWithCodeExtraUserInfoUnderlyingError(
    int64_t code, const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeExtraUserInfoUnderlyingError(DuzurazErrorDomain, code, extraUserInfo, underlyingError);
}

pf::Ref<pf::Error> DuzurazError::duzurazInternalErrorWithCodeUnderlyingError(
    int64_t code, const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeUnderlyingError(DuzurazInternalErrorDomain, code, underlyingError);
}

pf::Ref<pf::Error> DuzurazError::duzurazInternalErrorWithCodeExtraUserInfoUnderlyingError(
    int64_t code, const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeExtraUserInfoUnderlyingError(DuzurazInternalErrorDomain, code, extraUserInfo,
                                                           underlyingError);
}

pf::Ref<pf::Error> DuzurazError::vizoErrorWithCodeUnderlyingError(int64_t code,
                                                                  const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeUnderlyingError(VIZOErrorDomain, code, underlyingError);
}

pf::Ref<pf::Error> DuzurazError::vizoErrorWithCodeExtraUserInfoUnderlyingError(
    int64_t code, const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError) {
    return errorWithDomainCodeExtraUserInfoUnderlyingError(VIZOErrorDomain, code, extraUserInfo, underlyingError);
}

std::string DuzurazError::localizedDescriptionForDuzurazError(int64_t code) {
    return DuzurazLocalization::localizedStringForKeyValueTableBundle(messageKeyForCode(code), "", "Duzuraz", nullptr);
}

std::string DuzurazError::localizedMessageForDuzurazInternalErrorCode(int64_t code) {
    switch (code) {
    case 2: return "DuzurazInternalErrorVazNotAvailable";
    case 3: return "DuzurazInternalErrorInvalidDiviceAccountKey";
    case 4: return "DuzurazInternalErrorHTTPError";
    case 5: return "DuzurazInternalErrorDeviceAccountCreateFailed";
    case 6: return "DuzurazInternalErrorSetCurrentDeviceAccountFailed";
    case 7: return "DuzurazInternalErrorFailedToGetDeviceTokens";
    case 8: return "DuzurazInternalErrorDuzurazIdMissingInCookies";
    default: return "DuzurazInternalError";
    }
}

std::string DuzurazError::localizedMessageForVIZOErrorCode(int64_t code) {
    const char* name = duzuraz::DZErrName::lookup(static_cast<duzuraz::DZErrors>(static_cast<int32_t>(code)));
    return name && *name ? std::string(name) : std::string("DZErr");
}
