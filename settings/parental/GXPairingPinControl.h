#pragma once

#include "ui/core/controls/GXControl.h"

#include <string>

class KRXImage;

// A read-only row of digit boxes showing a code, at most six of its characters.
class GXPairingPinControl final : public GXControl {
public:
    GXPairingPinControl();

    void setPIN(const std::string& pin);
    const std::string& PIN() const { return _pin; }
    void layoutSubcontrols() override;
    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

private:
    ~GXPairingPinControl() override;

    pf::Ref<KRXImage> _boxImage;
    std::string _pin;
};
