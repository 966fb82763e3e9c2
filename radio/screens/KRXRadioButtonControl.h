#pragma once

#include "ui/controls/GXButtonControl.h"

// The radio's action button: the theme's buy-button pictures, stretched only in their middle so
// that a button of any width keeps its rounded ends.
class KRXRadioButtonControl : public GXButtonControl {
public:
    KRXRadioButtonControl() = default;

protected:
    ~KRXRadioButtonControl() override = default;

    pf::Ref<KRXImage> _actionButtonBackgroundImage() override;
    pf::Ref<KRXImage> _actionButtonSheenImage() override;
    pf::Ref<GXControl> _imageControlWithImage(pf::Ref<KRXImage> image) override;
};
