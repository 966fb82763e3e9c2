/*
 * Keeps caption and accessibility settings in one preferences domain, whose file the renderer
 * reads. Single settings are read straight from the domain, and writes end with a synchronize.
 * Caption profiles live together in one dictionary keyed by identifier, so changing one value
 * reads, changes and writes back that whole dictionary under profilesLock(), then announces the
 * change through the main thread. Getters check the type of what is stored and report a missing or
 * malformed value as such, leaving the fallback to the caller. The default profile counts as
 * existing even without an entry.
 */
#include "platform/services/KRXMediaAccessibility.h"

#include "platform/base/Check.h"
#include "platform/base/UUID.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPreferences.h"

#include <mutex>

namespace KRXMediaAccessibility {
namespace {

pf::Ref<KRXPreferences> domain() { return KRXPreferences::preferencesForDomain(kKRXMediaAccessibilityDomain); }

// nullopt keeps "never set" apart from a stored false, so a caller can apply its own default.
std::optional<bool> storedBool(const char* key) {
    pf::Value value = domain()->objectForKey(key);
    if (!value.isNumber()) return std::nullopt;
    return value.boolValue();
}

void store(const pf::Value& value, const char* key) {
    auto preferences = domain();
    preferences->setObjectForKey(value, key);
    // The renderer re-reads the file; a failed write leaves its old state, which is all it can do.
    (void)preferences->synchronize();
}

}  // namespace

std::optional<bool> prefersSDH() { return storedBool(kKRXPrefersSDHKey); }
void setPrefersSDH(bool prefers) { store(pf::Value(prefers), kKRXPrefersSDHKey); }
std::optional<bool> prefersVideoDescriptions() { return storedBool(kKRXPrefersVideoDescriptionsKey); }
void setPrefersVideoDescriptions(bool prefers) { store(pf::Value(prefers), kKRXPrefersVideoDescriptionsKey); }

// A missing or malformed list reads as an empty array, which lets addSelectedCaptionLanguage()
// loop over the result without a type check.
pf::Value preferredCaptionLanguages() {
    pf::Value value = domain()->objectForKey(kKRXPreferredCaptionLanguagesKey);
    return value.isArray() ? value : pf::Value::array();
}

// Anything but an array is stored as an empty array, so passing a null value clears the list.
void setPreferredCaptionLanguages(const pf::Value& languages) {
    store(languages.isArray() ? languages : pf::Value::array(), kKRXPreferredCaptionLanguagesKey);
}

std::optional<CaptionDisplayType> captionDisplayType() {
    pf::Value value = domain()->objectForKey(kKRXCaptionDisplayTypeKey);
    // The range is checked before the cast, so a stored 0, 1 or 2 becomes a display type while -1
    // or 3 reads as not set. A new enumerator needs the upper bound raised with it.
    if (!value.isInteger() || value.intValue() < 0 || value.intValue() > 2) return std::nullopt;
    return CaptionDisplayType(value.intValue());
}

void setCaptionDisplayType(CaptionDisplayType type) { store(pf::Value(int64_t(type)), kKRXCaptionDisplayTypeKey); }

std::optional<std::string> selectedCaptionLanguage() { return domain()->stringForKey(kKRXSelectedCaptionLanguageKey); }

// Moves the language to the front instead of adding it twice: with "en", "fr", "de" stored,
// selecting "fr" gives "fr", "en", "de".
void addSelectedCaptionLanguage(const std::string& code) {
    pf::Value languages = pf::Value::array({pf::Value(code)});
    pf::Value previous = preferredCaptionLanguages();
    for (size_t i = 0; i < previous.count(); ++i)
        if (previous[i] != pf::Value(code)) languages.append(previous[i]);
    auto preferences = domain();
    // Both keys are set before the one synchronize, so the reordered list and the selection are
    // written out together.
    preferences->setObjectForKey(languages, kKRXPreferredCaptionLanguagesKey);
    preferences->setObjectForKey(pf::Value(code), kKRXSelectedCaptionLanguageKey);
    (void)preferences->synchronize();  // as in store()
}

// MARK: Caption-style profiles

namespace {

// These strings are the stored format: renaming one makes the values already saved under it
// unreadable.
constexpr const char* kNameKey = "Name";
constexpr const char* kOrderKey = "Order";
constexpr const char* kBackgroundOpacityKey = "BackgroundOpacity";
constexpr const char* kWindowOpacityKey = "WindowOpacity";

pf::Value storedProfiles() {
    pf::Value profiles = domain()->objectForKey(kKRXCaptionProfilesKey);
    return profiles.isDictionary() ? profiles : pf::Value::dictionary();
}

// Null stands both for no entry and for an entry that is not a dictionary, so a malformed profile
// counts as absent wherever existence is tested.
pf::Value storedProfile(const std::string& profile) {
    const pf::Value& entry = storedProfiles()[profile];
    return entry.isDictionary() ? entry : pf::Value();
}

// Read-change-write of the profiles is one step, so that two threads writing different values
// of the same profile both keep theirs.
std::recursive_mutex& profilesLock() {
    // Recursive because setStyleValue() holds it while setProfileValue() takes it again on the
    // same thread.
    static std::recursive_mutex lock;
    return lock;
}

void postAppearanceChanged() {
    KRXPostNotificationOnMainThread(kMACaptionAppearanceSettingsChangedNotification, nullptr);
}

// The common path of the setters that change one value inside a profile; each call rewrites the
// whole profiles dictionary, not just the entry.
void setProfileValue(const std::string& profile, const char* key, const pf::Value& value) {
    {
        std::lock_guard<std::recursive_mutex> guard(profilesLock());
        pf::Value profiles = storedProfiles();
        pf::Value entry = profiles[profile];
        // Leaves the function, not just the block: an unknown profile is neither created nor
        // announced. The same holds for the default profile while it has no stored entry.
        if (!entry.isDictionary()) return;
        entry.setObjectForKey(value, key);
        profiles.setObjectForKey(entry, profile);
        store(profiles, kKRXCaptionProfilesKey);
    }
    postAppearanceChanged();
}

// nullopt means that the profile sets no such number, which callers must tell from a stored 0.
std::optional<double> number(const std::string& profile, const char* key) {
    const pf::Value& value = storedProfile(profile)[key];
    if (!value.isNumber()) return std::nullopt;
    return value.doubleValue();
}

}  // namespace

// The default profile comes first, and a stored entry under its identifier is skipped so that it
// is not listed twice. The rest follow in the dictionary's own order; captionProfileOrder() is not
// applied here.
std::vector<std::string> captionProfileIdentifiers() {
    std::vector<std::string> identifiers{kKRXDefaultCaptionProfile};
    for (const auto& [identifier, entry] : storedProfiles().dictionaryValue())
        if (entry.isDictionary() && identifier != kKRXDefaultCaptionProfile) identifiers.push_back(identifier);
    return identifiers;
}

bool captionProfileExists(const std::string& profile) {
    return profile == kKRXDefaultCaptionProfile || !storedProfile(profile).isNull();
}

std::string createCaptionProfile() {
    const std::string identifier = pf::UUID::random().UUIDString();
    {
        std::lock_guard<std::recursive_mutex> guard(profilesLock());
        pf::Value profiles = storedProfiles();
        // An empty dictionary is enough for the profile to exist and for the setters to accept it.
        // It has no name, order or colours until they are set, and it does not become the active
        // profile.
        profiles.setObjectForKey(pf::Value::dictionary(), identifier);
        store(profiles, kKRXCaptionProfilesKey);
    }
    postAppearanceChanged();
    return identifier;
}

// False means that nothing was changed or announced: the default profile cannot be removed, nor
// can one that is not stored.
bool removeCaptionProfile(const std::string& profile) {
    {
        std::lock_guard<std::recursive_mutex> guard(profilesLock());
        if (profile == kKRXDefaultCaptionProfile || storedProfile(profile).isNull()) return false;
        pf::Value profiles = storedProfiles();
        profiles.removeObjectForKey(profile);
        auto preferences = domain();
        preferences->setObjectForKey(profiles, kKRXCaptionProfilesKey);
        // An active choice that names the removed profile is cleared before the synchronize below,
        // so both changes are written out together.
        if (preferences->stringForKey(kKRXActiveCaptionProfileKey) == profile)
            preferences->setObjectForKey(pf::Value(), kKRXActiveCaptionProfileKey);
        (void)preferences->synchronize();  // as in store()
    }
    postAppearanceChanged();
    return true;
}

// Stricter than captionProfileExists(): the default profile is refused even when an entry is
// stored under its identifier.
bool captionProfileIsEditable(const std::string& profile) {
    return profile != kKRXDefaultCaptionProfile && !storedProfile(profile).isNull();
}

std::string captionProfileName(const std::string& profile) {
    // The built-in profile has no stored name: the screens show it in the user's language.
    if (profile == kKRXDefaultCaptionProfile) return std::string();
    return storedProfile(profile)[kNameKey].stringValue();
}

// The default profile has the fixed order 0, whatever is stored for it. Another profile without a
// stored number has no order at all, which differs from 0.
std::optional<double> captionProfileOrder(const std::string& profile) {
    if (profile == kKRXDefaultCaptionProfile) return 0.0;
    return number(profile, kOrderKey);
}

std::optional<double> captionProfileBackgroundOpacity(const std::string& profile) {
    return number(profile, kBackgroundOpacityKey);
}

std::optional<double> captionProfileWindowOpacity(const std::string& profile) { return number(profile, kWindowOpacityKey); }

void setCaptionProfileName(const std::string& profile, const std::string& name) {
    setProfileValue(profile, kNameKey, pf::Value(name));
}

void setCaptionProfileOrder(const std::string& profile, double order) {
    setProfileValue(profile, kOrderKey, pf::Value(order));
}

void setCaptionProfileBackgroundOpacity(const std::string& profile, double opacity) {
    setProfileValue(profile, kBackgroundOpacityKey, pf::Value(opacity));
}

void setCaptionProfileWindowOpacity(const std::string& profile, double opacity) {
    setProfileValue(profile, kWindowOpacityKey, pf::Value(opacity));
}

// The stored identifier is checked at each read, so one whose profile no longer exists gives the
// default profile instead of a dangling choice.
std::string activeCaptionProfile() {
    std::optional<std::string> active = domain()->stringForKey(kKRXActiveCaptionProfileKey);
    return active && captionProfileExists(*active) ? *active : std::string(kKRXDefaultCaptionProfile);
}

void setActiveCaptionProfile(const std::string& profile) {
    {
        std::lock_guard<std::recursive_mutex> guard(profilesLock());
        // Checked under the same lock as the write, so removeCaptionProfile() on another thread
        // cannot delete the profile in between. An unknown profile leaves the active one as it was
        // and posts nothing.
        if (!captionProfileExists(profile)) return;
        store(pf::Value(profile), kKRXActiveCaptionProfileKey);
    }
    postAppearanceChanged();
}

// MARK: Caption appearance

namespace {

constexpr const char* kForegroundColorKey = "ForegroundColor";
constexpr const char* kWindowColorKey = "WindowColor";
constexpr const char* kBackgroundColorKey = "BackgroundColor";
constexpr const char* kForegroundOpacityKey = "ForegroundOpacity";
constexpr const char* kFontsKey = "FontForStyle";
constexpr const char* kRelativeCharacterSizeKey = "RelativeCharacterSize";
constexpr const char* kTextEdgeStyleKey = "TextEdgeStyle";
constexpr const char* kVideoOverrideFontsKey = "VideoOverrideFontForStyle";

// Maps each attribute to its own stored flag. Fonts are not among them, because their override is
// kept per style under kVideoOverrideFontsKey.
const char* videoOverrideKey(CaptionVideoOverride attribute) {
    switch (attribute) {
    case CaptionVideoOverride::ForegroundColor: return "VideoOverrideForegroundColor";
    case CaptionVideoOverride::WindowColor: return "VideoOverrideWindowColor";
    case CaptionVideoOverride::ForegroundOpacity: return "VideoOverrideForegroundOpacity";
    case CaptionVideoOverride::WindowOpacity: return "VideoOverrideWindowOpacity";
    case CaptionVideoOverride::RelativeCharacterSize: return "VideoOverrideRelativeCharacterSize";
    case CaptionVideoOverride::TextEdgeStyle: return "VideoOverrideTextEdgeStyle";
    }
    PF_NOTREACHED();
    return "";
}

// Colours are kept as their four device-RGB components.
pf::Ref<PFColor> color(const std::string& profile, const char* key) {
    const pf::Value& value = storedProfile(profile)[key];
    // Exactly four numbers are needed: 1, 0, 0, 1 gives opaque red, while three components or one
    // that is not a number give null rather than a partly filled colour.
    if (!value.isArray() || value.count() != 4) return nullptr;
    double components[4];
    for (size_t i = 0; i < 4; ++i) {
        if (!value[i].isNumber()) return nullptr;
        components[i] = value[i].doubleValue();
    }
    return PFColor::colorWithRGBA(components[0], components[1], components[2], components[3]);
}

// The order red, green, blue, alpha must match the one in which color() reads the components back.
void setColor(const std::string& profile, const char* key, const PFColor& color) {
    setProfileValue(profile, key,
                    pf::Value::array({pf::Value(color.red()), pf::Value(color.green()), pf::Value(color.blue()),
                                      pf::Value(color.alpha())}));
}

// The profile counterpart of storedBool(): nullopt when the profile says nothing, so that an
// explicit false stays distinguishable.
std::optional<bool> flag(const std::string& profile, const char* key) {
    const pf::Value& value = storedProfile(profile)[key];
    if (!value.isNumber()) return std::nullopt;
    return value.boolValue();
}

// Dictionary keys are strings, so a style is stored under its decimal number: the style with value
// 3 has the key "3". Renumbering the enumerators would attach saved entries to other styles.
std::string styleKey(CaptionFontStyle style) { return std::to_string(int64_t(style)); }

// One entry of a per-style dictionary of the profile.
void setStyleValue(const std::string& profile, const char* key, CaptionFontStyle style, const pf::Value& value) {
    // Taken before the read, not only inside setProfileValue(): two threads setting different
    // styles would otherwise each write back a dictionary without the other's entry.
    std::lock_guard<std::recursive_mutex> guard(profilesLock());
    pf::Value styles = storedProfile(profile)[key];
    // The first style set for a key starts a new dictionary. If the profile itself is unknown,
    // setProfileValue() drops the result.
    if (!styles.isDictionary()) styles = pf::Value::dictionary();
    styles.setObjectForKey(value, styleKey(style));
    setProfileValue(profile, key, styles);
}

}  // namespace

pf::Ref<PFColor> captionProfileForegroundColor(const std::string& profile) { return color(profile, kForegroundColorKey); }
void setCaptionProfileForegroundColor(const std::string& profile, const PFColor& value) {
    setColor(profile, kForegroundColorKey, value);
}
pf::Ref<PFColor> captionProfileWindowColor(const std::string& profile) { return color(profile, kWindowColorKey); }
void setCaptionProfileWindowColor(const std::string& profile, const PFColor& value) {
    setColor(profile, kWindowColorKey, value);
}
pf::Ref<PFColor> captionProfileBackgroundColor(const std::string& profile) { return color(profile, kBackgroundColorKey); }
void setCaptionProfileBackgroundColor(const std::string& profile, const PFColor& value) {
    setColor(profile, kBackgroundColorKey, value);
}

// Stored apart from the alpha of the foreground colour: setting either leaves the other unchanged.
std::optional<double> captionProfileForegroundOpacity(const std::string& profile) {
    return number(profile, kForegroundOpacityKey);
}
void setCaptionProfileForegroundOpacity(const std::string& profile, double opacity) {
    setProfileValue(profile, kForegroundOpacityKey, pf::Value(opacity));
}

std::optional<std::string> captionProfileFontForStyle(const std::string& profile, CaptionFontStyle style) {
    const pf::Value& value = storedProfile(profile)[kFontsKey][styleKey(style)];
    // An empty name counts as no font, in line with the setter, which does not store one.
    if (!value.isString() || value.stringValue().empty()) return std::nullopt;
    return value.stringValue();
}
void setCaptionProfileFontForStyle(const std::string& profile, const std::string& postScriptName, CaptionFontStyle style) {
    // An empty name keeps the font set earlier; it does not clear it.
    if (postScriptName.empty()) return;
    setStyleValue(profile, kFontsKey, style, pf::Value(postScriptName));
}

std::optional<double> captionProfileRelativeCharacterSize(const std::string& profile) {
    return number(profile, kRelativeCharacterSizeKey);
}
void setCaptionProfileRelativeCharacterSize(const std::string& profile, double size) {
    setProfileValue(profile, kRelativeCharacterSizeKey, pf::Value(size));
}

// Unlike captionDisplayType(), this passes on the stored number without a range check, so callers
// must cope with values they do not know.
std::optional<int64_t> captionProfileTextEdgeStyle(const std::string& profile) {
    const pf::Value& value = storedProfile(profile)[kTextEdgeStyleKey];
    if (!value.isNumber()) return std::nullopt;
    return value.intValue();
}
void setCaptionProfileTextEdgeStyle(const std::string& profile, int64_t style) {
    setProfileValue(profile, kTextEdgeStyleKey, pf::Value(style));
}

std::optional<bool> captionProfileVideoOverride(const std::string& profile, CaptionVideoOverride attribute) {
    return flag(profile, videoOverrideKey(attribute));
}
void setCaptionProfileVideoOverride(const std::string& profile, CaptionVideoOverride attribute, bool overrides) {
    setProfileValue(profile, videoOverrideKey(attribute), pf::Value(overrides));
}

// Uses the same style keys as the fonts but in a separate dictionary, so a style can have an
// override flag without a font, or a font without a flag.
std::optional<bool> captionProfileVideoOverrideFontForStyle(const std::string& profile, CaptionFontStyle style) {
    const pf::Value& value = storedProfile(profile)[kVideoOverrideFontsKey][styleKey(style)];
    if (!value.isNumber()) return std::nullopt;
    return value.boolValue();
}
void setCaptionProfileVideoOverrideFontForStyle(const std::string& profile, CaptionFontStyle style, bool overrides) {
    setStyleValue(profile, kVideoOverrideFontsKey, style, pf::Value(overrides));
}

}  // namespace KRXMediaAccessibility
