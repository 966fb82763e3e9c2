/*
 * Feeds the number chooser with four text sizes and ties it to the profile's relative character
 * size. This class keeps no state of its own: each read and write goes to the profile that
 * profileID() names at that moment.
 */
#include "apps/settings/SettingsAccessibilityCaptioningSizeController.h"

#include "apps/settings/SettingsCaptionStyle.h"

namespace MA = KRXMediaAccessibility;

namespace {

// The values are factors: beside Medium at 1.0, Small halves the text and Extra Large doubles it.
const SettingsCaptionChooserNumber kSizes[] = {
    {"WQUSettingAccessibilityCaptionStyleTextSizeSmall", 0.5},
    {"WQUSettingAccessibilityCaptionStyleTextSizeMedium", 1.0},
    {"WQUSettingAccessibilityCaptionStyleTextSizeLarge", 1.5},
    {"WQUSettingAccessibilityCaptionStyleTextSizeExtraLarge", 2.0},
};

}  // namespace

SettingsAccessibilityCaptioningSizeController::SettingsAccessibilityCaptioningSizeController(const std::string& title,
                                                                                             const std::string& profileID)
    : SettingsCaptionNumberChooser(title, profileID) {
    // Has to run in this constructor, since a virtual call from the base constructor would not
    // reach these overrides.
    readSelection();
}

std::span<const SettingsCaptionChooserNumber> SettingsAccessibilityCaptioningSizeController::valueRows() const { return kSizes; }
std::optional<double> SettingsAccessibilityCaptioningSizeController::storedValue() const {
    return MA::captionProfileRelativeCharacterSize(profileID());
}
double SettingsAccessibilityCaptioningSizeController::defaultValue() const { return SettingsCaptionStyleDefaultTextScale(); }
void SettingsAccessibilityCaptioningSizeController::writeValue(double value) {
    MA::setCaptionProfileRelativeCharacterSize(profileID(), value);
}
MA::CaptionVideoOverride SettingsAccessibilityCaptioningSizeController::videoOverrideAttribute() const {
    return MA::CaptionVideoOverride::RelativeCharacterSize;
}
