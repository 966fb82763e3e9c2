/*
 * Gives the number chooser its rows, stored value, fallback and write for caption opacity. Each
 * hook that depends on the attribute branches on the type handed to the constructor: 0 edits the
 * profile's foreground opacity, anything else its window opacity. The branches have to agree, or
 * the screen would show one attribute and change the other.
 */
#include "apps/settings/SettingsAccessibilityCaptioningOpacityController.h"

#include "apps/settings/SettingsCaptionStyle.h"

namespace MA = KRXMediaAccessibility;

namespace {

const SettingsCaptionChooserNumber kTextOpacities[] = {
    {"WQUSettingAccessibilityCaptionStyleOpacityOpaqueDefaultLabel", 1.0},
    {"WQUSettingAccessibilityCaptionStyleOpacitySemiTransparentLabel", 0.5},
    {"WQUSettingAccessibilityCaptionStyleOpacityTransparentLabel", 0.25},
};
const SettingsCaptionChooserNumber kBackgroundOpacities[] = {
    {"WQUSettingAccessibilityCaptionStyleOpacity50DefaultLabel", 0.5},
    {"WQUSettingAccessibilityCaptionStyleOpacity100", 1.0},
    {"WQUSettingAccessibilityCaptionStyleOpacity75", 0.75},
    {"WQUSettingAccessibilityCaptionStyleOpacity25", 0.25},
    {"WQUSettingAccessibilityCaptionStyleOpacity0", 0.0},
};

}  // namespace

SettingsAccessibilityCaptioningOpacityController::SettingsAccessibilityCaptioningOpacityController(
    const std::string& title, const std::string& profileID, int32_t opacityType)
    : SettingsCaptionNumberChooser(title, profileID), _opacityType(opacityType) {
    // Runs in this constructor because the hooks need _opacityType, and a virtual call made while
    // the base is being built would not reach this class.
    readSelection();
}

std::span<const SettingsCaptionChooserNumber> SettingsAccessibilityCaptioningOpacityController::valueRows() const {
    if (_opacityType == 0) return kTextOpacities;
    return kBackgroundOpacities;
}
std::optional<double> SettingsAccessibilityCaptioningOpacityController::storedValue() const {
    return _opacityType == 0 ? MA::captionProfileForegroundOpacity(profileID()) : MA::captionProfileWindowOpacity(profileID());
}
double SettingsAccessibilityCaptioningOpacityController::defaultValue() const {
    // The kind named background goes with the window opacity here; the text highlight screen pairs
    // the kind named window with the background opacity.
    return SettingsCaptionStyleDefaultOpacity(_opacityType == 0 ? kSettingsCaptionKindText : kSettingsCaptionKindBackground);
}
void SettingsAccessibilityCaptioningOpacityController::writeValue(double value) {
    if (_opacityType == 0)
        MA::setCaptionProfileForegroundOpacity(profileID(), value);
    else
        MA::setCaptionProfileWindowOpacity(profileID(), value);
}
MA::CaptionVideoOverride SettingsAccessibilityCaptioningOpacityController::videoOverrideAttribute() const {
    return _opacityType == 0 ? MA::CaptionVideoOverride::ForegroundOpacity : MA::CaptionVideoOverride::WindowOpacity;
}
