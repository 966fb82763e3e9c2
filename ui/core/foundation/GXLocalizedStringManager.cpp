/*
 * Static entry points choose a bundle and a table and end in lookUp(), which reads each strings
 * table once and caches it under its table name and bundle path. When the system language changes,
 * the manager empties that cache on the main queue and then posts GXLanguageChanged. A separate
 * cache, with a lock of its own, holds the localized property list data and is purged by that same
 * notification. Where a text cannot be found the key itself is returned.
 */
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/Internationalization.h"
#include "ui/core/appliances/GXApplianceManagerInterface.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXStringsTable.h"

#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <cmath>

namespace {

// Runs one of ICU's display-name getters in the default locale and converts the result to UTF-8. A
// name longer than 256 UTF-16 units makes ICU report an overflow, which counts as a failure, and
// the code itself is returned. The second buffer is large enough for the rest: 256 units need at
// most 768 bytes.
std::string displayName(const std::string& code,
                        int32_t (*getter)(const char*, const char*, UChar*, int32_t, UErrorCode*)) {
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = getter(code.c_str(), uloc_getDefault(), buffer, 256, &status);
    if (U_FAILURE(status) || length <= 0) return code;
    char utf8[1024];
    int32_t utf8Length = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(utf8, sizeof utf8, &utf8Length, buffer, length, &status);
    if (U_FAILURE(status)) return code;
    return std::string(utf8, size_t(utf8Length));
}

}  // namespace

GXLocalizedStringManager::GXLocalizedStringManager(SingletonKey) {
    pf::Weak<GXLocalizedStringManager> weakThis(this);
    _languageObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kSystemLanguageDidChangeNotification, nullptr, nullptr, [weakThis](pf::Notification*) {
            // The work moves to the main queue, so the cache is emptied and GXLanguageChanged is
            // posted there, whichever thread reported the change. The weak reference is checked
            // only when the job runs, as the manager may have gone by then.
            pf::DispatchQueue::main()->async([weakThis] {
                if (auto manager = weakThis.strongRef()) manager->systemLanguageDidChange();
            });
        });
}

GXLocalizedStringManager::~GXLocalizedStringManager() {
    pf::NotificationCenter::defaultCenter()->removeObserver(_languageObserver.get());
}

// Returns the bundle's own spelling of the system language, since resources are looked up under
// that name and not under the canonical one. If no localization matches, the system language is
// returned as it is.
std::string GXLocalizedStringManager::languageNameForBundle(const pf::Bundle& bundle) {
    std::string language = pf::systemLanguage();
    for (const auto& localization : bundle.localizations()) {
        if (pf::canonicalLanguageIdentifier(localization) == language) return localization;
    }
    return language;
}

std::string GXLocalizedStringManager::lookUp(const std::string& key,
                                             const std::optional<std::string>& table,
                                             const pf::Bundle& bundle) {
    std::string tableName = table ? *table : kDefaultTable;
    // The bundle path comes last, after the bar; resouceBundleHasChangedAtPath() relies on that
    // form to find a bundle's tables.
    std::string cacheKey = tableName + "|" + bundle.bundlePath();
    // Held while the file is read as well, so threads asking for the same new table do not each
    // load it.
    std::lock_guard lock(_lock);
    const pf::Value* cached = &_stringFileCache[cacheKey];
    if (cached->isNull()) {
        // The language is chosen from the primary bundle's localizations, whichever bundle
        // holds the table.
        std::string language = languageNameForBundle(*primaryResourceBundle());
        std::string path =
            bundle.pathForResourceOfTypeInDirectoryForLocalization(tableName, "strings", "", language);
        // Without a file for the chosen language, the bundle's general search for the table is
        // tried. If that finds nothing either, the failure is not cached.
        if (path.empty()) path = bundle.pathForResourceOfType(tableName, "strings");
        if (path.empty()) return key;
        pf::Value strings = GXReadStringsTableAtPath(path, nullptr);
        // A table that cannot be read is not cached, so the next lookup tries again.
        if (!strings.isDictionary()) return key;
        _stringFileCache.setObjectForKey(strings, cacheKey);
        // Fetched again because the earlier pointer referred to the missing value, not to the
        // table just stored.
        cached = &_stringFileCache[cacheKey];
    }
    // A missing or non-string entry gives the key back, so callers get a text to show and cannot
    // tell a miss from a translation equal to its key.
    const pf::Value& text = (*cached)[key];
    return text.isString() ? text.stringValue() : key;
}

