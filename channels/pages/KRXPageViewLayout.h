#pragma once

#include "platform/base/Geometry.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/controls/GXControl.h"

#include <cmath>

// Lengths of the 1920 x 1080 design space, as the screen shows them.
inline double KRXPageNormWidth(double width) {
    return KRXNormToWidth(KRXNormFromWidth(width, kKRXReferenceResolution1080));
}
inline double KRXPageNormHeight(double height) {
    return KRXNormToHeight(KRXNormFromHeight(height, kKRXReferenceResolution1080));
}

// Rounds halves away from zero, as page layouts centre their parts.
inline double KRXRoundHalfAway(double value) { return std::round(value); }

// Places a page header `gap` below the top edge, centred within side margins, at no more than
// the width between them. Answers its height.
double KRXPlaceHeaderWithinMargins(GXControl& header, pf::Size bounds, double margin, double gap);

// Puts `part` where `slot` held another: the old part leaves `parent` and the new one goes just
// below `below`, or on top without it. Answers false, changing nothing (not even the stacking
// order), when the part is the one the slot holds.
template <typename T>
bool KRXReplaceSubview(GXControl& parent, pf::Ref<T>& slot, pf::Ref<T> part, const GXControl* below = nullptr) {
    if (part == slot) return false;
    if (slot) slot->removeFromSuperview();
    slot = std::move(part);
    if (!slot) return true;
    if (below)
        parent.insertSubviewBelowSubview(slot, below);
    else
        parent.addSubview(slot);
    return true;
}
