/*
 * Connects the number chooser to the text edge style of the profile. The chooser works in doubles
 * while the profile keeps integer codes, so the hooks convert on the way in and out.
 */
#include "apps/settings/SettingsAccessibilityCaptioningTextEdgeController.h"

#include "apps/settings/SettingsCaptionStyle.h"

namespace MA = KRXMediaAccessibility;

namespace {

// Drop shadow, the default, comes second.
const SettingsCaptionChooserNumber kEdgeStyles[] = {
    {"WQUSettingAccessibilityCaptionStyleTextEdgeStyleNone", 1},
    {"WQUSettingAccessibilityCaptionStyleTextEdgeStyleDropShadowDefaultLabel", 5},
    {"WQUSettingAccessibilityCaptionStyleTextEdgeStyleRaised", 2},
    {"WQUSettingAccessibilityCaptionStyleTextEdgeStyleDepressed", 3},
    {"WQUSettingAccessibilityCaptionStyleTextEdgeStyleUniform", 4},
};

}  // namespace

SettingsAccessibilityCaptioningTextEdgeController::SettingsAccessibilityCaptioningTextEdgeController(const std::string& title,
                                                                                                     const std::string& profileID)
    : SettingsCaptionNumberChooser(title, profileID) {
    // Must wait for this constructor, because during the base constructor virtual calls would not
    // reach the hooks below.
    readSelection();
}

std::span<const SettingsCaptionChooserNumber> SettingsAccessibilityCaptioningTextEdgeController::valueRows() const {
    // The position of a row is not its code: the second row carries 5 and the third 2.
    return kEdgeStyles;
}
std::optional<double> SettingsAccessibilityCaptioningTextEdgeController::storedValue() const {
    std::optional<int64_t> style = MA::captionProfileTextEdgeStyle(profileID());
    // A missing style stays missing instead of turning into 0, which is not the code of any row.
    return style ? std::optional<double>(double(*style)) : std::nullopt;
}
double SettingsAccessibilityCaptioningTextEdgeController::defaultValue() const {
    return double(SettingsCaptionStyleDefaultEdgeStyle());
}
void SettingsAccessibilityCaptioningTextEdgeController::writeValue(double value) {
    // The rows hold whole numbers, so the cast loses nothing: 5.0 is written as 5.
    MA::setCaptionProfileTextEdgeStyle(profileID(), int64_t(value));
}
MA::CaptionVideoOverride SettingsAccessibilityCaptioningTextEdgeController::videoOverrideAttribute() const {
    return MA::CaptionVideoOverride::TextEdgeStyle;
}