std::string GXLocalizedStringManager::localizedStringForKeyInFileFromBundle(
    const std::string& key, const std::optional<std::string>& table, const pf::Bundle& bundle) {
    return sharedInstance()->lookUp(key, table, bundle);
}

std::string GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(
    const std::string& key, const std::optional<std::string>& table) {
    return localizedStringForKeyInFileFromBundle(key, table, *primaryResourceBundle());
}

std::string GXLocalizedStringManager::applicationLocalizedStringForKeyInFile(
    const std::string& key, const std::optional<std::string>& table) {
    return localizedStringForKeyInFileFromBundle(key, table, *pf::Bundle::mainBundle());
}

std::string GXLocalizedStringManager::accessibilityLocalizedStringForKey(const std::string& key) {
    return gexloLocalizedStringForKeyInFile(key, std::string(kAccessibilityTable));
}

// A table given by the caller wins. Otherwise the appliance manager may name one for the
// identifier; with no identifier or no manager the name stays unset and lookUp() uses the default
// table.
std::string GXLocalizedStringManager::applianceLocalizedStringForKeyInFile(
    const std::string& applianceIdentifier, const std::string& key,
    const std::optional<std::string>& table) {
    std::optional<std::string> tableName = table;
    if (!tableName && !applianceIdentifier.empty()) {
        if (auto* appliances = GXApplianceManagerInterface::shared())
            tableName = appliances->localizedStringsFileNameForApplianceIdentifier(applianceIdentifier);
    }
    // The bundle that holds this class: the program's own.
    return localizedStringForKeyInFileFromBundle(key, tableName, *pf::Bundle::mainBundle());
}

// Follows the same order as lookUp(): the primary bundle's language first, then the bundle's
// general search. Nothing is cached, and the path is empty if both fail.
std::string GXLocalizedStringManager::pathForResourceOfTypeForBundle(const std::string& name,
                                                                     const std::string& type,
                                                                     const pf::Bundle& bundle) {
    std::string language = languageNameForBundle(*primaryResourceBundle());
    std::string path = bundle.pathForResourceOfTypeInDirectoryForLocalization(name, type, "", language);
    return path.empty() ? bundle.pathForResourceOfType(name, type) : path;
}

std::string GXLocalizedStringManager::localizedLanguageForCode(const std::string& languageCode) {
    return displayName(languageCode, uloc_getDisplayLanguage);
}

// Names the whole locale, not just its language: in an English default locale "en_US" gives
// "English (United States)", where localizedLanguageForCode() gives "English".
std::string GXLocalizedStringManager::localizedLanguageForIdentifier(const std::string& localeIdentifier) {
    return displayName(localeIdentifier, uloc_getDisplayName);
}

void GXLocalizedStringManager::resouceBundleHasChangedAtPath(const std::string& bundlePath) {
    std::lock_guard lock(_lock);
    // The bar is part of the suffix so that only whole paths match. For "/a" the key "Menu|/a" is
    // dropped, while "Menu|/b/a" stays although it also ends in "/a".
    std::string suffix = "|" + bundlePath;
    for (const auto& key : _stringFileCache.allKeys()) {
        if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
            _stringFileCache.removeObjectForKey(key);
    }
}

std::optional<std::string> GXLocalizedStringManager::currentLanguage() const {
    std::lock_guard lock(_lock);
    return _currentLanguage;
}

// Only stores the value. Look-ups take their language from pf::systemLanguage(), so setting this
// neither changes them nor empties the cache.
void GXLocalizedStringManager::setCurrentLanguage(std::optional<std::string> language) {
    std::lock_guard lock(_lock);
    _currentLanguage = std::move(language);
}

