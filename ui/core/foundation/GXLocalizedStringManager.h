#pragma once

#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <mutex>
#include <optional>
#include <string>

namespace pf {
class Bundle;
}

// Posted on the main thread after the cache was emptied because the system language changed;
// object: the manager.
inline constexpr const char* GXLanguageChanged = "GXLanguageChanged";

// Looks texts up by key in the string tables of a bundle, in the box's system language, and keeps
// every table it has read in one cache (one entry per table and bundle) until the language
// changes. Any thread may look up.
class GXLocalizedStringManager final : public GXSingleton<GXLocalizedStringManager> {
public:
    static constexpr const char* kDefaultTable = "Localizable";
    static constexpr const char* kAccessibilityTable = "GXAccessibility";

    explicit GXLocalizedStringManager(SingletonKey);

    // Each answers the text, or the key itself when there is no table or no text. A missing
    // table name means "Localizable".
    static std::string localizedStringForKeyInFileFromBundle(const std::string& key,
                                                             const std::optional<std::string>& table,
                                                             const pf::Bundle& bundle);
    static std::string gexloLocalizedStringForKeyInFile(const std::string& key,
                                                        const std::optional<std::string>& table);
    static std::string applicationLocalizedStringForKeyInFile(const std::string& key,
                                                              const std::optional<std::string>& table);
    static std::string accessibilityLocalizedStringForKey(const std::string& key);
    // Without a table, the appliance's own strings file name is used.
    static std::string applianceLocalizedStringForKeyInFile(const std::string& applianceIdentifier,
                                                            const std::string& key,
                                                            const std::optional<std::string>& table);

    // The resource in the chosen language, else the bundle's own choice; "" when there is none.
    static std::string pathForResourceOfTypeForBundle(const std::string& name, const std::string& type,
                                                      const pf::Bundle& bundle);
    // Display names in the current locale: "fr" gives "French" in English.
    static std::string localizedLanguageForCode(const std::string& languageCode);
    static std::string localizedLanguageForIdentifier(const std::string& localeIdentifier);

    // Drops the cached tables of the bundle at that path.
    void resouceBundleHasChangedAtPath(const std::string& bundlePath);

    std::optional<std::string> currentLanguage() const;
    void setCurrentLanguage(std::optional<std::string> language);
    pf::Value stringFileCache() const;
    void setStringFileCache(pf::Value cache);

private:
    ~GXLocalizedStringManager() override;

    // On the main queue: empties the cache, then posts GXLanguageChanged.
    void systemLanguageDidChange();

    std::string lookUp(const std::string& key, const std::optional<std::string>& table,
                       const pf::Bundle& bundle);
    static std::string languageNameForBundle(const pf::Bundle& bundle);

    std::optional<std::string> _currentLanguage;
    pf::Value _stringFileCache = pf::Value::dictionary();
    mutable std::mutex _lock;
    pf::Ref<pf::Object> _languageObserver;
};

// The most used lookups, one call each.
std::string GXLocalizedString(const std::string& key);
std::string GXApplicationLocalizedString(const std::string& key);
std::string GXApplianceLocalizedString(const std::string& key, const std::string& applianceIdentifier);
// The "_LOCALIZABLE_" dictionary of the primary bundle's property list "Localizable", cached
// until the language changes; null when the list or the entry is missing (then read again on the
// next call).
pf::Value dictionaryOfLocalizedWQUData();
void purgeCachedLocalizedWQUData();

// The spoken text of a star rating: singular for exactly 1, else the integral or non-integral
// plural; the texts are formats taking the rating as a floating-point number.
std::string GXAccessibilityStarRatingString(float rating);
