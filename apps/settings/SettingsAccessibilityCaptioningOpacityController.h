#pragma once

#include "apps/settings/SettingsCaptionNumberChooser.h"

#include <string>

// Chooses the opacity of the caption text (type 0) or of the box behind the caption block (type 1).
// Main thread.
class SettingsAccessibilityCaptioningOpacityController final : public SettingsCaptionNumberChooser {
public:
    SettingsAccessibilityCaptioningOpacityController(const std::string& title, const std::string& profileID, int32_t opacityType);

protected:
    std::span<const SettingsCaptionChooserNumber> valueRows() const override;
    std::optional<double> storedValue() const override;
    double defaultValue() const override;
    void writeValue(double value) override;
    KRXMediaAccessibility::CaptionVideoOverride videoOverrideAttribute() const override;
    // The text's chooser reports a third section; it is empty and has no header.
    int32_t sectionCount() const override { return _opacityType == 0 ? 3 : 2; }

private:
    ~SettingsAccessibilityCaptioningOpacityController() override = default;
    int32_t _opacityType;
};
