/*
 * Reads for accessibility as its only subview, and as an empty string when it holds none or
 * several.
 */
#include "channels/screens/KRXWrapperControl.h"

KRXWrapperControl::~KRXWrapperControl() = default;

std::string KRXWrapperControl::accessibilityLabel() const {
    if (subviews().size() != 1) return std::string();
    return subviews().front()->accessibilityLabel();
}
