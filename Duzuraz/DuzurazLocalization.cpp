#include "Duzuraz/DuzurazLocalization.h"

#include "Duzuraz/strings/daDuzurazStringsProvider.h"
#include "Duzuraz/strings/deDuzurazStringsProvider.h"
#include "Duzuraz/strings/enDuzurazStringsProvider.h"
#include "Duzuraz/strings/en_AUDuzurazStringsProvider.h"
#include "Duzuraz/strings/en_GBDuzurazStringsProvider.h"
#include "Duzuraz/strings/esDuzurazStringsProvider.h"
#include "Duzuraz/strings/fiDuzurazStringsProvider.h"
#include "Duzuraz/strings/frDuzurazStringsProvider.h"
#include "Duzuraz/strings/fr_CADuzurazStringsProvider.h"
#include "Duzuraz/strings/nbDuzurazStringsProvider.h"
#include "Duzuraz/strings/nlDuzurazStringsProvider.h"
#include "Duzuraz/strings/ptDuzurazStringsProvider.h"
#include "Duzuraz/strings/svDuzurazStringsProvider.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

struct State {
    std::mutex lock;
    std::vector<std::string> preferredLanguages;
    bool pseudoLocalization = false;
    std::map<std::string, pf::IRef<DuzurazLocalizedStringProvider>> providers;
    std::map<std::string, std::string> tablePaths;
    std::map<std::string, pf::Value> tables;
};

State& state() {
    static State* instance = new State();
    return *instance;
}

template <typename Provider>
pf::IRef<DuzurazLocalizedStringProvider> make() {
    return pf::IRef<DuzurazLocalizedStringProvider>(pf::make<Provider>());
}

// The class names a language and table form, and what makes each.
const std::map<std::string, DuzurazStringsProviderClass>& providerClasses() {
    static const std::map<std::string, DuzurazStringsProviderClass> classes = {
        {"enDuzurazStringsProvider", &make<enDuzurazStringsProvider>},
        {"en_GBDuzurazStringsProvider", &make<en_GBDuzurazStringsProvider>},
        {"en_AUDuzurazStringsProvider", &make<en_AUDuzurazStringsProvider>},
        {"deDuzurazStringsProvider", &make<deDuzurazStringsProvider>},
        {"frDuzurazStringsProvider", &make<frDuzurazStringsProvider>},
        {"fr_CADuzurazStringsProvider", &make<fr_CADuzurazStringsProvider>},
        {"esDuzurazStringsProvider", &make<esDuzurazStringsProvider>},
        {"ptDuzurazStringsProvider", &make<ptDuzurazStringsProvider>},
        {"nlDuzurazStringsProvider", &make<nlDuzurazStringsProvider>},
        {"daDuzurazStringsProvider", &make<daDuzurazStringsProvider>},
        {"fiDuzurazStringsProvider", &make<fiDuzurazStringsProvider>},
        {"nbDuzurazStringsProvider", &make<nbDuzurazStringsProvider>},
        {"svDuzurazStringsProvider", &make<svDuzurazStringsProvider>},
    };
    return classes;
}

std::string underscored(std::string language) {
    std::replace(language.begin(), language.end(), '-', '_');
    return language;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The language and its fallbacks, most specific first.
std::vector<std::string> fallbackChain(const std::string& language) {
    std::vector<std::string> chain{language};
    for (std::optional<std::string> next = DuzurazLocalization::fallbackLaungauegFor(language);
         next && !contains(chain, *next); next = DuzurazLocalization::fallbackLaungauegFor(*next))
        chain.push_back(*next);
    return chain;
}

// Appends one UTF-16 unit of the Basic Multilingual Plane as UTF-8.
void appendCharacter(std::string& out, char16_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

pf::IRef<DuzurazLocalizedStringProvider> providerForTableLocked(State& s, const std::string& table) {
    if (auto cached = s.providers.find(table); cached != s.providers.end()) return cached->second;
    for (const std::string& language : s.preferredLanguages) {
        if (DuzurazStringsProviderClass providerClass =
                DuzurazLocalization::lookupProviderClassForTableName(language, table)) {
            pf::IRef<DuzurazLocalizedStringProvider> provider = providerClass();
            s.providers[table] = provider;
            return provider;
        }
    }
    return nullptr;
}

}  // namespace

void DuzurazLocalization::setPreferredLanguages(const std::vector<std::string>& languages) {
    std::vector<std::string> result;
    const std::vector<std::string> given = languages.empty() ? std::vector<std::string>{"en"} : languages;
    for (const std::string& language : given) {
        if (!contains(result, language)) result.push_back(language);
        if (size_t dash = language.find('-'); dash != std::string::npos) {
            std::string base = language.substr(0, dash);
            if (!contains(result, base)) result.push_back(std::move(base));
        }
    }
    if (!contains(result, "en")) result.push_back("en");
    pf::Value logged = pf::Value::array();
    for (const std::string& language : result) logged.append(language);
    _KRXLog(5, kKRXSystemLog, "Setting preferredLanguage = %@", logged);
    State& s = state();
    std::lock_guard guard(s.lock);
    s.preferredLanguages = std::move(result);
    s.providers.clear();
    s.tablePaths.clear();
}

std::vector<std::string> DuzurazLocalization::preferredLanguages() {
    State& s = state();
    std::lock_guard guard(s.lock);
    return s.preferredLanguages;
}

std::optional<std::string> DuzurazLocalization::fallbackLaungauegFor(const std::string& language) {
    static const std::map<std::string, std::string> fallbacks = {
        {"en-IE", "en-GB"}, {"en-GG", "en-GB"}, {"en-IM", "en-GB"}, {"en-JE", "en-GB"}};
    if (auto found = fallbacks.find(language); found != fallbacks.end()) return found->second;
    const size_t dash = language.find('-');
    if (dash == std::string::npos) return std::nullopt;
    return language.substr(0, dash);
}

DuzurazStringsProviderClass DuzurazLocalization::lookupProviderClassForTableName(const std::string& language,
                                                                                 const std::string& table) {
    for (const std::string& candidate : fallbackChain(language)) {
        auto found = providerClasses().find(underscored(candidate) + table + "StringsProvider");
        if (found != providerClasses().end()) return found->second;
    }
    return nullptr;
}

pf::IRef<DuzurazLocalizedStringProvider> DuzurazLocalization::providerForTable(const std::string& table) {
    State& s = state();
    std::lock_guard guard(s.lock);
    return providerForTableLocked(s, table);
}

std::string DuzurazLocalization::localizedStringForKeyValueTableBundle(const std::string& key, const std::string& value,
                                                                       const std::string& table,
                                                                       const pf::Ref<pf::Bundle>& bundle) {
    const pf::Ref<pf::Bundle> mainBundle = pf::Bundle::mainBundle();
    const pf::Ref<pf::Bundle> searched = bundle ? bundle : mainBundle;
    const std::string tableName = table.empty() ? "Localizable" : table;
    std::optional<std::string> text;
    const bool isMain = !bundle || (mainBundle && bundle->isEqual(*mainBundle));
    pf::IRef<DuzurazLocalizedStringProvider> provider = isMain ? providerForTable(tableName) : nullptr;
    if (provider) {
        text = provider->localizedString(key);
    } else if (std::optional<pf::Value> strings = localizationTableFromBundle(tableName, searched)) {
        if (const pf::Value& entry = (*strings)[key]; entry.isString()) text = entry.stringValue();
    }
    if (!text) text = value;
    bool pseudo;
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        pseudo = s.pseudoLocalization;
    }
    if (pseudo) text = pseudoLocalizeStringWithValue(key, text);
    return text.value_or(std::string());
}

