#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

// The media-accessibility preferences the players and the caption renderer read: SDH and
// video-description preferences and the caption appearance. Domain
// "com.zelto.mediaaccessibility" of the current user, written to disk on every change. Any thread.
class PFColor;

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

// Caption-style profiles: named sets of caption colours and opacities, one of them active. The
// built-in "default" profile always exists, cannot be edited or removed, has order number 0 and is
// active while no other profile is. The user's profiles are kept under
// kKRXCaptionProfilesKey, the active one's identifier under kKRXActiveCaptionProfileKey.
inline constexpr const char* kKRXCaptionProfilesKey = "CaptionProfiles";
inline constexpr const char* kKRXActiveCaptionProfileKey = "ActiveCaptionProfile";
inline constexpr const char* kKRXDefaultCaptionProfile = "default";

// Every profile's identifier, the built-in one first, then the user's by identifier.
std::vector<std::string> captionProfileIdentifiers();
bool captionProfileExists(const std::string& profile);
// A new editable profile with no name, order or opacities yet; its identifier.
std::string createCaptionProfile();
// False for the built-in profile and unknown ones. Removing the active profile makes the
// built-in one active.
bool removeCaptionProfile(const std::string& profile);
bool captionProfileIsEditable(const std::string& profile);
// "" for an unknown profile or one without a name.
std::string captionProfileName(const std::string& profile);
// nullopt when the profile has no numeric order.
std::optional<double> captionProfileOrder(const std::string& profile);
std::optional<double> captionProfileBackgroundOpacity(const std::string& profile);
std::optional<double> captionProfileWindowOpacity(const std::string& profile);
// The setters change editable profiles only.
void setCaptionProfileName(const std::string& profile, const std::string& name);
void setCaptionProfileOrder(const std::string& profile, double order);
void setCaptionProfileBackgroundOpacity(const std::string& profile, double opacity);
void setCaptionProfileWindowOpacity(const std::string& profile, double opacity);
std::string activeCaptionProfile();
// Unknown profiles are refused.
void setActiveCaptionProfile(const std::string& profile);

// Posted on the default centre, on the main thread, after every change of a caption profile or
// of the active one (whichever thread wrote it). No object.
inline constexpr const char* kMACaptionAppearanceSettingsChangedNotification =
    "kMACaptionAppearanceSettingsChangedNotification";

// The caption appearance of one profile, by caption element: the foreground is the text, the
// window the box behind the caption block, the background the box behind each character. Every
// value is nullopt (or null) while it is not set; the built-in profile has none. As with the
// setters above, only editable profiles change.
pf::Ref<PFColor> captionProfileForegroundColor(const std::string& profile);
void setCaptionProfileForegroundColor(const std::string& profile, const PFColor& color);
pf::Ref<PFColor> captionProfileWindowColor(const std::string& profile);
void setCaptionProfileWindowColor(const std::string& profile, const PFColor& color);
pf::Ref<PFColor> captionProfileBackgroundColor(const std::string& profile);
void setCaptionProfileBackgroundColor(const std::string& profile, const PFColor& color);
std::optional<double> captionProfileForegroundOpacity(const std::string& profile);
void setCaptionProfileForegroundOpacity(const std::string& profile, double opacity);

// Caption font styles.
enum class CaptionFontStyle : int64_t {
    Default = 0,
    MonospacedWithSerif = 1,
    ProportionalWithSerif = 2,
    MonospacedWithoutSerif = 3,
    ProportionalWithoutSerif = 4,
    Casual = 5,
    Cursive = 6,
    SmallCapital = 7,
};
inline constexpr int64_t kCaptionFontStyleCount = 8;
// The face name (PostScript name) of the font kept for the style.
std::optional<std::string> captionProfileFontForStyle(const std::string& profile, CaptionFontStyle style);
void setCaptionProfileFontForStyle(const std::string& profile, const std::string& postScriptName, CaptionFontStyle style);
// The text size as a factor of the renderer's base size.
std::optional<double> captionProfileRelativeCharacterSize(const std::string& profile);
void setCaptionProfileRelativeCharacterSize(const std::string& profile, double size);
// 1 none, 2 raised, 3 depressed, 4 uniform, 5 drop shadow.
std::optional<int64_t> captionProfileTextEdgeStyle(const std::string& profile);
void setCaptionProfileTextEdgeStyle(const std::string& profile, int64_t style);

// Whether the styling a video carries wins over the profile's value of an attribute.
enum class CaptionVideoOverride {
    ForegroundColor,
    WindowColor,
    ForegroundOpacity,
    WindowOpacity,
    RelativeCharacterSize,
    TextEdgeStyle,
};
std::optional<bool> captionProfileVideoOverride(const std::string& profile, CaptionVideoOverride attribute);
void setCaptionProfileVideoOverride(const std::string& profile, CaptionVideoOverride attribute, bool overrides);
std::optional<bool> captionProfileVideoOverrideFontForStyle(const std::string& profile, CaptionFontStyle style);
void setCaptionProfileVideoOverrideFontForStyle(const std::string& profile, CaptionFontStyle style, bool overrides);

}  // namespace KRXMediaAccessibility
