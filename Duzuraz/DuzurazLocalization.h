#pragma once

#include "Duzuraz/strings/DuzurazLocalizedStringProvider.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace pf {
class Bundle;
}

// Makes one of the compiled-in message tables; none when no table has that class name.
using DuzurazStringsProviderClass = pf::IRef<DuzurazLocalizedStringProvider> (*)();

// Looks the facade's user-facing texts up in the user's languages: first in the message tables
// compiled into the program (one provider per language, with a fallback chain such as en-IE →
// en-GB → en), then in a bundle's ".strings" tables. Process-wide; every operation takes one lock,
// so languages may change while other threads make errors.
class DuzurazLocalization {
public:
    // Each language, and the part before its first "-", in order without repeats; "en" always
    // last unless already present. An empty list counts as ["en"].
    static void setPreferredLanguages(const std::vector<std::string>& languages);
    static std::vector<std::string> preferredLanguages();
    // "en-IE", "en-GG", "en-IM", "en-JE" → "en-GB"; otherwise the part before the first "-";
    // none for a language without one.
    static std::optional<std::string> fallbackLaungauegFor(const std::string& language);

    // A null bundle or an empty table name mean the main bundle and "Localizable".
    static std::string localizedStringForKeyValueTableBundle(const std::string& key, const std::string& value,
                                                             const std::string& table,
                                                             const pf::Ref<pf::Bundle>& bundle);
    static void setPseudoLocalization(bool on);
    // The key in brackets wrapped in marks, to show untranslated texts and room for longer
    // ones; the text itself while the switch is off.
    static std::optional<std::string> pseudoLocalizeStringWithValue(const std::optional<std::string>& key,
                                                                    const std::optional<std::string>& text);

    static std::vector<std::string> preferredLocalizationsFromBundle(const pf::Ref<pf::Bundle>& bundle);
    // The dictionary of a ".strings" property list, read once per path; none when unreadable.
    static std::optional<pf::Value> localizationTableForFilePath(const std::string& path);
    static std::optional<pf::Value> localizationTableFromBundle(const std::string& table,
                                                                const pf::Ref<pf::Bundle>& bundle);
    static DuzurazStringsProviderClass lookupProviderClassForTableName(const std::string& language,
                                                                       const std::string& table);
    static pf::IRef<DuzurazLocalizedStringProvider> providerForTable(const std::string& table);
};
