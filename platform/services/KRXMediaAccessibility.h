#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

// The media-accessibility preferences the players and the caption renderer read: SDH and
// video-description preferences and the caption appearance. Domain
// "com.zelto.mediaaccessibility" of the current user, written to disk on every change. Any thread.
namespace KRXMediaAccessibility {

inline constexpr const char* kKRXMediaAccessibilityDomain = "com.zelto.mediaaccessibility";
inline constexpr const char* kKRXPrefersSDHKey = "PrefersSDH";
inline constexpr const char* kKRXPrefersVideoDescriptionsKey = "PrefersVideoDescriptions";
inline constexpr const char* kKRXPreferredCaptionLanguagesKey = "PreferredCaptionLanguages";
inline constexpr const char* kKRXCaptionDisplayTypeKey = "CaptionDisplayType";
inline constexpr const char* kKRXSelectedCaptionLanguageKey = "SelectedCaptionLanguage";

enum class CaptionDisplayType : int64_t { ForcedOnly = 0, Automatic = 1, AlwaysOn = 2 };

// nullopt while no value is stored.
std::optional<bool> prefersSDH();
void setPrefersSDH(bool prefers);
std::optional<bool> prefersVideoDescriptions();
void setPrefersVideoDescriptions(bool prefers);

// An array of language codes.
pf::Value preferredCaptionLanguages();
void setPreferredCaptionLanguages(const pf::Value& languages);
std::optional<CaptionDisplayType> captionDisplayType();
void setCaptionDisplayType(CaptionDisplayType type);
std::optional<std::string> selectedCaptionLanguage();
// Makes the code the selected language and puts it first among the preferred ones.
void addSelectedCaptionLanguage(const std::string& code);

}  // namespace KRXMediaAccessibility
