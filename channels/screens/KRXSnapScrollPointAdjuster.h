#pragma once

#include "channels/screens/KRXSnapScrollPointAdjusterInterface.h"
#include "platform/base/Object.h"

class GXScrollControl;

// Snaps a scroller back to its top edge when the focused item lies within one screenful of the
// content's top and nothing above it can take the focus, so that headers above the first row
// come back into view. Holds no state; every scroller gets its own. Main thread.
class KRXSnapScrollPointAdjuster final : public pf::Object, public KRXSnapScrollPointAdjusterInterface {
public:
    // Makes every channel scroller ask a new adjuster of this class.
    static void installMaker();

    pf::Point scrollControlAdjustedScrollPosition(GXScrollControl& scrollControl, pf::Point position) override;
    bool _shouldSnapToTopEdge(GXScrollControl& scrollControl);

private:
    ~KRXSnapScrollPointAdjuster() override = default;
};
