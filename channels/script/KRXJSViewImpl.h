#pragma once

#include "ui/core/controls/GXControl.h"

// The control of a plain script `View`. The screen reader takes it as one element: its own label
// when the script gave one, else its subviews' labels joined.
class KRXJSViewImpl final : public GXControl {
public:
    KRXJSViewImpl();

    bool isAccessibilityElement() const override { return true; }
    std::string accessibilityLabel() const override;

private:
    ~KRXJSViewImpl() override = default;
};
