#pragma once

#include "platform/base/Object.h"
#include "ui/widgets/KRXCarouselViewItemsConfig.h"

#include <cstdint>

class GXControl;
class KRXCarouselView;
class KRXCarouselViewUIOpContext;
namespace pf {
class Animation;
}

// Decides, per change of a carousel, how many positions there are, where the selection may
// stand and how long items move, and places each item at its position.
class KRXCarouselViewUIDelegate {
public:
    virtual KRXCarouselViewItemsConfig carouselViewItemsConfigForContext(KRXCarouselView& carousel,
                                                                         KRXCarouselViewUIOpContext& context) = 0;
    // Once per change before the items are placed.
    virtual void carouselViewConfigurePerspectiveForContext(KRXCarouselView& carousel,
                                                            KRXCarouselViewUIOpContext& context) = 0;
    // Places the item and answers the animation that carries it there (or null).
    virtual pf::Ref<pf::Animation> carouselViewSetPositionOfItemToPositionAtIndexContext(
        KRXCarouselView& carousel, GXControl& item, uint32_t position, KRXCarouselViewUIOpContext& context) = 0;

protected:
    ~KRXCarouselViewUIDelegate() = default;
};