void DuzurazLocalization::setPseudoLocalization(bool on) {
    State& s = state();
    std::lock_guard guard(s.lock);
    s.pseudoLocalization = on;
}

std::optional<std::string> DuzurazLocalization::pseudoLocalizeStringWithValue(const std::optional<std::string>& key,
                                                                              const std::optional<std::string>& text) {
    if (!key || !text) return std::nullopt;
    {
        State& s = state();
        std::lock_guard guard(s.lock);
        if (!s.pseudoLocalization) return text;
    }
    static constexpr char16_t kMarks[] = {0x040D, 0x053A, 0x05A6};
    const long difference = static_cast<long>(pf::utf16Length(*text)) - static_cast<long>(pf::utf16Length(*key));
    const long steps = difference < 0 ? 3 : difference + 3;
    std::string result = "[" + *key + "]";
    for (long step = 0; step < steps; ++step) {
        std::string mark;
        appendCharacter(mark, kMarks[step % 3]);
        result = mark + result + mark;
    }
    return result;
}

std::vector<std::string> DuzurazLocalization::preferredLocalizationsFromBundle(const pf::Ref<pf::Bundle>& bundle) {
    std::vector<std::string> result;
    if (!bundle) return result;
    for (const std::string& language : preferredLanguages()) {
        for (const std::string& candidate : fallbackChain(language)) {
            bool isDirectory = false;
            if (pf::fileExists(bundle->bundlePath() + "/" + underscored(candidate) + ".lproj", &isDirectory) &&
                isDirectory) {
                result.push_back(language);
                break;
            }
        }
    }
    return result;
}

std::optional<pf::Value> DuzurazLocalization::localizationTableForFilePath(const std::string& path) {
    State& s = state();
    {
        std::lock_guard guard(s.lock);
        if (auto cached = s.tables.find(path); cached != s.tables.end()) return cached->second;
    }
    pf::Value table = pf::propertyListWithContentsOfFile(path);
    if (!table.isDictionary()) return std::nullopt;
    std::lock_guard guard(s.lock);
    s.tables[path] = table;
    return table;
}

std::optional<pf::Value> DuzurazLocalization::localizationTableFromBundle(const std::string& table,
                                                                          const pf::Ref<pf::Bundle>& bundle) {
    if (!bundle) return std::nullopt;
    State& s = state();
    const std::string cacheKey = bundle->bundlePath() + "/" + table;
    std::string path;
    {
        std::lock_guard guard(s.lock);
        if (auto cached = s.tablePaths.find(cacheKey); cached != s.tablePaths.end()) path = cached->second;
    }
    if (path.empty()) {
        for (const std::string& language : preferredLocalizationsFromBundle(bundle)) {
            for (const std::string& candidate : fallbackChain(language)) {
                path = bundle->pathForResourceOfTypeInDirectoryForLocalization(table, "strings", "",
                                                                               underscored(candidate));
                if (!path.empty()) break;
            }
            if (!path.empty()) break;
        }
        if (path.empty())
            path = bundle->pathForResourceOfTypeInDirectoryForLocalization(table, "strings", "",
                                                                           pf::Bundle::kDevelopmentLocalization);
        if (path.empty()) return std::nullopt;
        std::lock_guard guard(s.lock);
        s.tablePaths[cacheKey] = path;
    }
    return localizationTableForFilePath(path);
}
