#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>

namespace pf {

// User-info keys.
inline constexpr const char* PFLocalizedDescriptionKey = "PFLocalizedDescription";
inline constexpr const char* PFLocalizedFailureReasonErrorKey = "PFLocalizedFailureReason";
inline constexpr const char* PFUnderlyingErrorKey = "PFUnderlyingError";
inline constexpr const char* PFFilePathErrorKey = "PFFilePath";
inline constexpr const char* PFURLErrorKey = "PFErrorFailingURLKey";

// Domains of the platform's own errors.
inline constexpr const char* PFPOSIXErrorDomain = "PFPOSIXErrorDomain";
inline constexpr const char* PFFoundationErrorDomain = "PFFoundationErrorDomain";
inline constexpr const char* PFURLErrorDomain = "PFURLErrorDomain";
// Status codes of the media and audio services: -50 is a bad parameter.
inline constexpr const char* PFOSStatusErrorDomain = "PFOSStatusErrorDomain";

// A failure: domain, integer code and a user-info dictionary.
class Error final : public Object {
public:
    Error(std::string domain, int64_t code, Value userInfo = Value());

    static Ref<Error> errorWithDomainCodeUserInfo(std::string domain, int64_t code,
                                                  Value userInfo = Value());
    // An error whose user info carries PFLocalizedDescriptionKey.
    static Ref<Error> withDescription(std::string domain, int64_t code, std::string description);
    // A POSIX errno with strerror's text, optionally naming the file.
    static Ref<Error> posix(int errnoValue, const std::string& path = {});

    const std::string& domain() const { return _domain; }
    int64_t code() const { return _code; }
    const Value& userInfo() const { return _userInfo; }
    // The user info's localized description, or "The operation couldn't be completed. (domain
    // error code.)".
    std::string localizedDescription() const;

    bool isEqual(const Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

private:
    ~Error() override = default;

    std::string _domain;
    int64_t _code;
    Value _userInfo;
};

// Sets *error when the caller asked for it.
inline void setError(Ref<Error>* error, Ref<Error> value) {
    if (error) *error = std::move(value);
}

}  // namespace pf
