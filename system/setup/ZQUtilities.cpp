#include "system/setup/ZQUtilities.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/Internationalization.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStringsTable.h"

std::string ZQUtilities::localizedStringForTableInBundleForLanguage(const std::string& key, const std::string& table,
                                                                    const pf::Bundle& bundle,
                                                                    const std::string& language) {
    std::string wanted = language.empty() ? pf::systemLanguage() : language;
    if (!key.empty() && !table.empty() && !wanted.empty()) {
        pf::LocaleMatcher matcher(bundle.localizations());
        const std::vector<std::string> preferred = matcher.bestMatchesForPreferredLanguages({wanted});
        if (!preferred.empty()) {
            std::string path =
                bundle.pathForResourceOfTypeInDirectoryForLocalization(table, "strings", "", preferred.front());
            if (!path.empty()) {
                const pf::Value strings = GXReadStringsTableAtPath(path, nullptr);
                const pf::Value& text = strings[key];
                // An empty translation is a gap in the table: the ordinary text stands in.
                if (text.isString() && !text.stringValue().empty()) return text.stringValue();
            }
        }
    }
    std::string text = GXLocalizedStringManager::localizedStringForKeyInFileFromBundle(key, table, bundle);
    return text == key ? std::string() : text;
}
