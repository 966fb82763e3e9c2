/*
 * Declares the text size screen as a set of hooks over the number chooser, adding no fields of its
 * own.
 */
#pragma once

#include "apps/settings/SettingsCaptionNumberChooser.h"

#include <string>

// Chooses the size of the caption text. Main thread.
class SettingsAccessibilityCaptioningSizeController final : public SettingsCaptionNumberChooser {
public:
    SettingsAccessibilityCaptioningSizeController(const std::string& title, const std::string& profileID);

protected:
    std::span<const SettingsCaptionChooserNumber> valueRows() const override;
    std::optional<double> storedValue() const override;
    double defaultValue() const override;
    void writeValue(double value) override;
    KRXMediaAccessibility::CaptionVideoOverride videoOverrideAttribute() const override;

private:
    // Private, so outside code can neither put the screen on the stack nor delete it directly.
    ~SettingsAccessibilityCaptioningSizeController() override = default;

};
