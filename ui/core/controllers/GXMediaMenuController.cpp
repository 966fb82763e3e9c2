/*
 * Supplies the default of no preview: whatever row is asked for, the answer is null.
 */
#include "ui/core/controllers/GXMediaMenuController.h"

GXMediaMenuController::GXMediaMenuController() = default;
GXMediaMenuController::~GXMediaMenuController() = default;

pf::Ref<GXControl> GXMediaMenuController::previewControlForItem(int64_t) { return nullptr; }
