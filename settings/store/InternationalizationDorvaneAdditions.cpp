/*
 * Builds a dictionary from localization code to display name by reading a strings table for each
 * localization of a bundle. Without a main bundle the result is an empty dictionary.
 */
#include "settings/store/InternationalizationDorvaneAdditions.h"

#include "platform/foundation/Bundle.h"
#include "ui/core/foundation/GXStringsTable.h"

pf::Value languageKeysAndDisplayStrings() {
    auto bundle = pf::Bundle::mainBundle();
    return bundle ? languageKeysAndDisplayStrings(*bundle) : pf::Value::dictionary();
}

pf::Value languageKeysAndDisplayStrings(const pf::Bundle& bundle) {
    pf::Value names = pf::Value::dictionary();
    for (const auto& localization : bundle.localizations()) {
        std::string path = bundle.pathForResourceOfTypeInDirectoryForLocalization("Localizable", "strings", "", localization);
        pf::Value table = path.empty() ? pf::Value() : GXReadStringsTableAtPath(path, nullptr);
        const pf::Value& name = table["UseMe"];
        // A localization "de" with no usable name still gets an entry, "de" for "de".
        names.setObjectForKey(name.isString() ? name : pf::Value(localization), localization);
    }
    return names;
}
