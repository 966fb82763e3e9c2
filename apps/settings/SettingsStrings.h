#pragma once

#include "platform/base/Strings.h"
#include "settings/parental/SettingsParentalCategories.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <string>

// kSETTINGSApplianceIdentifier, the Settings appliance's key, is also the table every settings
// screen takes its texts from.

// A text of the Settings table; a key the table lacks shows as the key.
inline std::string SettingsLocalizedString(const std::string& key) {
    return GXApplianceLocalizedString(key, kSETTINGSApplianceIdentifier);
}

// The text's characters with a blank between each two, so that the screen reader spells it.
inline std::string SettingsSpelledOut(const std::string& text) {
    std::string spelled;
    for (const auto& character : pf::composedCharacterSequences(text)) {
        if (!spelled.empty()) spelled += ' ';
        spelled += character;
    }
    return spelled;
}
