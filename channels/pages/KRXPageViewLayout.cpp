/*
 * Caps a header's width at the room between two margins and frames it down from the top edge, with
 * y growing upward; its height is not capped.
 */
#include "channels/pages/KRXPageViewLayout.h"

#include "ui/core/controls/GXControl.h"

#include <algorithm>

double KRXPlaceHeaderWithinMargins(GXControl& header, pf::Size bounds, double margin, double gap) {
    const double room = bounds.width - 2 * margin;
    pf::Size fitted = header.sizeThatFits({room, bounds.height});
    const double width = std::min(room, fitted.width);
    header.setFrame({margin + KRXRoundHalfAway((bounds.width - width - 2 * margin) / 2), bounds.height - fitted.height - gap,
                     width, fitted.height});
    return fitted.height;
}
