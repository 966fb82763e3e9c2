/*
 * Reads a bundle's splash description, a property list named in its information list, and answers
 * questions about it in a given language and for a given device type. Titles and content go
 * through the same two steps: _conformsToRequirements picks the variant that fits the box's
 * wireless naming, then the string lookup tries a device-specific key before the plain one. The
 * strings table has the same name as the splash file. The description comes from the bundle, so
 * each value's type is checked before use, and a bad entry costs only itself.
 */
#include "system/setup/ZQPrivacyFlow.h"

#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQCapabilities.h"
#include "system/setup/ZQSplashBullet.h"
#include "system/setup/ZQSplashContent.h"
#include "system/setup/ZQUtilities.h"
#include "ui/core/foundation/BundleGXAdditions.h"

namespace {

// A splash description is a page of keys; anything this big is not one.
constexpr size_t kMaximumSplashSize = 4 << 20;

// Looks in the shell's own resources, not in the onboarding bundle; null when the resources or the
// image cannot be found.
pf::Ref<KRXImage> shellImage(const std::string& name, const std::string& type) {
    pf::Ref<pf::Bundle> resources = primaryResourceBundle();
    if (!resources) return nullptr;
    std::string path = pathForImageOfType(*resources, name, type);
    return path.empty() ? nullptr : KRXImage::imageWithPath(path);
}

}  // namespace

const char* _ZQLoggingFacility() { return "com.zelto.onboarding"; }

// Null in two cases, both logged: the information list names no splash, or the named file does not
// yield a dictionary.
pf::Ref<ZQPrivacyFlow> ZQPrivacyFlow::flowWithBundle(const ZQBundle& bundle) {
    pf::Ref<pf::Bundle> platformBundle(bundle.bundle());
    const pf::Value& name = platformBundle->infoDictionary()[kSplashContentNameKey];
    if (!name.isString() || name.stringValue().empty()) {
        _KRXLog(6, _ZQLoggingFacility(), "No GDPRSplash for bundle %@", bundle.identifier());
        return nullptr;
    }
    std::string path = platformBundle->pathForResourceOfType(name.stringValue(), "plist");
    pf::Value splash;
    if (!path.empty()) {
        // A file over the size limit is not parsed, and splash stays null for the check below.
        if (auto bytes = pf::readRegularFileNoFollow(path, kMaximumSplashSize)) splash = pf::propertyListWithData(*bytes);
    }
    if (!splash.isDictionary()) {
        _KRXLog(6, _ZQLoggingFacility(), "No splash found in bundle at path: %@", platformBundle->bundlePath());
        return nullptr;
    }
    return pf::make<ZQPrivacyFlow>(std::move(platformBundle), name.stringValue(), std::move(splash));
}

// A flow without a bundle has no strings table, so its texts come out as their bare keys and its
// identifier is "".
ZQPrivacyFlow::ZQPrivacyFlow(pf::Value splashContent) : _splashPlist(std::move(splashContent)) {}

ZQPrivacyFlow::ZQPrivacyFlow(pf::Ref<pf::Bundle> bundle, std::string splashContentName, pf::Value splashPlist)
    : _bundle(std::move(bundle)), _splashContentName(std::move(splashContentName)),
      _splashPlist(std::move(splashPlist)) {}

ZQPrivacyFlow::~ZQPrivacyFlow() = default;

std::string ZQPrivacyFlow::identifier() const {
    return _bundle ? _bundle->infoDictionary()[kBundleIdentifierKey].stringValue() : std::string();
}

uint64_t ZQPrivacyFlow::contentVersion() const {
    const pf::Value& version = _splashPlist["ContentVersion"];
    if (!version.isNumber()) return 0;
    int64_t value = version.intValue();
    // A negative number would wrap to a huge version when made unsigned (-1 to
    // 18446744073709551615), so it counts as 0, like a missing one.
    return value < 0 ? 0 : uint64_t(value);
}

bool ZQPrivacyFlow::platformSupported() const {
    const pf::Value& platforms = _splashPlist["SupportedPlatforms"];
    // No list means every platform, while an empty list means none, as the loop below then finds
    // no match.
    if (platforms.isNull()) return true;
    // A list the bundle got wrong does not let the text out on every platform.
    if (!platforms.isArray()) return false;
    const std::string current = pf::lowercase(_currentPlatform());
    for (const pf::Value& platform : platforms.arrayValue()) {
        // Case does not matter, and entries that are not strings are passed over.
        if (platform.isString() && pf::lowercase(platform.stringValue()) == current) return true;
    }
    return false;
}

bool ZQPrivacyFlow::showInCombinedList() const {
    const pf::Value& hide = _splashPlist["HideFromCombinedList"];
    if (hide.isNull()) return true;
    // A value of the wrong type is logged and then ignored, so the bundle stays in the list.
    if (!hide.isBool()) {
        _KRXLog(6, _ZQLoggingFacility(), "HideFromCombinedList must be a boolean");
        return true;
    }
    return !hide.boolValue();
}

