#pragma once

#include "platform/base/Forward.h"

#include <optional>

namespace pf {

// The protection version of the file system that holds the open file `fd`. The box's data
// partition carries no such attribute here, so the version is the one the box is configured with:
// the decimal number in the box root's "/var/db/vimmera/fs-protection-version", 4 (the current
// one) when that file is absent. A bad descriptor, an unreadable file or a text that is not a
// number is a failure (nullopt with the error).
inline constexpr const char* kPFDataProtectionVersionPath = "/var/db/vimmera/fs-protection-version";
inline constexpr int kPFCurrentDataProtectionVersion = 4;

[[nodiscard]] std::optional<int> dataProtectionVersion(int fd, Ref<Error>* error = nullptr);

}  // namespace pf
