#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <atomic>

class GXScrollControl;

// Snaps a page's scroller back to its top edge when the focused item sits near the top and
// nothing above it can take the focus. The snap-scrolling work installs the maker; until then a
// scroller keeps the positions its scroll control chooses itself.
class KRXSnapScrollPointAdjusterInterface {
public:
    // The position to scroll to instead of the proposed one, in the content's coordinates.
    virtual pf::Point scrollControlAdjustedScrollPosition(GXScrollControl& scrollControl, pf::Point position) = 0;

    // Each scroller gets an adjuster of its own.
    using Maker = pf::IRef<KRXSnapScrollPointAdjusterInterface> (*)();
    static Maker maker() { return makerSlot().load(std::memory_order_acquire); }
    static void setMaker(Maker maker) { makerSlot().store(maker, std::memory_order_release); }

protected:
    ~KRXSnapScrollPointAdjusterInterface() = default;

private:
    static std::atomic<Maker>& makerSlot() {
        static std::atomic<Maker> slot{nullptr};
        return slot;
    }
};
