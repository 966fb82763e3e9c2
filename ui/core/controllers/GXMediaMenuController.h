#pragma once

#include "ui/core/controllers/GXMenuController.h"

#include <cstdint>

// A menu screen whose rows may each bring a preview beside the list; this one shows none.
class GXMediaMenuController : public GXMenuController {
public:
    GXMediaMenuController();

    // The preview of a row; none here.
    virtual pf::Ref<GXControl> previewControlForItem(int64_t row);

protected:
    ~GXMediaMenuController() override;
};
