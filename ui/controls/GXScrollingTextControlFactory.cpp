/*
 * Turns one typeset line into a focusable row control and measures the height that row needs.
 */
#include "ui/controls/GXScrollingTextControlFactory.h"

#include "ui/controls/GXTextLineControl.h"
#include "ui/core/text/GXTypesetLine.h"

#include <cmath>

pf::Ref<GXControl> GXScrollingTextControlFactory::controlForData(const pf::Value& datum, GXControl*,
                                                                 GXControl*) {
    auto control = pf::make<GXTextLineControl>();
    control->setAcceptsFocus(true);
    control->setLine(datum.objectValueAs<GXTypesetLine>());
    return control;
}

// Rounds up to whole units: 18.2 + 4.9 + 0 gives 24. A datum without a line gives 0, which the
// text box checks before dividing.
float GXScrollingTextControlFactory::heightForControlForData(const pf::Value& datum, GXControl*) {
    auto line = datum.objectValueAs<GXTypesetLine>();
    if (!line) return 0;
    float ascent = 0, descent = 0, leading = 0;
    line->typographicBoundsDescentLeading(&ascent, &descent, &leading);
    return std::ceil(ascent + descent + leading);
}
