/*
 * Stretches each child over the controller's whole area, with its origin at zero, on every layout
 * pass.
 */
#include "ui/core/controllers/GXContentController.h"

void GXContentController::layoutSubcontrols() {
    pf::Size size = bounds().size;
    for (auto& child : std::vector<pf::Ref<GXControl>>(subviews()))
        child->setFrame({0, 0, size.width, size.height});
}
