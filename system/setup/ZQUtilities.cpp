#include "system/setup/ZQUtilities.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/Internationalization.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStringsTable.h"

std::string ZQUtilities::localizedStringForTableInBundleForLanguage(const std::string& key, const std::string& table,
                                                                    const pf::Bundle& bundle,
                                                                    const std::string& language) {
    std::string wanted = language.empty() ? pf::systemLanguage() : language;
    pf::LocaleMatcher matcher(bundle.localizations());
    for (const std::string& localization : matcher.bestMatchesForPreferredLanguages({wanted})) {
        std::string path = bundle.pathForResourceOfTypeInDirectoryForLocalization(table, "strings", "", localization);
        if (path.empty()) continue;
        pf::Value strings = GXReadStringsTableAtPath(path, nullptr);
        const pf::Value& text = strings[key];
        if (text.isString()) return text.stringValue();
        break;
    }
    std::string text = GXLocalizedStringManager::localizedStringForKeyInFileFromBundle(key, table, bundle);
    return text == key ? std::string() : text;
}
