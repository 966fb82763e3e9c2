#pragma once

#include "platform/base/Error.h"

#include <cstdint>
#include <optional>
#include <string>

// The framework's error domain; texts come from the tables "GXErrorTitles",
// "GXErrorFailureReasons" and "GXErrorRecoverySuggestions" of the framework's strings, keyed by
// the code's decimal form.
inline constexpr const char* GexloErrorDomain = "GexloErrors";
inline constexpr const char* PFLocalizedRecoverySuggestionErrorKey = "PFLocalizedRecoverySuggestion";

// Framework error codes used across the shell.
inline constexpr int32_t kGXErrorNoContent = 300;
inline constexpr int32_t kGXErrorNoRemoteContent = 350;
// A sign-in the playback asked for failed or was cancelled.
inline constexpr int32_t kGXErrorAuthenticationFailed = 370;
inline constexpr int32_t kGXErrorRestrictedByParentalControls = 1100;

pf::Ref<pf::Error> errorWithGXError(int32_t code);
// Texts missing from the tables (a text equal to its key) are left out; the user info's entries
// are set over the texts.
pf::Ref<pf::Error> errorWithGXErrorUserInfo(int32_t code, const pf::Value& userInfo);
pf::Ref<pf::Error> errorWithGXErrorWithDescriptionWithReasonAndSuggestion(
    int32_t code, const std::optional<std::string>& description,
    const std::optional<std::string>& reason, const std::optional<std::string>& suggestion);
pf::Ref<pf::Error> errorWithGXErrorWithDescriptionWithReasonAndSuggestionUserInfo(
    int32_t code, const std::optional<std::string>& description,
    const std::optional<std::string>& reason, const std::optional<std::string>& suggestion,
    const pf::Value& userInfo);
