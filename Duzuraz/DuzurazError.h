#pragma once

#include "platform/base/Error.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr const char* DuzurazErrorDomain = "com.duzuraz.Duzuraz.ErrorDomain";
inline constexpr const char* DuzurazInternalErrorDomain = "com.duzuraz.DuzurazInternal.ErrorDomain";
inline constexpr const char* VIZOErrorDomain = "com.duzuraz.VIZO.ErrorDomain";

// The errors the facade hands the shell: one of three domains, a code, and a description in the
// user's language that names the code and up to two codes of the errors underneath, e.g.
// "A problem occurred while playing this item. … (139:145:147)". They are pf::Errors; this
// class only makes them.
class DuzurazError {
public:
    // A present description (an empty one counts) replaces the message lookup of the domain:
    // the message table for DuzurazErrorDomain, the internal message, the client library's name
    // of the code for VIZOErrorDomain; other domains have none.
    static pf::Ref<pf::Error> errorWithDomainCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
        const std::string& domain, int64_t code, const pf::Value& extraUserInfo,
        const std::optional<std::string>& localizedDescription, const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> errorWithDomainCodeUnderlyingError(const std::string& domain, int64_t code,
                                                                 const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> errorWithDomainCodeExtraUserInfoUnderlyingError(
        const std::string& domain, int64_t code, const pf::Value& extraUserInfo,
        const pf::Ref<pf::Error>& underlyingError);

    // The error asked for, also for codes after a fatal one (143): no later error is turned into
    // a fatal one.
    static pf::Ref<pf::Error> duzurazErrorWithCodeExtraUserInfoLocalizedDescriptionUnderlyingError(
        int64_t code, const pf::Value& extraUserInfo, const std::optional<std::string>& localizedDescription,
        const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> duzurazErrorWithCodeUnderlyingError(int64_t code,
                                                                  const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> duzurazErrorWithCodeExtraUserInfoUnderlyingError(
        int64_t code, const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> duzurazInternalErrorWithCodeUnderlyingError(int64_t code,
                                                                          const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> duzurazInternalErrorWithCodeExtraUserInfoUnderlyingError(
        int64_t code, const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> vizoErrorWithCodeUnderlyingError(int64_t code, const pf::Ref<pf::Error>& underlyingError);
    static pf::Ref<pf::Error> vizoErrorWithCodeExtraUserInfoUnderlyingError(int64_t code,
                                                                            const pf::Value& extraUserInfo,
                                                                            const pf::Ref<pf::Error>& underlyingError);

    static pf::Ref<pf::Error> initWithDomainCodeLocalizedDescriptionExtraUserInfoUnderlyingError(
        const std::string& domain, int64_t code, const std::optional<std::string>& localizedDescription,
        const pf::Value& extraUserInfo, const pf::Ref<pf::Error>& underlyingError);

    static std::string localizedDescriptionForDuzurazError(int64_t code);
    static std::string localizedMessageForDuzurazInternalErrorCode(int64_t code);
    static std::string localizedMessageForVIZOErrorCode(int64_t code);
};
