#pragma once

#include "ui/core/controls/GXControl.h"

// A plain box around one table cell, so that the cell can sit left or right inside its column
// while the table centres the box. It reads as the cell it holds.
class KRXWrapperControl final : public GXControl {
public:
    KRXWrapperControl() = default;

    // The only subview's label; none when it holds anything but one control.
    std::string accessibilityLabel() const override;

private:
    ~KRXWrapperControl() override;
};
