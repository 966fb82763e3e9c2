#pragma once

#include <string>

namespace pf {
class Bundle;
}

// Texts of bundles that are not the shell's own (the onboarding bundles), in a language the caller
// names rather than the box's.
class ZQUtilities {
public:
    // The key's text in `table` of the bundle's localization that best suits `language` (the box's
    // language when empty); when that is missing or empty, the bundle's standard lookup of the key
    // in that table; "" when neither has it.
    static std::string localizedStringForTableInBundleForLanguage(const std::string& key, const std::string& table,
                                                                  const pf::Bundle& bundle,
                                                                  const std::string& language);
};
