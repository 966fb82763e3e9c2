/*
 * Gives each child the full size of the screen and, when there is exactly one child, lets that
 * child answer the accessibility questions.
 */
#include "ui/controllers/GXContentController.h"

void GXContentController::layoutSubcontrols() {
    pf::Size size = bounds().size;
    // Iterates over a copy, so a child that changes the subviews while being resized does not
    // disturb the loop.
    for (auto& child : std::vector<pf::Ref<GXControl>>(subviews()))
        child->setFrame({0, 0, size.width, size.height});
}

bool GXContentController::isAccessibilityElement() const {
    const auto& children = subviews();
    return children.size() == 1 ? children[0]->isAccessibilityElement()
                                : GXController::isAccessibilityElement();
}

std::string GXContentController::accessibilityLabel() const {
    const auto& children = subviews();
    return children.size() == 1 ? children[0]->accessibilityLabel() : GXController::accessibilityLabel();
}