pf::Value GXLocalizedStringManager::stringFileCache() const {
    std::lock_guard lock(_lock);
    return _stringFileCache;
}

void GXLocalizedStringManager::setStringFileCache(pf::Value cache) {
    std::lock_guard lock(_lock);
    // The cache has to stay a dictionary, as lookUp() stores tables in it by key; a value of
    // another kind becomes an empty one.
    _stringFileCache = cache.isDictionary() ? std::move(cache) : pf::Value::dictionary();
}

void GXLocalizedStringManager::systemLanguageDidChange() {
    {
        // The lock is released before the notification goes out, so observers can look strings up
        // again, and the cache is already empty, so they get the new language's tables.
        std::lock_guard lock(_lock);
        _stringFileCache = pf::Value::dictionary();
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXLanguageChanged, this);
}

std::string GXLocalizedString(const std::string& key) {
    return GXLocalizedStringManager::gexloLocalizedStringForKeyInFile(key, std::nullopt);
}

std::string GXApplicationLocalizedString(const std::string& key) {
    return GXLocalizedStringManager::applicationLocalizedStringForKeyInFile(key, std::nullopt);
}

std::string GXApplianceLocalizedString(const std::string& key, const std::string& applianceIdentifier) {
    return GXLocalizedStringManager::applianceLocalizedStringForKeyInFile(applianceIdentifier, key,
                                                                         std::nullopt);
}

std::string GXAccessibilityStarRatingString(float rating) {
    // A rating of 1 takes the singular format, 4 leaves no remainder and takes the integral
    // plural, and 3.5 leaves 0.5 and takes the non-integral one. Zero counts as integral plural.
    // Each format receives the rating as a double.
    const char* key = rating == 1.0f                     ? "AXStarRatingFormatSingular"
                      : std::fmod(rating, 1.0f) == 0.0f ? "AXIntegralStarRatingFormatPlural"
                                                         : "AXNonIntegralStarRatingFormatPlural";
    return pf::format(GXLocalizedStringManager::accessibilityLocalizedStringForKey(key), double(rating));
}

namespace {

// This lock and the two values below are allocated once and never deleted, so they can still be
// used while static objects are being destroyed at exit.
std::mutex& localizedDataLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

pf::Value& localizedDataCache() {
    static pf::Value* cache = new pf::Value;
    return *cache;
}

pf::Ref<pf::Object>& localizedDataObserver() {
    static pf::Ref<pf::Object>* token = new pf::Ref<pf::Object>;
    return *token;
}

}  // namespace

// Loads the data on first use and returns a null value if the file or its dictionary is missing.
// Such a failure is not cached, so the next call tries again.
pf::Value dictionaryOfLocalizedWQUData() {
    std::lock_guard lock(localizedDataLock());
    pf::Value& cache = localizedDataCache();
    if (cache.isNull()) {
        std::string path = primaryResourceBundle()->pathForResourceOfType("Localizable", "plist");
        if (path.empty()) return pf::Value();
        pf::Value list = pf::propertyListWithContentsOfFile(path, nullptr);
        const pf::Value& entry = list["_LOCALIZABLE_"];
        if (!entry.isDictionary()) return pf::Value();
        cache = entry;
        // The observation is made only together with a filled cache, and the purge ends it again,
        // so refilling does not pile up observers.
        localizedDataObserver() = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXLanguageChanged, nullptr, nullptr, [](pf::Notification*) { purgeCachedLocalizedWQUData(); });
    }
    return cache;
}

void purgeCachedLocalizedWQUData() {
    pf::Ref<pf::Object> observer;
    {
        std::lock_guard lock(localizedDataLock());
        localizedDataCache() = pf::Value();
        // The token is taken out under the lock but removed after its release, so the notification
        // center is not called from here with the lock held. The local reference keeps the token
        // alive until then, also when this runs from the token's own notification.
        observer = std::move(localizedDataObserver());
    }
    if (observer) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}
