#pragma once

#include "platform/base/Object.h"

#include <cstdint>

class GXControl;
class KRXCarouselView;

// Where a carousel's items come from: a new control per data index.
class KRXCarouselViewDataSource {
public:
    virtual uint32_t numberOfItemsForCarouselView(KRXCarouselView& carousel) = 0;
    virtual pf::Ref<GXControl> carouselViewItemAtIndex(KRXCarouselView& carousel, uint32_t index) = 0;

    // Rearranging and removal, for sources that offer them (answering movesItems and
    // removesItems).
    virtual bool movesItems() const { return false; }
    // Whether the data moved.
    virtual bool carouselViewMoveItemAtIndexToIndex(KRXCarouselView& carousel, uint32_t from, uint32_t to) {
        (void)carousel, (void)from, (void)to;
        return false;
    }
    virtual bool removesItems() const { return false; }
    virtual void carouselViewRemoveItemAtIndex(KRXCarouselView& carousel, uint32_t index) {
        (void)carousel, (void)index;
    }

protected:
    ~KRXCarouselViewDataSource() = default;
};
