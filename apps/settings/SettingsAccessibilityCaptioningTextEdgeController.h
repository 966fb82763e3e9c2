#pragma once

#include "apps/settings/SettingsCaptionNumberChooser.h"

#include <string>

// Chooses the edge of the caption text: none, drop shadow, raised, depressed or uniform. Main thread.
class SettingsAccessibilityCaptioningTextEdgeController final : public SettingsCaptionNumberChooser {
public:
    SettingsAccessibilityCaptioningTextEdgeController(const std::string& title, const std::string& profileID);

protected:
    std::span<const SettingsCaptionChooserNumber> valueRows() const override;
    std::optional<double> storedValue() const override;
    double defaultValue() const override;
    void writeValue(double value) override;
    KRXMediaAccessibility::CaptionVideoOverride videoOverrideAttribute() const override;

private:
    ~SettingsAccessibilityCaptioningTextEdgeController() override = default;

};