bool ZQPrivacyFlow::isPersonallyIdentifiable() const {
    const pf::Value& iconType = _splashPlist["IconType"];
    return iconType.isString() && pf::equalsCaseInsensitive(iconType.stringValue(), "pii");
}

KRXImage* ZQPrivacyFlow::buttonIcon() {
    // The image is looked up at the first request, and only for a flow marked as "pii". The result
    // is remembered even when it is null, so a missing image is not searched for each time.
    if (!_buttonIconLoaded && isPersonallyIdentifiable()) setButtonIcon(shellImage("PII_header", "png"));
    return _buttonIcon.get();
}

void ZQPrivacyFlow::setButtonIcon(pf::Ref<KRXImage> icon) {
    _buttonIcon = std::move(icon);
    // Set for a null icon too: a caller can take the icon away for good, and buttonIcon() will not
    // bring the default back.
    _buttonIconLoaded = true;
}

bool ZQPrivacyFlow::_conformsToRequirement(const std::string& requirement) {
    // The box answers to exactly one of the two words, in any case. Any other requirement, a
    // misspelt one included, is not met.
    const std::string wireless = ZQCapabilities::sharedCapabilities()->isWAPI() ? "wlan" : "wifi";
    return pf::lowercase(requirement) == wireless;
}

bool ZQPrivacyFlow::_conformsToRequirements(const pf::Value& requirements) {
    // A list is met when any one of its words is, so ["wifi", "wlan"] fits every box and an empty
    // list fits none. A missing value, or one that is neither string nor list, sets no condition.
    if (requirements.isString()) return _conformsToRequirement(requirements.stringValue());
    if (!requirements.isArray()) return true;
    for (const pf::Value& requirement : requirements.arrayValue()) {
        if (requirement.isString() && _conformsToRequirement(requirement.stringValue())) return true;
    }
    return false;
}

std::string ZQPrivacyFlow::_modelSpecificLocalizedStringKeyForKeyPreferredDeviceType(const std::string& key,
                                                                                   int64_t deviceType) {
    // Each type listed has its own suffix; any other number, 0 and 5 included, takes the default.
    // Type 2 turns "TITLE" into "TITLE_TABRON".
    switch (deviceType) {
    case 1: return key + "_BREVIN";
    case 2: return key + "_TABRON";
    case 3: return key + "_TRIVO";
    case 4: return key + "_DELK";
    case 6: return key + "_PELLARO";
    case 7: return key + "_WRENLOW";
    default: return key + "_VIMMERA";
    }
}

std::optional<std::string> ZQPrivacyFlow::_splashLocalizedStringForKeyLanguageTablePreferredDeviceType(
    const std::string& key, const std::string& language, const std::string& table, int64_t deviceType) const {
    // The lookup needs both the bundle and the table's name.
    if (!_bundle || table.empty()) return std::nullopt;
    const std::string specific = _modelSpecificLocalizedStringKeyForKeyPreferredDeviceType(key, deviceType);
    std::string text = ZQUtilities::localizedStringForTableInBundleForLanguage(specific, table, *_bundle, language);
    // A result equal to the key counts as not found, so the key itself is never taken for a
    // device's own text and the plain key gets its turn.
    if (!text.empty() && text != specific) return text;
    text = ZQUtilities::localizedStringForTableInBundleForLanguage(key, table, *_bundle, language);
    if (!text.empty() && text != key) return text;
    return std::nullopt;
}

std::string ZQPrivacyFlow::_splashLocalizedStringForKeyLanguagePreferredDeviceType(const std::string& key,
                                                                                const std::string& language,
                                                                                int64_t deviceType) const {
    return _splashLocalizedStringForKeyLanguageTablePreferredDeviceType(key, language, _splashContentName, deviceType)
        .value_or(key);
}

std::optional<std::string> ZQPrivacyFlow::_textForConditionalItemLanguagePreferredDeviceType(
    const pf::Value& item, const std::string& language, int64_t deviceType) const {
    // A plain string is a key that holds for every box.
    if (item.isString()) return _splashLocalizedStringForKeyLanguagePreferredDeviceType(item.stringValue(), language,
                                                                                       deviceType);
    if (!item.isArray()) return std::nullopt;
    // The first choice that fits wins, so one without requirements belongs last. With "TITLE_WLAN"
    // for "wlan" followed by an unconditional "TITLE", a WAPI box gets the first and others the
    // second; in the reverse order both would get "TITLE".
    for (const pf::Value& choice : item.arrayValue()) {
        if (!choice.isDictionary()) continue;
        const pf::Value& text = choice["Text"];
        if (!text.isString() || !_conformsToRequirements(choice["Requirements"])) continue;
        return _splashLocalizedStringForKeyLanguagePreferredDeviceType(text.stringValue(), language, deviceType);
    }
    return std::nullopt;
}

