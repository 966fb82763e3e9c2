#pragma once

#include "ui/core/controllers/GXController.h"

// A screen whose children fill it.
class GXContentController : public GXController {
public:
    void layoutSubcontrols() override;

protected:
    ~GXContentController() override = default;
};
