#pragma once

#include "ui/controllers/GXController.h"

// A screen whose children fill it.
class GXContentController : public GXController {
public:
    void layoutSubcontrols() override;
    // A screen of one child speaks as that child.
    bool isAccessibilityElement() const override;
    std::string accessibilityLabel() const override;

protected:
    ~GXContentController() override = default;
};
