#pragma once

#include "ui/controllers/GXDialog.h"

// A dialog whose post waits until it is dismissed. Being exactly of this class is what makes a
// posted dialog modal.
class GXModalDialog final : public GXDialog {
public:
    using GXDialog::GXDialog;

private:
    ~GXModalDialog() override = default;
};
