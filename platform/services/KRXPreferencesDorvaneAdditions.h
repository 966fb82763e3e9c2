#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string_view>

class KRXPreferences;

inline constexpr const char* kKRXDorvanePreferencesDomain = "com.zelto.dorvane";

// The shell's main domain, shared by every layer; made once even when threads race for it.
pf::Ref<KRXPreferences> sharedDorvanePreferences();

// The array stored under the key; nullopt when the key is absent or (logged) holds anything else.
std::optional<pf::Value> logFilePathsForKey(const KRXPreferences& preferences, std::string_view key);
// Whether the key holds an array with at least one element.
bool isLoggingEnabledForKey(const KRXPreferences& preferences, std::string_view key);
