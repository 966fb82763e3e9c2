#pragma once

#include "platform/base/Error.h"

#include <optional>
#include <string>

// The channel's errors.
inline constexpr const char* kYTErrorDomain = "com.zelto.vimmera.yt";
// The service refused the credentials; also a request the channel does not know how to make.
inline constexpr int64_t kYTErrorCodeRefused = 0;
// The account is not valid.
inline constexpr int64_t kYTErrorCodeAccountNotValid = 2;

// An error of the channel's domain, with the description under the standard key when one is given.
pf::Ref<pf::Error> ytErrorWithCodeLocalizedDescription(int64_t code, const std::optional<std::string>& description);