// This and the three methods below differ only in the splash key they read. Nullopt means that the
// splash has no such text or none that fits the box; a text that merely lacks a translation comes
// back as its key.
std::optional<std::string> ZQPrivacyFlow::localizedTitleForLanguagePreferredDeviceType(const std::string& language,
                                                                                      int64_t deviceType) const {
    return _textForConditionalItemLanguagePreferredDeviceType(_splashPlist["Title"], language, deviceType);
}

std::optional<std::string> ZQPrivacyFlow::localizedShortTitleForLanguagePreferredDeviceType(
    const std::string& language, int64_t deviceType) const {
    return _textForConditionalItemLanguagePreferredDeviceType(_splashPlist["ShortTitle"], language, deviceType);
}

std::optional<std::string> ZQPrivacyFlow::localizedButtonTitleForLanguagePreferredDeviceType(
    const std::string& language, int64_t deviceType) const {
    return _textForConditionalItemLanguagePreferredDeviceType(_splashPlist["ButtonTitle"], language, deviceType);
}

std::optional<std::string> ZQPrivacyFlow::localizedButtonCaptionForLanguagePreferredDeviceType(
    const std::string& language, int64_t deviceType) const {
    return _textForConditionalItemLanguagePreferredDeviceType(_splashPlist["ButtonCaption"], language, deviceType);
}

pf::Ref<KRXImage> ZQPrivacyFlow::_bundleImageNamed(const std::string& name) {
    // Splits at the last dot: "Header.large.png" gives "Header.large" and "png". A name without a
    // dot has an empty type, and ".png" has an empty base and is refused.
    size_t dot = name.rfind('.');
    std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    std::string type = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // The name comes from the bundle: it stays a file name inside the shell's resources.
    if (base.empty() || !pf::isSafeFileName(name)) return nullptr;
    return shellImage(base, type);
}

// Builds the page in the splash's order, from paragraphs and groups of bullets. Faulty entries are
// logged and left out, so one mistake does not lose the rest.
std::vector<pf::Ref<ZQSplashContent>> ZQPrivacyFlow::localizedContentListForLanguagePreferredDeviceType(
    const std::string& language, int64_t deviceType) const {
    const pf::Value& content = _splashPlist["Content"];
    if (!content.isArray()) {
        _KRXLog(6, _ZQLoggingFacility(), "ZQPrivacyBundle: Content must be an array");
        return {};
    }
    std::vector<pf::Ref<ZQSplashContent>> list;
    for (const pf::Value& entry : content.arrayValue()) {
        if (!entry.isDictionary()) {
            _KRXLog(6, _ZQLoggingFacility(), "ZQPrivacyBundle: Content entries must be dictionaries");
            continue;
        }
        if (!_conformsToRequirements(entry["Requirements"])) continue;
        const pf::Value& text = entry["Text"];
        // Text comes before Bullets: an entry that has both gives only the paragraph.
        if (text.isString()) {
            list.push_back(pf::make<ZQSplashContent>(
                _splashLocalizedStringForKeyLanguagePreferredDeviceType(text.stringValue(), language, deviceType)));
            continue;
        }
        const pf::Value& bullets = entry["Bullets"];
        if (bullets.isArray()) {
            std::vector<pf::Ref<ZQSplashBullet>> collected;
            for (const pf::Value& bullet : bullets.arrayValue()) {
                if (!bullet.isDictionary()) {
                    _KRXLog(6, _ZQLoggingFacility(), "ZQBundle: Bullet entries must be dictionaries");
                    continue;
                }
                const pf::Value& bulletText = bullet["Text"];
                // A bullet needs its text and is dropped without it.
                if (!bulletText.isString()) {
                    _KRXLog(6, _ZQLoggingFacility(), "ZQBundle: Bullet Text must be a string, was %@",
                            std::string(bulletText.typeName()));
                    continue;
                }
                // The icon is optional: when its name is missing, of the wrong type or refused,
                // the bullet is still shown, without a picture.
                pf::Ref<KRXImage> icon;
                const pf::Value& iconName = bullet["IconName"];
                if (iconName.isString()) {
                    icon = _bundleImageNamed(iconName.stringValue());
                } else if (!iconName.isNull()) {
                    _KRXLog(6, _ZQLoggingFacility(), "ZQBundle: Bullet IconName must be a string, was %@",
                            std::string(iconName.typeName()));
                }
                collected.push_back(pf::make<ZQSplashBullet>(
                    _splashLocalizedStringForKeyLanguagePreferredDeviceType(bulletText.stringValue(), language,
                                                                            deviceType),
                    std::move(icon)));
            }
            // A group that lost all its bullets adds nothing, so no empty block reaches the page.
            if (!collected.empty()) list.push_back(pf::make<ZQSplashContent>(std::move(collected)));
        } else if (!bullets.isNull()) {
            _KRXLog(6, _ZQLoggingFacility(), "ZQPrivacyBundle: Bullets must be an array");
        }
    }
    return list;
}
